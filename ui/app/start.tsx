// Page start. The order matters: old keys are carried over before anything
// reads storage, the language is fixed before any text is translated, and the
// stores exist before the first view renders.
import { render } from 'preact';
import { App } from './App';
import { connectBridge } from '../host/bridge';
import { initFormats } from '../i18n/format';
import { readLanguage, setPageLanguage } from '../i18n/language';
import { defaultStorage, migrateStorageKeys } from '../state/migrate';
import { installFeatures } from '../state/registry';
import { flushWhenLeaving } from '../state/store';
import { alertQueue } from '../state/alerts';
import { createSharedStores } from '../state/stores';
import { appFeatures } from './features';

export interface StartOptions {
  /** Where the host's bridge object is looked for (the page's window). */
  scope?: object;
  storage?: () => Storage | null;
}

export function startPage(root: Element | null, options: StartOptions = {}): void {
  const storage = options.storage ?? defaultStorage;
  migrateStorageKeys(storage);
  setPageLanguage(readLanguage(storage));
  installFeatures(appFeatures);
  connectBridge(options.scope ?? globalThis);
  createSharedStores(storage, alertQueue);
  initFormats();
  if (typeof window === 'object') flushWhenLeaving(window);
  if (root) {
    render(<App />, root);
    // Marks the first frame after the first render, so start-up can be measured from outside.
    if (typeof requestAnimationFrame === 'function' && typeof performance?.mark === 'function') {
      requestAnimationFrame(() => performance.mark('nimbara:first-frame'));
    }
  }
}

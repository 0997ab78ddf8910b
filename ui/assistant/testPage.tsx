// The whole page opened on one of the assistant's views, for its view tests:
// a mock host whose keyring is a set of secret names.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { App } from '../app/App';
import { freshPage, loadViews, offlineFetch } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { setPageLanguage } from '../i18n/language';
import type { Lang, UiState } from '../state/records';
import { uiStore } from '../state/stores';

export interface TestPage {
  root: HTMLElement;
  /** Null in the browser preview. */
  host: MockBridge | null;
  keys: Set<string>;
  q<E extends Element = HTMLElement>(selector: string): E | null;
}

export interface TestPageOptions {
  desktop?: boolean;
  lang?: Lang;
  platform?: string;
  storage?: () => Storage | null;
  /** Secret names stored at the start. */
  keys?: string[];
  /** Runs on the fresh stores before the page is drawn. */
  before?: () => void;
  ui: Partial<UiState>;
}

/** Lets the mock host's answers arrive. */
export async function flush(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}

export async function openTestPage(opts: TestPageOptions): Promise<TestPage> {
  const host = opts.desktop === false ? null : createMockBridge(opts.platform ?? 'linux');
  const keys = new Set(opts.keys ?? ['ai-anthropic']);
  host?.answer('secret_has', ({ name }) => keys.has(name));
  host?.answer('secret_set', ({ name }) => {
    keys.add(name);
    return null;
  });
  host?.answer('secret_delete', ({ name }) => {
    keys.delete(name);
    return null;
  });
  offlineFetch();
  freshPage(opts.lang ?? 'en', opts.storage ?? (() => null), host ? { __NIMBARA__: host } : {});
  await loadViews();
  opts.before?.();
  uiStore.set({ mode: 'open', ...opts.ui });
  const root = document.createElement('div');
  document.body.append(root);
  act(() => render(<App />, root));
  await flush();
  return { root, host, keys, q: (selector) => root.querySelector(selector) };
}

export function closeTestPage(page: TestPage | undefined): void {
  if (!page) return;
  act(() => render(null, page.root));
  page.root.remove();
  setPageLanguage('en');
  connectBridge({});
}

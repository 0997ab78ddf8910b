// The root view: the island, and the requests the page makes once it has
// rendered for the first time.
import { useEffect } from 'preact/hooks';
import { invokeSafe } from '../host/bridge';
import { uiLanguage } from '../i18n/language';
import { exposeForAutomation } from '../island/automation';
import { Island } from '../island/Island';
import { checkDiskAtStart } from '../state/diskCheck';
import { useAppWiring } from '../wiring/useAppWiring';

/**
 * Tells the host the page language, once. Effects of children run first, so
 * this follows the island's first window request and the wiring's requests.
 * Then asks whether the data folder takes writes at all.
 */
function useStartRequests(): void {
  useEffect(() => {
    void invokeSafe('set_language', { lang: uiLanguage() });
    checkDiskAtStart();
    exposeForAutomation();
  }, []);
}

export function App() {
  useAppWiring();
  useStartRequests();
  return <Island />;
}

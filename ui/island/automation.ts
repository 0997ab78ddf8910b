// A handle for driven test sessions only. Alerts come from features the page
// may not have yet, so end-to-end tests push their own; quote answers and
// refreshes go through the running quote loop, so tests and benchmarks need
// not wait for its timer. The handle exists only when the browser says a
// WebDriver session controls it.
import { dismissAlert, pushAlert } from '../state/alerts';
import { mediaStore, quotesStore, statsStore } from '../state/live';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { refreshQuotesNow, takeQuoteAnswer } from '../wiring/wiring';

export function exposeForAutomation(scope: Window & { __nimbaraTest?: unknown } = window): void {
  if (typeof navigator === 'undefined' || navigator.webdriver !== true) return;
  scope.__nimbaraTest = {
    pushAlert,
    dismissAlert,
    uiStore,
    settingsStore,
    dataStore,
    mediaStore,
    quotesStore,
    statsStore,
    refreshQuotesNow,
    takeQuoteAnswer,
  };
}

// The handlers the wiring calls, gathered from the features. An entry no
// feature fills does nothing.
import type { Feature, WiringHandlers } from '../state/registry';

const nothing = () => {};

export function idleHandlers(): WiringHandlers {
  return {
    applyMediaUpdate: nothing,
    dominantColor: async () => null,
    loadQuotes: async () => ({ quotes: [], demo: false }),
    applyQuotes: () => false,
    checkPriceAlerts: nothing,
    fetchWeather: async () => null,
    checkPrayerReminders: nothing,
    tickPomodoro: nothing,
    checkTaskReminders: nothing,
    syncCalendars: async () => {},
    checkCalendarReminders: nothing,
    appendChatDelta: nothing,
    finishChat: nothing,
    onNotification: nothing,
    onNotifStatus: nothing,
    onCopiedText: nothing,
    showDropTarget: nothing,
    onDroppedFiles: nothing,
    quickCapture: nothing,
  };
}

/** The features' handlers over the idle ones; a later feature's entry wins. */
export function gatherHandlers(list: readonly Feature[]): WiringHandlers {
  const out = idleHandlers();
  for (const f of list) Object.assign(out, f.handlers);
  return out;
}

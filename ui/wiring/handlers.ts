// The work the background wiring starts but does not own. Each feature puts
// its own function here when it lands; until then the entry does nothing, so
// the wiring's order, periods and restarts hold whatever is filled in.
import type { ChatDone, MediaInfo, NotifItem, Quote } from '../host/contract';
import type { Weather } from '../state/records';

/** What one quote download brought; `demo` when it came from the preview generator. */
export interface QuoteAnswer {
  quotes: Quote[];
  demo: boolean;
}

export interface WiringHandlers {
  /** A media record from `get_media` or `media://update`. */
  applyMediaUpdate(info: MediaInfo): void;
  /** Fills demo media, lyrics and statistics in the browser preview; answers the function that stops it. */
  startPreviewMedia(): () => void;
  /** One colour picked from a cover address, or null; never fails. */
  dominantColor(url: string): Promise<string | null>;
  /** Downloads quotes for the watch list's symbols. */
  loadQuotes(symbols: string[]): Promise<QuoteAnswer>;
  /** Merges a current answer into the quote map; true when it brought at least one quote. */
  applyQuotes(answer: QuoteAnswer): boolean;
  checkPriceAlerts(): void;
  /** Current weather for a place, or null; never fails. */
  fetchWeather(lat: number, lon: number): Promise<Weather | null>;
  checkPrayerReminders(): void;
  tickPomodoro(): void;
  checkTaskReminders(): void;
  /** Downloads every calendar source; never fails. */
  syncCalendars(): Promise<void>;
  checkCalendarReminders(): void;
  appendChatDelta(id: string, text: string): void;
  finishChat(id: string, error: ChatDone['error']): void;
  onNotification(item: NotifItem): void;
}

const nothing = () => {};

export function idleHandlers(): WiringHandlers {
  return {
    applyMediaUpdate: nothing,
    startPreviewMedia: () => nothing,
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
  };
}

/** The handlers the page's wiring calls; features fill in their entries at import time. */
export const wiringHandlers: WiringHandlers = idleHandlers();

export function installWiringHandlers(part: Partial<WiringHandlers>): void {
  Object.assign(wiringHandlers, part);
}

// The feature registry: what each feature folder says about itself, and the
// list the page was started with. The island, the settings view, the carousel,
// the home grid and the wiring read this list; none of them imports a feature.
import type { ComponentType } from 'preact';
import type { ChatDone, MediaInfo, NotifItem, NotifStatus, Quote } from '../host/contract';
import { addDictionary } from '../i18n/language';
import type { Settings, UiState, UserData, Weather } from './records';
import type { Loader } from '../kit/lazy';
import { contained } from '../kit/debugLog';
import { repeat } from '../kit/timers';
import type { Store } from './store';

/** What one quote download brought; `demo` when it came from the preview generator. */
export interface QuoteAnswer {
  quotes: Quote[];
  demo: boolean;
  /** The symbols asked for; those without a readable quote in an answer that brought any are failures. */
  asked?: readonly string[];
}

/**
 * Work the background wiring starts but does not own. An entry no feature
 * fills does nothing, so the wiring's order, periods and restarts hold
 * whatever is filled in.
 */
export interface WiringHandlers {
  /** A media record from `get_media` or `media://update`. */
  applyMediaUpdate(info: MediaInfo): void;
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
  onNotifStatus(status: NotifStatus | 'off'): void;
  /** A text the user copied anywhere on the desktop. */
  onCopiedText(text: string): void;
  /** Files dragged over the window: the view that takes them opens. */
  showDropTarget(): void;
  /** Files dropped on the window, paths as the host reports them. */
  onDroppedFiles(paths: string[]): void;
  /** The global hotkey: the quick task box opens with the keyboard in it. */
  quickCapture(): void;
}

/** One start of a wiring item; `stale` turns true when it is torn down, so late answers can tell. */
export interface Run {
  stale: boolean;
  stops: (() => void)[];
  /** The item's name, for the debug log. */
  name?: string;
}

export interface WiringItem {
  name: string;
  /** Whether the item runs in this page at all. */
  when?: () => boolean;
  /** What restarts it; items without a key run once for the page's life. */
  key?: () => string;
  /** Stores besides the settings and UI state whose changes may change the key. */
  watch?: readonly Store<object>[];
  start(run: Run): void;
}

export interface RailEntry {
  icon: string;
  /** In the page language. */
  label: () => string;
}

export interface HomeCard {
  /** The card's grid area class, e.g. "b-market". */
  area: string;
  /** Shown on the empty card until the feature has its own. */
  icon: string;
  card?: Loader;
}

export interface SettingsTabEntry {
  id: string;
  label: () => string;
  /** Tabs are shown by ascending place; Look is 10, Notch 20, General 90. */
  place: number;
  body?: Loader;
}

export interface SlotEntry {
  /** One of the carousel's slot ids. */
  id: string;
  widget: ComponentType;
}

export interface Feature {
  /** Also the id of its view in the open panel. */
  id: string;
  rail?: RailEntry;
  /** The panel title of a view the rail does not list. */
  title?: () => string;
  view?: Loader;
  homeCard?: HomeCard;
  settingsTab?: SettingsTabEntry;
  slot?: SlotEntry;
  /** What the closed pill shows; the first feature that has one gives it. */
  closedIsland?: ComponentType;
  handlers?: Partial<WiringHandlers>;
  /** Run after the wiring's own items, in feature order. */
  wiring?: readonly WiringItem[];
  /** Its part of the settings record; called after the page language is fixed. */
  settings?: () => Partial<Settings>;
  /** Puts its part of a loaded settings record back in range; answers only the fields it changed. */
  repairSettings?: (loaded: Settings, defaults: Settings) => Partial<Settings>;
  userData?: () => Partial<UserData>;
  /** Puts its fields of a loaded user-data record back in shape; answers only the fields it changed. */
  repairData?: (loaded: UserData, defaults: UserData) => Partial<UserData>;
  uiState?: () => Partial<UiState>;
  /** Makes the feature's own stores afresh; runs with the shared stores at page start. */
  createStores?: () => void;
  /** Indonesian text → English, merged into the page's dictionary. */
  dictionary?: Readonly<Record<string, string>>;
  /** Fills demo data in the browser preview; answers the function that stops it. */
  previewDemo?: () => () => void;
}

let installed: readonly Feature[] = [];

/** Fixes the page's features, in rail order; page start calls it once, tests per case. */
export function installFeatures(list: readonly Feature[]): void {
  const seen = new Set<string>();
  for (const f of list) {
    if (seen.has(f.id)) throw new Error(`feature "${f.id}" is listed twice`);
    seen.add(f.id);
    if (f.dictionary) addDictionary(f.dictionary);
  }
  installed = list;
}

export function features(): readonly Feature[] {
  return installed;
}

export function findFeature(id: string): Feature | undefined {
  return installed.find((f) => f.id === id);
}

/**
 * Runs `task` every `ms`, never more often than every `min`, until the run is
 * torn down. A tick that throws is logged; the next tick runs all the same.
 */
export function every(run: Run, ms: number, task: () => void, min = 1): void {
  run.stops.push(repeat(ms, () => contained(`wiring ${run.name ?? ''}`, task), min));
}

// The three shared records and the small records they hold.
import type { MediaInfo, NotifStatus, Quote, SysStats } from '../host/contract';

export type Lang = 'en' | 'id';

export const themeIds = [
  'parang',
  'kawung',
  'megamendung',
  'signal',
  'obsidian',
  'glass',
  'terminal',
  'paper',
  'aurora',
] as const;
export type ThemeId = (typeof themeIds)[number];

export const shapes = ['notch', 'float'] as const;
export type Shape = (typeof shapes)[number];

export const sizes = ['s', 'm', 'l'] as const;
export type Size = (typeof sizes)[number];

export const aligns = ['left', 'center', 'right'] as const;
export type Align = (typeof aligns)[number];

export const triggers = ['hover', 'click'] as const;
export type Trigger = (typeof triggers)[number];

export const overlapModes = ['apps', 'all', 'off'] as const;
export type OverlapMode = (typeof overlapModes)[number];

/** Views of the open panel: the rail's nine, plus system and settings. */
export type ViewId =
  | 'home'
  | 'market'
  | 'sports'
  | 'music'
  | 'prayer'
  | 'calendar'
  | 'focus'
  | 'ai'
  | 'tools'
  | 'system'
  | 'settings';

export type MarketGroup = 'crypto' | 'idx' | 'us' | 'metal' | 'fx';

export interface WatchItem {
  symbol: string;
  label: string;
  group: MarketGroup;
  pinned: boolean;
}

export interface City {
  name: string;
  lat: number;
  lon: number;
}

export type PrayerMethod = 'kemenag' | 'mwl' | 'isna' | 'makkah';

export interface PrayerSettings {
  method: PrayerMethod;
  hanafi: boolean;
  notify: boolean;
  autoPause: boolean;
  preMinutes: number;
}

export interface PomodoroSettings {
  focus: number;
  short: number;
  long: number;
  longEvery: number;
}

export interface WaterSettings {
  enabled: boolean;
  everyMin: number;
  goal: number;
}

export interface PopupSettings {
  battery: boolean;
  volume: boolean;
  track: boolean;
}

export interface PriceAlert {
  id: string;
  symbol: string;
  label: string;
  dir: 'above' | 'below';
  price: number;
  active: boolean;
}

export interface CalendarSource {
  id: string;
  name: string;
  url: string;
}

export interface CalendarSettings {
  sources: CalendarSource[];
  remindMin: number;
}

export interface NotifSettings {
  enabled: boolean;
  hideContent: boolean;
  muted: string[];
}

export type DeckKind = 'keys' | 'open' | 'url' | 'cmd' | 'paste';

export interface DeckButton {
  id: string;
  label: string;
  icon: string;
  kind: DeckKind;
  value: string;
}

export const aiProviderIds = ['anthropic', 'openai', 'gemini', 'ollama', 'custom'] as const;
export type AiProviderId = (typeof aiProviderIds)[number];

export interface AiProviderConfig {
  model: string;
  baseUrl: string;
}

export interface AiSettings {
  provider: AiProviderId;
  cfg: Record<AiProviderId, AiProviderConfig>;
  system: string;
}

export interface Settings {
  lang: Lang;
  theme: ThemeId;
  shape: Shape;
  size: Size;
  align: Align;
  accent: string;
  trigger: Trigger;
  motion: boolean;
  sound: boolean;
  hideFullscreen: boolean;
  overlapMode: OverlapMode;
  overlapSmart: boolean;
  hotkey: string;
  overlapApps: string[];
  slots: string[];
  slotSeconds: number;
  musicPriority: boolean;
  lyricsInClosed: boolean;
  watch: WatchItem[];
  homeMarket: string[];
  sportsPhotos: boolean;
  refreshSec: number;
  cryptoInIdr: boolean;
  city: City;
  prayer: PrayerSettings;
  pomodoro: PomodoroSettings;
  water: WaterSettings;
  popups: PopupSettings;
  priceAlerts: PriceAlert[];
  calendar: CalendarSettings;
  notif: NotifSettings;
  deck: DeckButton[];
  ai: AiSettings;
}

export interface ChatEntry {
  role: 'user' | 'assistant';
  content: string;
  at: number;
  error?: string;
}

export interface NotifEntry {
  id: string;
  app: string;
  title: string;
  text: string;
  ts: number;
}

export interface CalEvent {
  id: string;
  title: string;
  start: number;
  end: number;
  allDay: boolean;
  location?: string;
  link?: string;
  source: string;
}

export interface TodoItem {
  id: string;
  text: string;
  due?: number;
  done: boolean;
  createdAt: number;
  preNotified?: boolean;
  dueNotified?: boolean;
}

export interface ClipEntry {
  text: string;
  at: number;
  pinned?: boolean;
}

export interface ShelfItem {
  path: string;
  name: string;
  addedAt: number;
}

/** A daily counter; `date` is a `todayKey` day key, empty before first use. */
export interface DayCount {
  date: string;
  count: number;
}

export interface UserData {
  chat: ChatEntry[];
  notifs: NotifEntry[];
  events: CalEvent[];
  eventsAt: number;
  todos: TodoItem[];
  notes: string;
  clips: ClipEntry[];
  shelf: ShelfItem[];
  water: DayCount;
  focusToday: { date: string; sessions: number };
}

export type AlertTone = 'info' | 'up' | 'down' | 'warn' | 'gold' | 'music';

export interface AlertAction {
  label: string;
  kind: 'view' | 'url';
  value: string;
}

export interface Alert {
  id: string;
  key?: string;
  icon: string;
  title: string;
  text?: string;
  tone: AlertTone;
  ttl: number;
  value?: number;
  action?: AlertAction;
}

export interface LyricLine {
  t: number;
  text: string;
}

export interface LyricsState {
  key: string;
  loading: boolean;
  lines: LyricLine[] | null;
  plain: string | null;
}

export interface Weather {
  temp: number;
  feels: number;
  code: number;
  isDay: boolean;
  wind: number;
  hi: number;
  lo: number;
  rain: number;
}

export interface PomodoroState {
  phase: 'idle' | 'focus' | 'short' | 'long';
  endsAt: number;
  total: number;
  paused: boolean;
  left: number;
  cycles: number;
  todoId: string | null;
}

export interface StopwatchState {
  running: boolean;
  startedAt: number;
  acc: number;
  laps: number[];
}

export interface UiState {
  mode: 'closed' | 'open';
  view: ViewId;
  pinned: boolean;
  dragging: boolean;
  captureTick: number;
  toolsTab: string;
  settingsTab: string;
  hotkeyError: string;
  aiBusy: string | null;
  notifStatus: NotifStatus | 'off';
  calSync: 'idle' | 'loading' | 'ok' | 'error';
  calError: string;
  media: MediaInfo | null;
  mediaAt: number;
  art: string | null;
  artColor: string | null;
  lyrics: LyricsState | null;
  sys: SysStats | null;
  fullscreen: boolean;
  quotes: Record<string, Quote>;
  quotesAt: number;
  quotesState: 'idle' | 'loading' | 'ok' | 'error' | 'demo';
  weather: Weather | null;
  alerts: Alert[];
  pomo: PomodoroState;
  sw: StopwatchState;
}

type EnumField = 'theme' | 'shape' | 'size' | 'align' | 'trigger' | 'overlapMode';

const enumSets: { [K in EnumField]: readonly Settings[K][] } = {
  theme: themeIds,
  shape: shapes,
  size: sizes,
  align: aligns,
  trigger: triggers,
  overlapMode: overlapModes,
};

/**
 * Puts a loaded settings record's closed choices back inside their sets. A
 * hand-edited or foreign value ("xl", 3, null inside a list) would otherwise
 * reach size tables and attribute selectors that have no entry for it.
 */
export function repairSettings(loaded: Settings, defaults: Settings): Settings {
  let out = loaded;
  for (const field of Object.keys(enumSets) as EnumField[]) {
    const allowed = enumSets[field] as readonly unknown[];
    if (!allowed.includes(loaded[field])) {
      if (out === loaded) out = { ...loaded };
      (out as unknown as Record<string, unknown>)[field] = defaults[field];
    }
  }
  return out;
}

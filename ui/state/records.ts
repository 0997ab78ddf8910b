// The three shared records and the small records they hold.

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

/** A view of the open panel: a feature's id, or "settings". */
export type ViewId = string;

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

export interface PopupSettings {
  battery: boolean;
  volume: boolean;
  track: boolean;
}

export type DeckKind = 'keys' | 'open' | 'url' | 'cmd' | 'paste';

export interface DeckButton {
  id: string;
  label: string;
  icon: string;
  kind: DeckKind;
  value: string;
}

/** The settings the island, its look and the Notch and General tabs own; features add theirs. */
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
  /** Shared by prayer times and weather. */
  city: City;
  popups: PopupSettings;
}

/** A daily counter; `date` is a `todayKey` day key, empty before first use. */
export interface DayCount {
  date: string;
  count: number;
}

/** The user's own data; every field belongs to a feature, which adds it. */
export interface UserData {}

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

/** The island's own state; features add theirs. Often-changing state lives in state/live.ts. */
export interface UiState {
  mode: 'closed' | 'open';
  view: ViewId;
  pinned: boolean;
  dragging: boolean;
  settingsTab: string;
  hotkeyError: string;
  fullscreen: boolean;
  alerts: Alert[];
}

// The one typed contract between the page and the host: every command with its
// argument record and answer, and every host event with its payload. The host's
// command table uses exactly these names.

/** `sys://stats`, once a second. */
export interface SysStats {
  cpu: number;
  ramUsed: number;
  ramTotal: number;
  netDown: number;
  netUp: number;
  hasBattery: boolean;
  battery: number;
  charging: boolean;
  volume: number;
  muted: boolean;
  fullscreen: boolean;
  covering: boolean;
  fgApp: string;
  tabKnown: boolean;
  tabLeft: number;
  tabRight: number;
}

/** `cursor://pos`: pointer relative to the window's top-left corner, CSS px. */
export interface CursorPos {
  x: number;
  y: number;
}

/** `media://update` payload and the answer of `get_media`. */
export interface MediaInfo {
  hasSession: boolean;
  key: string;
  title: string;
  artist: string;
  album: string;
  app: string;
  playing: boolean;
  positionMs: number;
  durationMs: number;
  art: string | null;
}

export type NotifStatus = 'allowed' | 'denied' | 'unspecified' | 'error';

/** `notif://new` payload. */
export interface NotifItem {
  id: number;
  app: string;
  title: string;
  text: string;
  ts: number;
}

/** One element of the answer of `fetch_quotes`. */
export interface Quote {
  symbol: string;
  name: string;
  price: number;
  prevClose: number;
  change: number;
  changePct: number;
  currency: string;
  spark: number[];
  ts: number;
}

/** One element of the answer of `search_symbols`. */
export interface SearchHit {
  symbol: string;
  name: string;
  exchange: string;
  kind: string;
}

export interface Msg {
  role: string;
  content: string;
}

export interface ChatDelta {
  id: string;
  text: string;
}

export interface ChatDone {
  id: string;
  error: string | null;
}

/** Files dragged over or dropped on the window; paths as the web view reports them. */
export interface DragPayload {
  paths: string[];
  position: { x: number; y: number };
}

type NoArgs = Record<string, never>;

/** Command name → argument record and answer. Every listed key is required. */
export interface Commands {
  ai_chat: {
    args: { id: string; provider: string; baseUrl: string; model: string; system: string; messages: Msg[] };
    result: null;
  };
  quit_app: { args: NoArgs; result: null };
  open_url: { args: { url: string }; result: null };
  set_mute: { args: { muted: boolean }; result: null };
  deck_run: { args: { kind: string; value: string }; result: null };
  open_path: { args: { path: string }; result: null };
  get_media: { args: NoArgs; result: MediaInfo | null };
  ai_cancel: { args: { id: string }; result: null };
  media_seek: { args: { positionMs: number }; result: null };
  set_volume: { args: { value: number }; result: null };
  fetch_text: { args: { url: string }; result: string };
  fetch_picture: { args: { url: string }; result: string };
  secret_set: { args: { name: string; value: string }; result: null };
  secret_has: { args: { name: string }; result: boolean };
  set_hotkey: { args: { combo: string }; result: null };
  set_visible: { args: { visible: boolean }; result: null };
  reveal_path: { args: { path: string }; result: null };
  focus_window: { args: NoArgs; result: null };
  fetch_quotes: { args: { symbols: string[] }; result: Quote[] };
  set_language: { args: { lang: string }; result: null };
  media_control: { args: { action: string }; result: null };
  autostart_get: { args: NoArgs; result: boolean };
  autostart_set: { args: { enabled: boolean }; result: null };
  secret_delete: { args: { name: string }; result: null };
  search_symbols: { args: { query: string }; result: SearchHit[] };
  set_probe_apps: { args: { apps: string[] }; result: null };
  set_window_size: { args: { w: number; h: number; align: string }; result: null };
  storage_check: { args: { chars: number }; result: 'ok' | 'full' | 'read-only' | 'failed' };
  storage_landed: { args: { chars: number }; result: 'ok' | 'full' | 'read-only' | 'failed' | 'unwritten' };
  storage_held: { args: NoArgs; result: boolean };
  storage_keep: { args: { key: string; text: string }; result: { path: string; before: boolean } };
  storage_reopen: { args: NoArgs; result: boolean };
  notif_set_enabled: { args: { enabled: boolean }; result: null };
}

export type CommandName = keyof Commands;
export type CommandArgs<C extends CommandName> = Commands[C]['args'];
export type CommandResult<C extends CommandName> = Commands[C]['result'];

/** The host's argument kinds, by the names its command table uses. */
export type ArgKind = 'string' | 'boolean' | 'number' | 'int' | 'string[]' | 'msg[]';

type KindOf<T> = T extends string
  ? 'string'
  : T extends boolean
    ? 'boolean'
    : T extends number
      ? 'number' | 'int'
      : T extends Msg[]
        ? 'msg[]'
        : T extends string[]
          ? 'string[]'
          : never;

/**
 * Every command with the kind of each argument.
 * The types tie it to `Commands`; a test compares it with the host's table.
 */
export const commandArgKinds: { readonly [C in CommandName]: { readonly [K in keyof CommandArgs<C>]-?: KindOf<CommandArgs<C>[K]> } } = {
  ai_chat: { id: 'string', provider: 'string', baseUrl: 'string', model: 'string', system: 'string', messages: 'msg[]' },
  quit_app: {},
  open_url: { url: 'string' },
  set_mute: { muted: 'boolean' },
  deck_run: { kind: 'string', value: 'string' },
  open_path: { path: 'string' },
  get_media: {},
  ai_cancel: { id: 'string' },
  media_seek: { positionMs: 'int' },
  set_volume: { value: 'number' },
  fetch_text: { url: 'string' },
  fetch_picture: { url: 'string' },
  secret_set: { name: 'string', value: 'string' },
  secret_has: { name: 'string' },
  set_hotkey: { combo: 'string' },
  set_visible: { visible: 'boolean' },
  reveal_path: { path: 'string' },
  focus_window: {},
  fetch_quotes: { symbols: 'string[]' },
  set_language: { lang: 'string' },
  media_control: { action: 'string' },
  autostart_get: {},
  autostart_set: { enabled: 'boolean' },
  secret_delete: { name: 'string' },
  search_symbols: { query: 'string' },
  set_probe_apps: { apps: 'string[]' },
  set_window_size: { w: 'number', h: 'number', align: 'string' },
  storage_check: { chars: 'number' },
  storage_landed: { chars: 'number' },
  storage_held: {},
  storage_keep: { key: 'string', text: 'string' },
  storage_reopen: {},
  notif_set_enabled: { enabled: 'boolean' },
};

/** Host event name → payload. */
export interface HostEvents {
  'sys://stats': SysStats;
  'cursor://pos': CursorPos;
  'media://update': MediaInfo;
  'notif://status': NotifStatus;
  'notif://new': NotifItem;
  'clip://new': string;
  'ai://delta': ChatDelta;
  'ai://done': ChatDone;
  'ui://open-settings': null;
  'ui://quick-capture': null;
  'drag://enter': DragPayload;
  'drag://over': DragPayload;
  'drag://drop': DragPayload;
  'drag://leave': DragPayload;
}

export type EventName = keyof HostEvents;

/** Every event name; the record's type makes it list each one exactly once. */
export const eventNames = Object.keys({
  'sys://stats': true,
  'cursor://pos': true,
  'media://update': true,
  'notif://status': true,
  'notif://new': true,
  'clip://new': true,
  'ai://delta': true,
  'ai://done': true,
  'ui://open-settings': true,
  'ui://quick-capture': true,
  'drag://enter': true,
  'drag://over': true,
  'drag://drop': true,
  'drag://leave': true,
} satisfies Record<EventName, true>) as EventName[];

/**
 * The object the host installs on `window.__NIMBARA__` before any page script
 * runs. Rejections carry the host's error text as a plain string.
 */
export interface HostBridge {
  invoke(cmd: string, args: object): Promise<unknown>;
  listen(event: string, cb: (payload: unknown) => void): Promise<() => void>;
  platform: string;
}

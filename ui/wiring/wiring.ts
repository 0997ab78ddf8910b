// The one place where the page connects itself to the host and to time: the
// start-up requests and subscriptions, every periodic timer of the front end,
// and the settings the host needs, pushed only when their own inputs change.
//
// Each item has a key read from the stores; when a key changes, that item's
// previous run is torn down (timers cleared, late answers dropped) and it
// starts again with its first step.
import { applySysStats } from '../state/stats';
import { invokeSafe, invokeStrict, isDesktop, listenPayload } from '../host/bridge';
import type { DragPayload, EventName, HostEvents } from '../host/contract';
import { localizeError } from '../i18n/language';
import type { Settings, UiState } from '../state/records';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { wiringHandlers as handlers } from './handlers';
import { addClipEntry, dropOnShelf } from './inline';
import { createWaterReminder, waterCheckMs } from './water';

export const periods = {
  minQuoteSec: 15,
  weatherMs: 1_200_000,
  prayerMs: 15_000,
  pomodoroMs: 500,
  taskMs: 20_000,
  waterMs: waterCheckMs,
  calendarSyncMs: 1_200_000,
  calendarRemindMs: 30_000,
} as const;

/** One start of an item; `stale` turns true when it is torn down, so late answers can tell. */
interface Run {
  stale: boolean;
  stops: (() => void)[];
}

interface Item {
  name: string;
  /** Whether the item runs in this page at all. */
  when?: () => boolean;
  /** What restarts it; items without a key run once for the page's life. */
  key?: (s: Settings, u: UiState) => string;
  start(run: Run): void;
}

/** Interval seconds from a stored number; anything unusable falls back so a timer can never spin. */
export function periodSeconds(value: unknown, min: number, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(min, value) : fallback;
}

let refreshQuotes: () => void = () => {};

/** Runs the current quote loop's refresh now; does nothing while no wiring runs. */
export function refreshQuotesNow(): void {
  refreshQuotes();
}

function every(run: Run, ms: number, task: () => void): void {
  const timer = setInterval(task, ms);
  run.stops.push(() => clearInterval(timer));
}

function subscribe<E extends EventName>(run: Run, event: E, handler: (payload: HostEvents[E]) => void): void {
  listenPayload(event, handler).then(
    (release) => {
      // The wiring may have been torn down while the subscription was on its way.
      if (run.stale) release();
      else run.stops.push(release);
    },
    (err: unknown) => console.warn(`[listen ${event}]`, err),
  );
}

function onDrag(kind: 'enter' | 'over' | 'drop' | 'leave', payload: DragPayload): void {
  if (kind === 'drop') {
    const paths = Array.isArray(payload?.paths) ? payload.paths.filter((p) => typeof p === 'string') : [];
    dataStore.set((d) => ({ shelf: dropOnShelf(d.shelf, paths, Date.now()) }));
    uiStore.set({ dragging: false });
  } else if (kind === 'leave') {
    uiStore.set({ dragging: false });
  } else if (!uiStore.get().dragging) {
    uiStore.set({ dragging: true, mode: 'open', view: 'tools', toolsTab: 'shelf' });
  }
}

function hostConnection(run: Run): void {
  if (!isDesktop) {
    run.stops.push(handlers.startPreviewMedia());
    return;
  }
  void invokeSafe('get_media', {}).then((info) => {
    if (!run.stale && info?.hasSession) handlers.applyMediaUpdate(info);
  });
  subscribe(run, 'media://update', (info) => handlers.applyMediaUpdate(info));
  subscribe(run, 'sys://stats', applySysStats);
  subscribe(run, 'clip://new', (text) => dataStore.set((d) => ({ clips: addClipEntry(d.clips, text, Date.now()) })));
  subscribe(run, 'ui://quick-capture', () => {
    uiStore.set((s) => ({ mode: 'open', view: 'focus', captureTick: s.captureTick + 1 }));
    void invokeSafe('focus_window', {});
  });
  subscribe(run, 'ui://open-settings', () => uiStore.set({ mode: 'open', view: 'settings' }));
  subscribe(run, 'ai://delta', (p) => handlers.appendChatDelta(p.id, p.text));
  subscribe(run, 'ai://done', (p) => handlers.finishChat(p.id, p.error));
  subscribe(run, 'notif://new', (item) => handlers.onNotification(item));
  subscribe(run, 'notif://status', (status) => uiStore.set({ notifStatus: status }));
  subscribe(run, 'drag://enter', (p) => onDrag('enter', p));
  subscribe(run, 'drag://over', (p) => onDrag('over', p));
  subscribe(run, 'drag://drop', (p) => onDrag('drop', p));
  subscribe(run, 'drag://leave', (p) => onDrag('leave', p));
}

const watchSymbols = (s: Settings) => s.watch.map((w) => w.symbol);

const items: readonly Item[] = [
  { name: 'host', start: hostConnection },
  {
    name: 'cover colour',
    key: (_s, u) => JSON.stringify(u.art),
    start(run) {
      const art = uiStore.get().art;
      if (!art) {
        if (uiStore.get().artColor !== null) uiStore.set({ artColor: null });
        return;
      }
      void handlers.dominantColor(art).then((color) => {
        if (!run.stale) uiStore.set({ artColor: color });
      });
    },
  },
  {
    name: 'quotes',
    key: (s) => `${watchSymbols(s).join(',')}|${String(s.refreshSec)}`,
    start(run) {
      const settings = settingsStore.get();
      const symbols = watchSymbols(settings);
      const refresh = () => {
        void handlers.loadQuotes(symbols).then((answer) => {
          if (!run.stale && handlers.applyQuotes(answer)) handlers.checkPriceAlerts();
        });
      };
      refreshQuotes = refresh;
      run.stops.push(() => {
        if (refreshQuotes === refresh) refreshQuotes = () => {};
      });
      refresh();
      every(run, periodSeconds(settings.refreshSec, periods.minQuoteSec, 60) * 1000, refresh);
    },
  },
  {
    name: 'weather',
    key: (s) => `${s.city?.lat},${s.city?.lon}`,
    start(run) {
      const { lat, lon } = settingsStore.get().city;
      const download = () => {
        void handlers.fetchWeather(lat, lon).then((weather) => {
          if (!run.stale && weather) uiStore.set({ weather });
        });
      };
      download();
      every(run, periods.weatherMs, download);
    },
  },
  {
    name: 'periodic checks',
    start(run) {
      handlers.checkPrayerReminders();
      every(run, periods.prayerMs, () => handlers.checkPrayerReminders());
      every(run, periods.pomodoroMs, () => handlers.tickPomodoro());
      every(run, periods.taskMs, () => handlers.checkTaskReminders());
      const water = createWaterReminder(Date.now());
      every(run, periods.waterMs, () => water(Date.now()));
    },
  },
  {
    name: 'calendar sync',
    key: (s) => s.calendar.sources.map((c) => `${c.id}${c.url}`).join('|'),
    start(run) {
      const sync = () => void handlers.syncCalendars();
      sync();
      every(run, periods.calendarSyncMs, sync);
    },
  },
  {
    name: 'calendar reminders',
    start(run) {
      handlers.checkCalendarReminders();
      every(run, periods.calendarRemindMs, () => handlers.checkCalendarReminders());
    },
  },
  {
    name: 'notifications',
    key: (s) => String(s.notif.enabled),
    start() {
      const enabled = settingsStore.get().notif.enabled;
      void invokeSafe('notif_set_enabled', { enabled });
      if (!enabled && uiStore.get().notifStatus !== 'off') uiStore.set({ notifStatus: 'off' });
    },
  },
  {
    name: 'hotkey',
    when: () => isDesktop,
    key: (s) => s.hotkey,
    start(run) {
      // Stale answers are dropped too: an older refusal must not overwrite the newer combination's result.
      invokeStrict('set_hotkey', { combo: settingsStore.get().hotkey }).then(
        () => {
          if (!run.stale) uiStore.set({ hotkeyError: '' });
        },
        (err: Error) => {
          if (!run.stale) uiStore.set({ hotkeyError: localizeError(err.message) });
        },
      );
    },
  },
  {
    name: 'probe list',
    key: (s) => JSON.stringify([s.overlapMode, s.overlapSmart, s.overlapApps]),
    start() {
      const s = settingsStore.get();
      const apps = s.overlapMode === 'apps' && s.overlapSmart ? [...s.overlapApps] : [];
      void invokeSafe('set_probe_apps', { apps });
    },
  },
  {
    name: 'visibility',
    when: () => isDesktop,
    key: (s, u) => `${s.hideFullscreen}|${u.fullscreen}`,
    start() {
      const visible = !(settingsStore.get().hideFullscreen && uiStore.get().fullscreen);
      void invokeSafe('set_visible', { visible });
    },
  },
];

function tearDown(run: Run): void {
  run.stale = true;
  for (const stop of run.stops.splice(0)) stop();
}

/** Starts everything in order and answers the tear-down. */
export function startWiring(): () => void {
  const active = items.filter((item) => !item.when || item.when());
  const keys = new Map<Item, string>();
  const runs = new Map<Item, Run>();
  const launch = (item: Item) => {
    const run: Run = { stale: false, stops: [] };
    runs.set(item, run);
    item.start(run);
  };

  for (const item of active) {
    if (item.key) keys.set(item, item.key(settingsStore.get(), uiStore.get()));
    launch(item);
  }

  // A start may itself change a store; such a change is checked once the current pass ends.
  let checking = false;
  let again = false;
  const check = () => {
    if (checking) {
      again = true;
      return;
    }
    checking = true;
    try {
      do {
        again = false;
        const s = settingsStore.get();
        const u = uiStore.get();
        for (const item of active) {
          if (!item.key) continue;
          const key = item.key(s, u);
          if (key === keys.get(item)) continue;
          keys.set(item, key);
          const previous = runs.get(item);
          if (previous) tearDown(previous);
          launch(item);
        }
      } while (again);
    } finally {
      checking = false;
    }
  };
  const unsubscribe = [settingsStore.sub(check), uiStore.sub(check)];

  return () => {
    for (const release of unsubscribe) release();
    for (const run of runs.values()) tearDown(run);
    runs.clear();
  };
}

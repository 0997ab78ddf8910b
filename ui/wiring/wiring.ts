// The one place where the page connects itself to the host and to time: the
// start-up requests and subscriptions, every periodic timer of the front end,
// and the settings the host needs, pushed only when their own inputs change.
//
// Each item has a key read from the stores; when a key changes, that item's
// previous run is torn down (timers cleared, late answers dropped) and it
// starts again with its first step. The features' own items follow the
// wiring's, and the work the items start comes from the features' handlers.
//
// Whatever an item reads may come from a damaged stored record, so a throw in
// an item (its start, its key, a tick, an answer, an event's handler) is logged
// and ends that item alone: the start-up requests after it still go out.
import { invokeSafe, invokeStrict, isDesktop, listenPayload } from '../host/bridge';
import type { DragPayload, EventName, HostEvents } from '../host/contract';
import { localizeError } from '../i18n/language';
import { contained, debugLog } from '../kit/debugLog';
import { mediaStore, weatherStore } from '../state/live';
import type { Settings } from '../state/records';
import {
  every,
  features,
  type Feature,
  type QuoteAnswer,
  type Run,
  type WiringHandlers,
  type WiringItem,
} from '../state/registry';
import { applySysStats } from '../state/stats';
import type { Store } from '../state/store';
import { settingsStore, uiStore } from '../state/stores';
import { gatherHandlers } from './handlers';

export const periods = {
  minQuoteSec: 15,
  weatherMs: 1_200_000,
  prayerMs: 15_000,
  pomodoroMs: 500,
  taskMs: 20_000,
  calendarSyncMs: 1_200_000,
  calendarRemindMs: 30_000,
} as const;

/** Interval seconds from a stored number; anything unusable falls back so a timer can never spin. */
export function periodSeconds(value: unknown, min: number, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? Math.max(min, value) : fallback;
}

let refreshQuotes: () => void = () => {};
let takeQuotes: (answer: QuoteAnswer) => void = () => {};

/** Runs the current quote loop's refresh now; does nothing while no wiring runs. */
export function refreshQuotesNow(): void {
  refreshQuotes();
}

/** Merges an answer as the current quote loop does with its own; nothing while no wiring runs. */
export function takeQuoteAnswer(answer: QuoteAnswer): void {
  takeQuotes(answer);
}

function subscribe<E extends EventName>(run: Run, event: E, handler: (payload: HostEvents[E]) => void): void {
  listenPayload(event, (payload) => contained(`event ${event}`, () => handler(payload))).then(
    (release) => {
      // The wiring may have been torn down while the subscription was on its way.
      if (run.stale) release();
      else run.stops.push(release);
    },
    (err: unknown) => debugLog(`listen ${event}`, err),
  );
}

/** Runs `task` now and then every `ms`; a run that throws is logged and the timer stays. */
function nowAndEvery(run: Run, ms: number, task: () => void): void {
  contained(`wiring ${run.name ?? ''}`, task);
  every(run, ms, task);
}

/** Hands a current answer on; a rejection or a throw in `take` is logged under the item's name. */
function whenAnswered<T>(run: Run, answer: () => Promise<T>, take: (value: T) => void): void {
  const failed = (err: unknown) => debugLog(`wiring ${run.name ?? ''}`, err);
  try {
    answer()
      .then((value) => {
        if (!run.stale) take(value);
      })
      .catch(failed);
  } catch (err) {
    failed(err);
  }
}

function onDrag(handlers: WiringHandlers, kind: 'enter' | 'over' | 'drop' | 'leave', payload: DragPayload): void {
  if (kind === 'drop') {
    const paths = Array.isArray(payload?.paths) ? payload.paths.filter((p) => typeof p === 'string') : [];
    handlers.onDroppedFiles(paths);
    uiStore.set({ dragging: false });
  } else if (kind === 'leave') {
    uiStore.set({ dragging: false });
  } else if (!uiStore.get().dragging) {
    uiStore.set({ dragging: true, mode: 'open' });
    handlers.showDropTarget();
  }
}

function hostConnection(run: Run, handlers: WiringHandlers, list: readonly Feature[]): void {
  if (!isDesktop) {
    for (const f of list) if (f.previewDemo) run.stops.push(f.previewDemo());
    return;
  }
  whenAnswered(
    run,
    () => invokeSafe('get_media', {}),
    (info) => {
      if (info?.hasSession) handlers.applyMediaUpdate(info);
    },
  );
  subscribe(run, 'media://update', (info) => handlers.applyMediaUpdate(info));
  subscribe(run, 'sys://stats', applySysStats);
  subscribe(run, 'clip://new', (text) => handlers.onCopiedText(text));
  subscribe(run, 'ui://quick-capture', () => handlers.quickCapture());
  subscribe(run, 'ui://open-settings', () => uiStore.set({ mode: 'open', view: 'settings' }));
  subscribe(run, 'ai://delta', (p) => handlers.appendChatDelta(p.id, p.text));
  subscribe(run, 'ai://done', (p) => handlers.finishChat(p.id, p.error));
  subscribe(run, 'notif://new', (item) => handlers.onNotification(item));
  subscribe(run, 'notif://status', (status) => handlers.onNotifStatus(status));
  subscribe(run, 'drag://enter', (p) => onDrag(handlers, 'enter', p));
  subscribe(run, 'drag://over', (p) => onDrag(handlers, 'over', p));
  subscribe(run, 'drag://drop', (p) => onDrag(handlers, 'drop', p));
  subscribe(run, 'drag://leave', (p) => onDrag(handlers, 'leave', p));
}

const watchSymbols = (s: Settings) => s.watch.map((w) => w.symbol);

function wiringItems(handlers: WiringHandlers, list: readonly Feature[]): WiringItem[] {
  const current = () => settingsStore.get();
  return [
    { name: 'host', start: (run) => hostConnection(run, handlers, list) },
    {
      name: 'cover colour',
      // The address itself: a cover is megabytes of text, and keys are read on every store change.
      key: () => mediaStore.get().art ?? '',
      watch: [mediaStore],
      start(run) {
        const art = mediaStore.get().art;
        if (!art) {
          if (mediaStore.get().artColor !== null) mediaStore.set({ artColor: null });
          return;
        }
        whenAnswered(
          run,
          () => handlers.dominantColor(art),
          (color) => mediaStore.set({ artColor: color }),
        );
      },
    },
    {
      name: 'quotes',
      key: () => `${watchSymbols(current()).join(',')}|${String(current().refreshSec)}`,
      start(run) {
        const settings = settingsStore.get();
        const symbols = watchSymbols(settings);
        const take = (answer: QuoteAnswer) => {
          if (handlers.applyQuotes(answer)) handlers.checkPriceAlerts();
        };
        const refresh = () => whenAnswered(run, () => handlers.loadQuotes(symbols), take);
        refreshQuotes = refresh;
        takeQuotes = take;
        run.stops.push(() => {
          if (refreshQuotes === refresh) refreshQuotes = () => {};
          if (takeQuotes === take) takeQuotes = () => {};
        });
        refresh();
        const least = periods.minQuoteSec * 1000;
        every(run, periodSeconds(settings.refreshSec, periods.minQuoteSec, 60) * 1000, refresh, least);
      },
    },
    {
      name: 'weather',
      key: () => `${current().city?.lat},${current().city?.lon}`,
      start(run) {
        const { lat, lon } = settingsStore.get().city;
        const download = () =>
          whenAnswered(
            run,
            () => handlers.fetchWeather(lat, lon),
            (weather) => {
              if (weather) weatherStore.set({ weather, place: { lat, lon } });
            },
          );
        download();
        every(run, periods.weatherMs, download);
      },
    },
    {
      name: 'periodic checks',
      start(run) {
        nowAndEvery(run, periods.prayerMs, () => handlers.checkPrayerReminders());
        every(run, periods.pomodoroMs, () => handlers.tickPomodoro());
        every(run, periods.taskMs, () => handlers.checkTaskReminders());
      },
    },
    {
      name: 'calendar sync',
      key: () => current().calendar.sources.map((c) => `${c.id}${c.url}`).join('|'),
      start(run) {
        const sync = () => whenAnswered(run, () => handlers.syncCalendars(), () => {});
        sync();
        every(run, periods.calendarSyncMs, sync);
      },
    },
    {
      name: 'calendar reminders',
      start(run) {
        nowAndEvery(run, periods.calendarRemindMs, () => handlers.checkCalendarReminders());
      },
    },
    {
      name: 'notifications',
      key: () => String(current().notif.enabled),
      start() {
        const enabled = settingsStore.get().notif.enabled;
        void invokeSafe('notif_set_enabled', { enabled });
        if (!enabled) handlers.onNotifStatus('off');
      },
    },
    {
      name: 'hotkey',
      when: () => isDesktop,
      key: () => current().hotkey,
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
      key: () => {
        const s = current();
        return JSON.stringify([s.overlapMode, s.overlapSmart, s.overlapApps]);
      },
      start() {
        const s = settingsStore.get();
        const apps = s.overlapMode === 'apps' && s.overlapSmart ? [...s.overlapApps] : [];
        void invokeSafe('set_probe_apps', { apps });
      },
    },
    {
      name: 'visibility',
      when: () => isDesktop,
      key: () => `${current().hideFullscreen}|${uiStore.get().fullscreen}`,
      start() {
        const visible = !(settingsStore.get().hideFullscreen && uiStore.get().fullscreen);
        void invokeSafe('set_visible', { visible });
      },
    },
    ...list.flatMap((f) => f.wiring ?? []),
  ];
}

// No key an item builds holds this character.
const unreadableKey = '\u0000';

function tearDown(run: Run): void {
  run.stale = true;
  for (const stop of run.stops.splice(0)) stop();
}

/** Starts everything in order and answers the tear-down. */
export function startWiring(list: readonly Feature[] = features()): () => void {
  const items = wiringItems(gatherHandlers(list), list);
  const active = items.filter((item) => {
    try {
      return !item.when || item.when();
    } catch (err) {
      debugLog(`wiring ${item.name}`, err);
      return false;
    }
  });
  const keys = new Map<WiringItem, string>();
  const runs = new Map<WiringItem, Run>();
  const launch = (item: WiringItem) => {
    const run: Run = { stale: false, stops: [], name: item.name };
    runs.set(item, run);
    contained(`wiring ${item.name}`, () => item.start(run));
  };
  // A key that throws reads as one fixed key, logged once until it reads again.
  const readKey = (item: WiringItem, key: () => string) => {
    try {
      return key();
    } catch (err) {
      if (keys.get(item) !== unreadableKey) debugLog(`wiring ${item.name}`, err);
      return unreadableKey;
    }
  };

  for (const item of active) {
    if (item.key) keys.set(item, readKey(item, item.key));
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
        for (const item of active) {
          if (!item.key) continue;
          const key = readKey(item, item.key);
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
  const watched = new Set<Store<object>>([settingsStore, uiStore]);
  for (const item of active) for (const store of item.watch ?? []) watched.add(store);
  const unsubscribe = [...watched].map((store) => store.sub(check));

  return () => {
    for (const release of unsubscribe) release();
    for (const run of runs.values()) tearDown(run);
    runs.clear();
  };
}

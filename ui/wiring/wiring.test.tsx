import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetCursorHubForTests } from '../desk/pointerHub';
import { App } from '../app/App';
import { connectBridge } from '../host/bridge';
import type { EventName, MediaInfo, SysStats } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { appFeatures } from '../app/features';
import { mediaStore, statsStore, weatherStore } from '../state/live';
import type { Weather } from '../state/records';
import type { Feature, QuoteAnswer, WiringHandlers } from '../state/registry';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { freshPage, memoryStorage, offlineFetch } from '../app/testSupport';
import { periodSeconds, refreshQuotesNow, startWiring, takeQuoteAnswer } from './wiring';

/** A mock host that also logs subscriptions, in one sequence with the commands. */
function recordingHost(): MockBridge & { log: string[] } {
  const host = createMockBridge('linux');
  const log: string[] = [];
  const invoke = host.invoke.bind(host);
  const listen = host.listen.bind(host);
  return Object.assign(host, {
    log,
    invoke(cmd: string, args: object) {
      log.push(`${cmd} ${JSON.stringify(args)}`);
      return invoke(cmd, args);
    },
    listen(event: string, cb: (payload: unknown) => void) {
      log.push(`listen ${event}`);
      return listen(event, cb);
    },
  });
}

const nineEvents: EventName[] = [
  'media://update',
  'sys://stats',
  'clip://new',
  'ui://quick-capture',
  'ui://open-settings',
  'ai://delta',
  'ai://done',
  'notif://new',
  'notif://status',
];
const dragEvents: EventName[] = ['drag://enter', 'drag://over', 'drag://drop', 'drag://leave'];

let host: ReturnType<typeof recordingHost>;
let stop: (() => void) | undefined;
// A feature of the test's own, listed after the page's, whose handlers win.
let probe: Feature = { id: 'probe' };

function installWiringHandlers(handlers: Partial<WiringHandlers>) {
  probe = { ...probe, handlers: { ...probe.handlers, ...handlers } };
}

function page(scope: object) {
  freshPage('en', () => null, scope, [...appFeatures, probe]);
}

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function inHost() {
  host = recordingHost();
  page({ __NIMBARA__: host });
}

function start() {
  stop = startWiring();
}

const sent = (cmd: string) => host.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

const sample = (over: Partial<SysStats> = {}): SysStats => ({
  cpu: 5,
  ramUsed: 1,
  ramTotal: 2,
  netDown: 0,
  netUp: 0,
  hasBattery: false,
  battery: 100,
  charging: true,
  volume: 0.5,
  muted: false,
  fullscreen: false,
  covering: false,
  fgApp: '',
  tabKnown: false,
  tabLeft: 0,
  tabRight: 0,
  ...over,
});

beforeEach(() => {
  vi.useFakeTimers();
  resetCursorHubForTests();
  probe = { id: 'probe' };
  offlineFetch();
});

afterEach(() => {
  stop?.();
  stop = undefined;
  vi.useRealTimers();
  vi.unstubAllGlobals();
  connectBridge({});
});

describe('start-up inside the host', () => {
  it('goes mascot, window size, media, nine events and drag, switches, visibility, language', async () => {
    inHost();
    const root = document.createElement('div');
    act(() => render(<App />, root));
    await settle();
    const apps = settingsStore.get().overlapApps;
    expect(apps).toHaveLength(9);
    expect(host.log).toEqual([
      'listen cursor://pos',
      'set_window_size {"w":344,"h":38,"align":"center"}',
      'get_media {}',
      ...nineEvents.map((e) => `listen ${e}`),
      ...dragEvents.map((e) => `listen ${e}`),
      // The quote loop's first refresh: the watch list already holds the three always fetched.
      `fetch_quotes ${JSON.stringify({ symbols: settingsStore.get().watch.map((w) => w.symbol) })}`,
      'notif_set_enabled {"enabled":false}',
      'set_hotkey {"combo":"ctrl+alt+g"}',
      `set_probe_apps ${JSON.stringify({ apps })}`,
      'set_visible {"visible":true}',
      'set_language {"lang":"en"}',
      // Whether the data folder takes writes at all, asked once the start-up requests have gone.
      'storage_check {"chars":0}',
      // The island's own, once its first size request is answered.
      'set_visible {"visible":true}',
    ]);
    expect(uiStore.get().notifStatus).toBe('off');
    act(() => render(null, root));
    // The pointer hub listens for the page's life; everything the wiring started is released.
    for (const e of [...nineEvents, ...dragEvents]) expect(host.listenerCount(e), e).toBe(0);
    expect(host.listenerCount('cursor://pos')).toBe(1);
  });

  it('hands a current media state on, and ignores none or an empty session', async () => {
    const applied: MediaInfo[] = [];
    installWiringHandlers({ applyMediaUpdate: (m) => void applied.push(m) });
    const track = { hasSession: true, title: 'A' } as MediaInfo;
    for (const answer of [null, { ...track, hasSession: false }, track]) {
      inHost();
      host.answer('get_media', () => answer);
      start();
      await settle();
      stop?.();
    }
    expect(applied).toEqual([track]);
  });

  it('keeps the other subscriptions when one fails, and releases late ones at once', async () => {
    inHost();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const listen = host.listen.bind(host);
    let late!: () => void;
    host.listen = (event, cb) => {
      if (event === 'clip://new') return Promise.reject(new Error('no'));
      if (event === 'notif://new') return new Promise((resolve) => (late = () => resolve(listen(event, cb))));
      return listen(event, cb);
    };
    start();
    await settle();
    expect(host.listenerCount('sys://stats')).toBe(1);
    expect(host.listenerCount('clip://new')).toBe(0);
    expect(warn).toHaveBeenCalledWith('[listen clip://new]', expect.any(Error));
    stop?.();
    stop = undefined;
    expect(host.listenerCount('sys://stats')).toBe(0);
    late();
    await settle();
    expect(host.listenerCount('notif://new')).toBe(0);
  });
});

describe('browser preview', () => {
  it('starts the demo media instead of subscribing, stops it at tear-down, and asks the host nothing', async () => {
    const stopDemo = vi.fn();
    const startDemo = vi.fn(() => stopDemo);
    probe = { id: 'probe', previewDemo: startDemo };
    page({});
    start();
    await settle(5000);
    expect(startDemo).toHaveBeenCalledTimes(1);
    stop?.();
    stop = undefined;
    expect(stopDemo).toHaveBeenCalledTimes(1);
  });
});

describe('host events', () => {
  beforeEach(async () => {
    inHost();
    start();
    await settle();
  });

  it('opens settings on its last tab, and the quick capture on focus with the keyboard', () => {
    uiStore.set({ settingsTab: 'notch' });
    host.emit('ui://open-settings', null);
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'settings', settingsTab: 'notch' });
    host.emit('ui://quick-capture', null);
    host.emit('ui://quick-capture', null);
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'focus', captureTick: 2 });
    expect(sent('focus_window')).toHaveLength(2);
  });

  it('opens the shelf once while files are dragged over, and puts dropped files first', () => {
    const drag = { paths: [], position: { x: 1, y: 1 } };
    host.emit('drag://enter', drag);
    expect(uiStore.get()).toMatchObject({ dragging: true, mode: 'open', view: 'tools', toolsTab: 'shelf' });
    uiStore.set({ view: 'home' });
    host.emit('drag://over', drag);
    expect(uiStore.get().view).toBe('home');
    dataStore.set({ shelf: [{ path: '/old', name: 'old', addedAt: 1 }] });
    host.emit('drag://drop', { ...drag, paths: ['/a/1', '/a/2', '/a/3'] });
    expect(dataStore.get().shelf.map((s) => s.path)).toEqual(['/a/1', '/a/2', '/a/3', '/old']);
    expect(uiStore.get().dragging).toBe(false);
    host.emit('drag://enter', drag);
    host.emit('drag://leave', drag);
    expect(uiStore.get().dragging).toBe(false);
  });

  it('stores statistics, copied texts and the notification status', () => {
    host.emit('sys://stats', sample({ fullscreen: true, cpu: 42 }));
    expect(statsStore.get().sys?.cpu).toBe(42);
    expect(uiStore.get().fullscreen).toBe(true);
    host.emit('clip://new', 'hello');
    expect(dataStore.get().clips[0]?.text).toBe('hello');
    settingsStore.set((s) => ({ notif: { ...s.notif, enabled: true } }));
    host.emit('notif://status', 'denied');
    expect(uiStore.get().notifStatus).toBe('denied');
  });
});

describe('pushed settings', () => {
  beforeEach(async () => {
    inHost();
    start();
    await settle();
    host.calls.length = 0;
  });

  it('sends the probe list only when its own inputs change', () => {
    settingsStore.set({ overlapMode: 'all' });
    expect(sent('set_probe_apps')).toEqual([{ apps: [] }]);
    settingsStore.set({ theme: 'paper', refreshSec: 60, hideFullscreen: true });
    expect(sent('set_probe_apps')).toHaveLength(1);
    settingsStore.set({ overlapMode: 'apps' });
    expect(sent('set_probe_apps')[1]).toEqual({ apps: settingsStore.get().overlapApps });
    settingsStore.set({ overlapSmart: false });
    expect(sent('set_probe_apps')[2]).toEqual({ apps: [] });
    expect(host.commands().filter((c) => c !== 'set_probe_apps')).toEqual([]);
  });

  it('hides the window behind full-screen applications only while asked to', () => {
    host.emit('sys://stats', sample({ fullscreen: true }));
    host.emit('sys://stats', sample({ fullscreen: true, cpu: 9 }));
    expect(sent('set_visible')).toEqual([{ visible: false }]);
    host.emit('sys://stats', sample({ fullscreen: false }));
    expect(sent('set_visible')).toEqual([{ visible: false }, { visible: true }]);
    host.emit('sys://stats', sample({ fullscreen: true }));
    settingsStore.set({ hideFullscreen: false });
    expect(sent('set_visible').slice(2)).toEqual([{ visible: false }, { visible: true }]);
  });

  it('switches notifications and marks the status off when they are switched off', () => {
    settingsStore.set((s) => ({ notif: { ...s.notif, enabled: true } }));
    uiStore.set({ notifStatus: 'allowed' });
    settingsStore.set((s) => ({ notif: { ...s.notif, hideContent: true } }));
    settingsStore.set((s) => ({ notif: { ...s.notif, enabled: false } }));
    expect(sent('notif_set_enabled')).toEqual([{ enabled: true }, { enabled: false }]);
    expect(uiStore.get().notifStatus).toBe('off');
  });

  it('shows a refused hotkey, clears it on success, and never lets an older answer win', async () => {
    let refuse!: (text: string) => void;
    host.answer('set_hotkey', (args) =>
      args.combo === 'ctrl+1' ? new Promise((_, reject) => (refuse = reject)) : null,
    );
    settingsStore.set({ hotkey: 'ctrl+1' });
    settingsStore.set({ hotkey: 'ctrl+2' });
    await settle();
    refuse('shortcut sudah dipakai aplikasi lain');
    await settle();
    expect(uiStore.get().hotkeyError).toBe('');
    host.fail('set_hotkey', 'kombinasi tidak valid');
    settingsStore.set({ hotkey: 'ctrl+3' });
    await settle();
    expect(uiStore.get().hotkeyError).not.toBe('');
    expect(settingsStore.get().hotkey).toBe('ctrl+3');
    expect(sent('set_hotkey')).toEqual([{ combo: 'ctrl+1' }, { combo: 'ctrl+2' }, { combo: 'ctrl+3' }]);
  });
});

describe('periodic work', () => {
  it('runs each check at its own period, at once only where it should', async () => {
    const counts = { prayer: 0, pomodoro: 0, tasks: 0, calSync: 0, calRemind: 0 };
    installWiringHandlers({
      checkPrayerReminders: () => void counts.prayer++,
      tickPomodoro: () => void counts.pomodoro++,
      checkTaskReminders: () => void counts.tasks++,
      syncCalendars: async () => void counts.calSync++,
      checkCalendarReminders: () => void counts.calRemind++,
    });
    inHost();
    start();
    expect(counts).toEqual({ prayer: 1, pomodoro: 0, tasks: 0, calSync: 1, calRemind: 1 });
    await settle(60_000);
    expect(counts).toEqual({ prayer: 5, pomodoro: 120, tasks: 3, calSync: 1, calRemind: 3 });
    await settle(1_200_000 - 60_000);
    expect(counts.calSync).toBe(2);
    stop?.();
    stop = undefined;
    const before = { ...counts };
    await settle(60_000);
    expect(counts).toEqual(before);
  });

  it('syncs calendars at once when a source is added or its address changes, not when renamed', () => {
    const sync = vi.fn(async () => {});
    installWiringHandlers({ syncCalendars: sync });
    inHost();
    start();
    const source = { id: 'c1', name: 'Work', url: 'https://cal.test/a.ics' };
    const setSources = (sources: (typeof source)[]) =>
      settingsStore.set((s) => ({ calendar: { ...s.calendar, sources } }));
    setSources([source]);
    expect(sync).toHaveBeenCalledTimes(2);
    setSources([{ ...source, name: 'Office' }]);
    settingsStore.set((s) => ({ calendar: { ...s.calendar, remindMin: 30 } }));
    expect(sync).toHaveBeenCalledTimes(2);
    setSources([{ ...source, url: 'https://cal.test/b.ics' }]);
    expect(sync).toHaveBeenCalledTimes(3);
  });
});

describe('quote loop', () => {
  let loads: { at: number; symbols: string[]; answer: (a: QuoteAnswer) => void }[];
  let applied: QuoteAnswer[];
  let alerts: number;

  beforeEach(() => {
    loads = [];
    applied = [];
    alerts = 0;
    installWiringHandlers({
      loadQuotes: (symbols) => new Promise((resolve) => loads.push({ at: Date.now(), symbols, answer: resolve })),
      applyQuotes: (a) => (applied.push(a), a.quotes.length > 0),
      checkPriceAlerts: () => void alerts++,
    });
    inHost();
    start();
  });

  const gaps = () => loads.slice(1).map((l, i) => l.at - (loads[i]?.at ?? 0));
  const quote = { symbol: 'X' } as QuoteAnswer['quotes'][number];

  it('refreshes at once and then every max(15, refreshSec) seconds', async () => {
    await settle(120_000);
    expect(gaps()).toEqual([60_000, 60_000]);
    loads = [];
    settingsStore.set({ refreshSec: 30 });
    await settle(60_000);
    expect(loads).toHaveLength(3);
    expect(gaps()).toEqual([30_000, 30_000]);
    loads = [];
    settingsStore.set({ refreshSec: 5 });
    await settle(30_000);
    expect(gaps()).toEqual([15_000, 15_000]);
  });

  it('restarts on a change of symbols, not of labels or pins, and drops the old answer', async () => {
    const first = loads[0]!;
    settingsStore.set((s) => ({ watch: s.watch.map((w, i) => (i === 0 ? { ...w, label: 'New', pinned: !w.pinned } : w)) }));
    expect(loads).toHaveLength(1);
    settingsStore.set((s) => ({ watch: [...s.watch, { symbol: 'NEW', label: 'New', group: 'us', pinned: false }] }));
    expect(loads).toHaveLength(2);
    expect(loads[1]?.symbols.at(-1)).toBe('NEW');
    first.answer({ quotes: [quote], demo: false });
    await settle();
    expect(applied).toEqual([]);
    loads[1]?.answer({ quotes: [quote], demo: false });
    await settle();
    expect(applied).toHaveLength(1);
    expect(alerts).toBe(1);
  });

  it('tests price alerts only after a refresh that brought quotes, and refreshes on demand', async () => {
    loads[0]?.answer({ quotes: [], demo: false });
    await settle();
    expect(alerts).toBe(0);
    refreshQuotesNow();
    expect(loads).toHaveLength(2);
    // On-demand refreshes do not move the timer.
    await settle(60_000);
    expect(loads).toHaveLength(3);
  });

  it('waits out a stored period past what a timer can hold instead of refreshing without pause', async () => {
    settingsStore.set({ refreshSec: 3_000_000 });
    await settle(10_000);
    // The first start's refresh and the restart's own, nothing after.
    expect(loads).toHaveLength(2);
  });

  it('merges an answer handed in as its own, and nothing once the wiring stopped', () => {
    takeQuoteAnswer({ quotes: [], demo: false });
    takeQuoteAnswer({ quotes: [quote], demo: false });
    expect(applied).toHaveLength(2);
    expect(alerts).toBe(1);
    stop?.();
    stop = undefined;
    takeQuoteAnswer({ quotes: [quote], demo: false });
    expect(applied).toHaveLength(2);
    expect(loads).toHaveLength(1);
  });
});

describe('an item that fails', () => {
  let warn: { mock: { calls: unknown[][] } };
  const boom = () => {
    throw new Error('boom');
  };
  const startUp = ['get_media', 'notif_set_enabled', 'set_hotkey', 'set_probe_apps', 'set_visible'];
  const logged = (where: string) => warn.mock.calls.filter((c) => c[0] === `[${where}]`).length;

  beforeEach(() => {
    warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });

  it('ends alone: the start-up requests after it still go out in order, and later changes still send', async () => {
    const prayer = vi.fn(boom);
    installWiringHandlers({
      loadQuotes: () => Promise.reject(new Error('down')),
      fetchWeather: boom,
      checkPrayerReminders: prayer,
      syncCalendars: boom,
      checkCalendarReminders: boom,
    });
    inHost();
    start();
    await settle();
    expect(host.commands()).toEqual(startUp);
    expect(logged('wiring quotes')).toBe(1);
    expect(logged('wiring weather')).toBe(1);
    expect(logged('wiring periodic checks')).toBe(1);
    expect(logged('wiring calendar sync')).toBe(1);

    settingsStore.set({ hotkey: 'ctrl+alt+k' });
    settingsStore.set({ overlapMode: 'all' });
    expect(sent('set_hotkey').at(-1)).toEqual({ combo: 'ctrl+alt+k' });
    expect(sent('set_probe_apps').at(-1)).toEqual({ apps: [] });
    // A tick that throws is logged and the next one comes all the same; the other checks keep theirs.
    await settle(60_000);
    expect(prayer).toHaveBeenCalledTimes(5);
  });

  it('takes a key that cannot be read as one key, logged once, and the other items keep following', () => {
    const sync = vi.fn(async () => {});
    installWiringHandlers({ syncCalendars: sync, checkCalendarReminders: () => {} });
    inHost();
    start();
    expect(() => settingsStore.set({ calendar: 'x' as never })).not.toThrow();
    settingsStore.set({ theme: 'paper' });
    settingsStore.set({ calendar: [] as never });
    expect(logged('wiring calendar sync')).toBe(1);
    settingsStore.set({ hotkey: 'ctrl+alt+k' });
    expect(sent('set_hotkey').at(-1)).toEqual({ combo: 'ctrl+alt+k' });
    settingsStore.set({ calendar: { sources: [{ id: 'c', name: 'C', url: 'https://cal.test/c.ics' }], remindMin: 10 } });
    expect(sync).toHaveBeenCalledTimes(3);
  });

  it('keeps listening when a host event\'s handler throws', async () => {
    installWiringHandlers({ onCopiedText: boom });
    inHost();
    start();
    await settle();
    expect(() => host.emit('clip://new', 'x')).not.toThrow();
    expect(() => host.emit('clip://new', 'y')).not.toThrow();
    expect(logged('event clip://new')).toBe(2);
    settingsStore.set((s) => ({ notif: { ...s.notif, enabled: true } }));
    host.emit('notif://status', 'denied');
    expect(uiStore.get().notifStatus).toBe('denied');
  });

  it.each([
    ['a list', []],
    ['a text', 'https://x.test/a.ics'],
    ['sources as a text', { sources: 'https://x.test/a.ics', remindMin: 10 }],
  ])('starts the page with a stored calendar setting that is %s and still configures the host', async (_, calendar) => {
    host = recordingHost();
    const stored = memoryStorage({ 'nimbara.settings.v1': JSON.stringify({ calendar }) });
    freshPage('en', stored.get, { __NIMBARA__: host }, [...appFeatures, probe]);
    const root = document.createElement('div');
    act(() => render(<App />, root));
    await settle();
    const wanted = [...startUp, 'set_language'];
    expect(host.commands().filter((c) => wanted.includes(c))).toEqual([...wanted, 'set_visible']);
    settingsStore.set({ hotkey: 'ctrl+alt+k' });
    expect(sent('set_hotkey').at(-1)).toEqual({ combo: 'ctrl+alt+k' });
    act(() => render(null, root));
  });
});

describe('answers of an earlier run', () => {
  it('keeps the weather of the current city only, and keeps the old weather on a failed download', async () => {
    const pending: ((w: Weather | null) => void)[] = [];
    const places: string[] = [];
    installWiringHandlers({
      fetchWeather: (lat, lon) => {
        places.push(`${lat},${lon}`);
        return new Promise((resolve) => pending.push(resolve));
      },
    });
    inHost();
    start();
    const sunny = { temp: 30 } as Weather;
    settingsStore.set({ city: { name: 'Bandung', lat: -6.9, lon: 107.6 } });
    expect(places).toEqual(['-6.2088,106.8456', '-6.9,107.6']);
    pending[0]?.({ temp: 1 } as Weather);
    await settle();
    expect(weatherStore.get().weather).toBeNull();
    pending[1]?.(sunny);
    await settle();
    expect(weatherStore.get()).toEqual({ weather: sunny, place: { lat: -6.9, lon: 107.6 } });
    await settle(1_200_000);
    pending[2]?.(null);
    await settle();
    expect(weatherStore.get().weather).toBe(sunny);
  });

  it('colours the edge from the current cover only', async () => {
    const pending = new Map<string, (c: string | null) => void>();
    installWiringHandlers({ dominantColor: (url) => new Promise((resolve) => pending.set(url, resolve)) });
    inHost();
    start();
    mediaStore.set({ art: 'a.jpg' });
    mediaStore.set({ art: 'b.jpg' });
    pending.get('a.jpg')?.('#111111');
    await settle();
    expect(mediaStore.get().artColor).toBeNull();
    pending.get('b.jpg')?.('#222222');
    await settle();
    expect(mediaStore.get().artColor).toBe('#222222');
    mediaStore.set({ art: null });
    expect(mediaStore.get().artColor).toBeNull();
  });

  it('never copies the cover text to tell whether it changed', () => {
    const cover = `data:image/jpeg;base64,${'A'.repeat(100_000)}`;
    const seen = vi.fn(async () => null);
    installWiringHandlers({ dominantColor: seen });
    inHost();
    start();
    const stringify = vi.spyOn(JSON, 'stringify');
    mediaStore.set({ art: cover });
    for (let i = 0; i < 20; i++) mediaStore.set({ mediaAt: i });
    expect(stringify.mock.calls.filter(([value]) => value === cover)).toEqual([]);
    expect(seen).toHaveBeenCalledTimes(1);
  });
});

describe('water reminder', () => {
  it('comes a full interval after reminders are switched on, at a 30 s tick', async () => {
    vi.setSystemTime(new Date(2025, 0, 6, 9, 0, 0));
    inHost();
    start();
    await settle(3_600_000 + 5_000);
    settingsStore.set((s) => ({ water: { ...s.water, enabled: true, everyMin: 60, goal: 8 } }));
    dataStore.set({ water: { date: '2000-01-01', count: 5 } });
    await settle(3_600_000 - 35_000);
    expect(uiStore.get().alerts).toEqual([]);
    await settle(30_000);
    expect(new Date(Date.now()).getMinutes()).toBe(0);
    expect(uiStore.get().alerts).toMatchObject([
      { key: 'water', icon: 'droplet', title: 'Time to drink water', text: '0/8 glasses today', tone: 'info', ttl: 7000 },
    ]);
  });
});

describe('periodSeconds', () => {
  it.each([
    [60, 60],
    [5, 15],
    [Number.NaN, 60],
    ['30', 60],
    [null, 60],
  ])('%s gives %s', (value, expected) => {
    expect(periodSeconds(value, 15, 60)).toBe(expected);
  });
});

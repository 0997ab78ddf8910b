import { render } from 'preact';
import { act } from 'preact/test-utils';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../app/App';
import { resetCursorHubForTests } from '../desk/pointerHub';
import { statsSample as sample } from '../system/testSamples';
import type { MediaInfo } from '../host/contract';
import { statsStore } from '../state/live';
import type { QuoteAnswer } from '../state/registry';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { forecastQuery, forecastUrl } from '../weather/weather';
import { refreshQuotesNow, takeQuoteAnswer } from './wiring';
import { dragEvents, inHost, installWiringHandlers, nineEvents, page, rig, sent, settle, start, wiringTestHooks } from './wiringRig';

wiringTestHooks();
beforeEach(() => resetCursorHubForTests());

describe('start-up inside the host', () => {
  it('goes mascot, window size, media, nine events and drag, switches, visibility, language', async () => {
    inHost();
    const root = document.createElement('div');
    act(() => render(<App />, root));
    await settle();
    const apps = settingsStore.get().overlapApps;
    expect(apps).toHaveLength(9);
    // A reminder due at the real clock time (a prayer's, at that hour in Jakarta) may peek and size the island again; the first size is the start-up's.
    const startUp = rig.host.log.filter((line, i, all) => !line.startsWith('set_window_size') || all.findIndex((l) => l.startsWith('set_window_size')) === i);
    expect(startUp).toEqual([
      'listen cursor://pos',
      'set_window_size {"w":344,"h":38,"align":"center"}',
      'get_media {}',
      ...nineEvents.map((e) => `listen ${e}`),
      ...dragEvents.map((e) => `listen ${e}`),
      // The quote loop's first refresh: the watch list already holds the three always fetched.
      `fetch_quotes ${JSON.stringify({ symbols: settingsStore.get().watch.map((w) => w.symbol) })}`,
      // The first forecast, through the host's downloader.
      `fetch_text ${JSON.stringify({ url: `${forecastUrl}?${forecastQuery(-6.2088, 106.8456)}` })}`,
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
    for (const e of [...nineEvents, ...dragEvents]) expect(rig.host.listenerCount(e), e).toBe(0);
    expect(rig.host.listenerCount('cursor://pos')).toBe(1);
  });

  it('hands a current media state on, and ignores none or an empty session', async () => {
    const applied: MediaInfo[] = [];
    installWiringHandlers({ applyMediaUpdate: (m) => void applied.push(m) });
    const track = { hasSession: true, title: 'A' } as MediaInfo;
    for (const answer of [null, { ...track, hasSession: false }, track]) {
      inHost();
      rig.host.answer('get_media', () => answer);
      start();
      await settle();
      rig.stop?.();
    }
    expect(applied).toEqual([track]);
  });

  it('keeps the other subscriptions when one fails, and releases late ones at once', async () => {
    inHost();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const listen = rig.host.listen.bind(rig.host);
    let late!: () => void;
    rig.host.listen = (event, cb) => {
      if (event === 'clip://new') return Promise.reject(new Error('no'));
      if (event === 'notif://new') return new Promise((resolve) => (late = () => resolve(listen(event, cb))));
      return listen(event, cb);
    };
    start();
    await settle();
    expect(rig.host.listenerCount('sys://stats')).toBe(1);
    expect(rig.host.listenerCount('clip://new')).toBe(0);
    expect(warn).toHaveBeenCalledWith('[listen clip://new]', expect.any(Error));
    rig.stop?.();
    rig.stop = undefined;
    expect(rig.host.listenerCount('sys://stats')).toBe(0);
    late();
    await settle();
    expect(rig.host.listenerCount('notif://new')).toBe(0);
  });
});

describe('browser preview', () => {
  it('starts the demo media instead of subscribing, stops it at tear-down, and asks the host nothing', async () => {
    const stopDemo = vi.fn();
    const startDemo = vi.fn(() => stopDemo);
    rig.probe = { id: 'probe', previewDemo: startDemo };
    page({});
    start();
    await settle(5000);
    expect(startDemo).toHaveBeenCalledTimes(1);
    rig.stop?.();
    rig.stop = undefined;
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
    rig.host.emit('ui://open-settings', null);
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'settings', settingsTab: 'notch' });
    rig.host.emit('ui://quick-capture', null);
    rig.host.emit('ui://quick-capture', null);
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'focus', captureTick: 2 });
    expect(sent('focus_window')).toHaveLength(2);
  });

  it('opens the shelf once while files are dragged over, and puts dropped files first', () => {
    const drag = { paths: [], position: { x: 1, y: 1 } };
    rig.host.emit('drag://enter', drag);
    expect(uiStore.get()).toMatchObject({ dragging: true, mode: 'open', view: 'tools', toolsTab: 'shelf' });
    uiStore.set({ view: 'home' });
    rig.host.emit('drag://over', drag);
    expect(uiStore.get().view).toBe('home');
    dataStore.set({ shelf: [{ path: '/old', name: 'old', addedAt: 1 }] });
    rig.host.emit('drag://drop', { ...drag, paths: ['/a/1', '/a/2', '/a/3'] });
    expect(dataStore.get().shelf.map((s) => s.path)).toEqual(['/a/1', '/a/2', '/a/3', '/old']);
    expect(uiStore.get().dragging).toBe(false);
    rig.host.emit('drag://enter', drag);
    rig.host.emit('drag://leave', drag);
    expect(uiStore.get().dragging).toBe(false);
  });

  it('stores statistics, copied texts and the notification status', () => {
    rig.host.emit('sys://stats', sample({ fullscreen: true, cpu: 42 }));
    expect(statsStore.get().sys?.cpu).toBe(42);
    expect(uiStore.get().fullscreen).toBe(true);
    rig.host.emit('clip://new', 'hello');
    expect(dataStore.get().clips[0]?.text).toBe('hello');
    settingsStore.set((s) => ({ notif: { ...s.notif, enabled: true } }));
    rig.host.emit('notif://status', 'denied');
    expect(uiStore.get().notifStatus).toBe('denied');
  });
});

describe('pushed settings', () => {
  beforeEach(async () => {
    inHost();
    start();
    await settle();
    rig.host.calls.length = 0;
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
    expect(rig.host.commands().filter((c) => c !== 'set_probe_apps')).toEqual([]);
  });

  it('hides the window behind full-screen applications only while asked to', () => {
    rig.host.emit('sys://stats', sample({ fullscreen: true }));
    rig.host.emit('sys://stats', sample({ fullscreen: true, cpu: 9 }));
    expect(sent('set_visible')).toEqual([{ visible: false }]);
    rig.host.emit('sys://stats', sample({ fullscreen: false }));
    expect(sent('set_visible')).toEqual([{ visible: false }, { visible: true }]);
    rig.host.emit('sys://stats', sample({ fullscreen: true }));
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
    rig.host.answer('set_hotkey', (args) =>
      args.combo === 'ctrl+1' ? new Promise((_, reject) => (refuse = reject)) : null,
    );
    settingsStore.set({ hotkey: 'ctrl+1' });
    settingsStore.set({ hotkey: 'ctrl+2' });
    await settle();
    refuse('shortcut sudah dipakai aplikasi lain');
    await settle();
    expect(uiStore.get().hotkeyError).toBe('');
    rig.host.fail('set_hotkey', 'kombinasi tidak valid');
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
    rig.stop?.();
    rig.stop = undefined;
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
    rig.stop?.();
    rig.stop = undefined;
    takeQuoteAnswer({ quotes: [quote], demo: false });
    expect(applied).toHaveLength(2);
    expect(loads).toHaveLength(1);
  });
});

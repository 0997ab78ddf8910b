import { render } from 'preact';
import { act } from 'preact/test-utils';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../app/App';
import { resetCursorHubForTests } from '../desk/pointerHub';
import { mediaStore, weatherStore } from '../state/live';
import type { Weather } from '../state/records';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { appFeatures } from '../app/features';
import { freshPage, memoryStorage } from '../app/testSupport';
import { periodSeconds } from './wiring';
import { inHost, installWiringHandlers, recordingHost, rig, sent, settle, start, wiringTestHooks } from './wiringRig';

wiringTestHooks();
beforeEach(() => resetCursorHubForTests());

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
    expect(rig.host.commands()).toEqual(startUp);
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
    expect(() => rig.host.emit('clip://new', 'x')).not.toThrow();
    expect(() => rig.host.emit('clip://new', 'y')).not.toThrow();
    expect(logged('event clip://new')).toBe(2);
    settingsStore.set((s) => ({ notif: { ...s.notif, enabled: true } }));
    rig.host.emit('notif://status', 'denied');
    expect(uiStore.get().notifStatus).toBe('denied');
  });

  it.each([
    ['a list', []],
    ['a text', 'https://x.test/a.ics'],
    ['sources as a text', { sources: 'https://x.test/a.ics', remindMin: 10 }],
  ])('starts the page with a stored calendar setting that is %s and still configures the host', async (_, calendar) => {
    rig.host = recordingHost();
    const stored = memoryStorage({ 'nimbara.settings.v1': JSON.stringify({ calendar }) });
    freshPage('en', stored.get, { __NIMBARA__: rig.host }, [...appFeatures, rig.probe]);
    const root = document.createElement('div');
    act(() => render(<App />, root));
    await settle();
    const wanted = [...startUp, 'set_language'];
    expect(rig.host.commands().filter((c) => wanted.includes(c))).toEqual([...wanted, 'set_visible']);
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

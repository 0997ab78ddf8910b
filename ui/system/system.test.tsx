import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import type { MediaInfo, SysStats } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { iconPath } from '../kit/iconPaths';
import { playSound } from '../kit/sound';
import { music } from '../music/feature';
import { setLyricsFinder } from '../music/store';
import { statsStore } from '../state/live';
import { settingsStore, uiStore } from '../state/stores';
import { startWiring } from '../wiring/wiring';
import { system } from './feature';
import { demoSample, driftSample, previewDriftMs, startPreviewStats } from './preview';
import { SystemPanel } from './SystemPanel';
import { gib, statsSample } from './testSamples';

vi.mock('../kit/sound', () => ({ playSound: vi.fn() }));

// Only the features these tests look at are wired, so no other feature reaches for the network.
const wired = [music, system];

const sample = statsSample;

let host: MockBridge;
let stop: (() => void) | undefined;
let root: HTMLElement;

beforeEach(() => {
  vi.useFakeTimers();
  vi.mocked(playSound).mockClear();
  host = createMockBridge('linux');
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  stop?.();
  stop = undefined;
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  connectBridge({});
});

async function settle() {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
}

const alerts = () => uiStore.get().alerts.map((a) => [a.key, a.title]);

describe('activity pop-ups in the page', () => {
  beforeEach(async () => {
    freshPage('en', () => null, { __NIMBARA__: host });
    stop = startWiring(wired);
    await settle();
  });

  it('turns host samples into pop-ups, newest first, with the alert sound for a low battery', () => {
    host.emit('sys://stats', sample({ battery: 21, charging: true }));
    expect(alerts()).toEqual([]);
    host.emit('sys://stats', sample({ battery: 20, charging: false }));
    expect(alerts()).toEqual([
      ['lowbat', 'Battery low'],
      ['power', 'Charger unplugged'],
    ]);
    expect(vi.mocked(playSound).mock.calls).toEqual([['alert']]);
    // A burst of volume changes shows as one pop-up refreshed in place.
    host.emit('sys://stats', sample({ battery: 20, volume: 0.6 }));
    host.emit('sys://stats', sample({ battery: 20, volume: 0.7 }));
    expect(alerts()[0]).toEqual(['volume', 'Volume 70%']);
    expect(alerts().filter(([key]) => key === 'volume')).toHaveLength(1);
  });

  it('reads the switches as they are when a sample arrives', () => {
    host.emit('sys://stats', sample());
    settingsStore.set((s) => ({ popups: { ...s.popups, volume: false } }));
    host.emit('sys://stats', sample({ muted: true }));
    expect(alerts()).toEqual([]);
  });

  it('raises the track pop-up from the media intake, never for the track the page started with', async () => {
    const restore = setLyricsFinder(() => new Promise(() => {}));
    try {
      const song = (title: string, over: Partial<MediaInfo> = {}): MediaInfo => ({
        hasSession: true,
        key: `${title}|Ana|`,
        title,
        artist: 'Ana',
        album: '',
        app: 'Player',
        playing: true,
        positionMs: 0,
        durationMs: 1000,
        art: null,
        ...over,
      });
      host.emit('media://update', song('First'));
      expect(alerts()).toEqual([]);
      host.emit('media://update', song('Second'));
      expect(uiStore.get().alerts[0]).toMatchObject({ key: 'track', title: 'Second', text: 'Ana', tone: 'music' });
      // Paused on arrival: nothing, and nothing when it starts playing, since the track stays the same.
      host.emit('media://update', song('Third', { playing: false }));
      host.emit('media://update', song('Third'));
      expect(uiStore.get().alerts.filter((a) => a.key === 'track').map((a) => a.title)).toEqual(['Second']);
      expect(vi.mocked(playSound)).not.toHaveBeenCalled();
    } finally {
      restore();
    }
  });
});

describe('the browser preview', () => {
  it('fills a demo machine that drifts without raising a pop-up, and takes it away on stop', async () => {
    freshPage('en', () => null, {});
    stop = startWiring(wired);
    await settle();
    const first = statsStore.get().sys!;
    expect(first).toMatchObject({ cpu: 18, ramUsed: 9.4 * gib, ramTotal: 16 * gib, battery: 76, charging: false, volume: 0.45 });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(previewDriftMs * 5);
    });
    expect(statsStore.get().sys).not.toBe(first);
    expect(uiStore.get().alerts).toEqual([]);
    stop();
    stop = undefined;
    expect(statsStore.get().sys).toBeNull();
  });

  it('keeps the drifting processor within 3..95 and moves it at most 7 points a step', () => {
    const extremes = [0, 1, 0.5, 0.999, 0.001];
    for (const start of [3, 50, 95]) {
      let s = { ...demoSample(() => 0.5), cpu: start };
      for (let i = 0; i < 40; i++) {
        const next = driftSample(s, () => extremes[i % extremes.length]!);
        expect(Math.abs(next.cpu - s.cpu)).toBeLessThanOrEqual(7);
        expect(next.cpu).toBeGreaterThanOrEqual(3);
        expect(next.cpu).toBeLessThanOrEqual(95);
        expect({ ...next, cpu: 0, netDown: 0, netUp: 0 }).toEqual({ ...s, cpu: 0, netDown: 0, netUp: 0 });
        s = next;
      }
    }
  });

  it('does not take away a sample the host wrote after it', () => {
    freshPage('en', () => null, {});
    const stopDemo = startPreviewStats(() => 0.5);
    const real = sample();
    statsStore.set({ sys: real });
    stopDemo();
    expect(statsStore.get().sys).toBe(real);
  });
});

describe('SystemPanel', () => {
  beforeEach(() => {
    freshPage('en', () => null, { __NIMBARA__: host });
  });

  const $ = (sel: string) => root.querySelector(sel) as HTMLElement;
  const texts = (sel: string) => [...root.querySelectorAll(sel)].map((e) => e.textContent);
  const mount = () => {
    act(() => render(<SystemPanel />, root));
  };
  const feed = (over: Partial<SysStats> = {}) => {
    act(() => statsStore.set({ sys: sample(over) }));
  };
  const pointCount = (card: number) =>
    root.querySelectorAll('.card')[card]!.querySelector('.spark-line')!.getAttribute('points')!.split(' ').length;

  it('waits for the first sample', () => {
    mount();
    expect($('.sys-wait').textContent).toBe('Waiting for system data…');
    feed();
    expect($('.sys-wait')).toBeNull();
  });

  it('shows the sample in five cards', () => {
    mount();
    feed({ cpu: 12.6, netDown: 3 * 1_048_576 });
    expect(texts('.card-t')).toEqual(['CPU', 'Memory', 'Network', 'Battery', 'Volume']);
    expect(texts('.sys-big')).toEqual(['13%', '38%', '80%']);
    expect(texts('.sys-under')).toEqual(['6.0 GB / 16.0 GB', 'On battery']);
    expect(texts('.sys-net b')).toEqual(['3.0 MB/s', '512 B/s']);
    expect($('.sys-wide .card-t').textContent).toBe('Volume');
    expect(($('input[type=range]') as HTMLInputElement).value).toBe('45');
    expect($('.sys-vol-n').textContent).toBe('45');
  });

  it.each([
    ['no battery', { hasBattery: false, battery: 0 }, null, 'This device has no battery', false],
    ['low and discharging', { battery: 20 }, '20%', 'On battery', true],
    ['low but charging', { battery: 20, charging: true }, '20%', 'Charging', false],
  ])('battery card: %s', (_, over, big, line, low) => {
    mount();
    feed(over);
    const card = root.querySelectorAll('.card')[3]!;
    expect(card.querySelector('.sys-big')?.textContent ?? null).toBe(big);
    expect(card.querySelector('.small')!.textContent).toBe(line);
    expect(card.querySelector('.bar')?.classList.contains('low') ?? false).toBe(low);
  });

  it('shows 0 % of memory when the total is unknown', () => {
    mount();
    feed({ ramUsed: 5 * gib, ramTotal: 0 });
    expect(texts('.sys-big')[1]).toBe('0%');
    expect(($('.card:nth-child(2) .bar > i') as HTMLElement).style.width).toBe('0%');
  });

  it('keeps 40 values of history and starts afresh on each mount', () => {
    feed();
    mount();
    // The sample already there is not part of the history: a flat line of two points.
    expect([pointCount(0), pointCount(2)]).toEqual([2, 2]);
    for (let i = 0; i < 45; i++) feed({ cpu: i, netDown: i * 100 });
    expect([pointCount(0), pointCount(2)]).toEqual([40, 40]);
    act(() => render(null, root));
    mount();
    expect(pointCount(0)).toBe(2);
    feed();
    feed();
    expect(pointCount(0)).toBe(2);
    feed();
    expect(pointCount(0)).toBe(3);
  });

  it('asks the host to mute and set the volume, and shows only what the host samples', async () => {
    mount();
    feed({ volume: 0.45, muted: false });
    act(() => $('.sys-vol button').click());
    const slider = $('input[type=range]') as HTMLInputElement;
    act(() => {
      slider.value = '72';
      slider.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await settle();
    expect(host.calls).toEqual([
      { cmd: 'set_mute', args: { muted: true } },
      { cmd: 'set_volume', args: { value: 0.72 } },
    ]);
    // Nothing changed until the next sample: the thumb is back at the sampled level.
    expect(slider.value).toBe('45');
    expect($('.sys-vol button').getAttribute('aria-pressed')).toBe('false');
    feed({ volume: 0.72, muted: true });
    expect(slider.value).toBe('72');
    act(() => $('.sys-vol button').click());
    await settle();
    expect(host.calls.at(-1)).toEqual({ cmd: 'set_mute', args: { muted: false } });
  });

  it.each([
    ['muted', { muted: true }, 'volume-x', 'volume-x'],
    ['at zero', { volume: 0 }, 'volume', 'volume-x'],
    ['playing', {}, 'volume', 'volume'],
  ])('volume icons %s', (_, over, cardIcon, buttonIcon) => {
    mount();
    feed(over);
    const drawing = (el: Element) => el.querySelector('svg path')!.getAttribute('d');
    expect([drawing($('.sys-wide .card-t')), drawing($('.sys-vol button'))]).toEqual([iconPath(cardIcon), iconPath(buttonIcon)]);
  });
});

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import type { CursorPos } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { appFeatures } from '../app/features';
import { freshPage } from '../app/testSupport';
import { mediaStore } from '../state/live';
import type { Feature } from '../state/registry';
import { dataStore, settingsStore } from '../state/stores';
import { useNextEvent } from '../calendar/CalendarSlot';
import { ClosedSlots } from './ClosedSlots';
import { Mascot } from './Mascot';
import { resetCursorHubForTests, subscribeCursor } from './pointerHub';

let root: HTMLElement;
let host: MockBridge;
function mount(node: preact.ComponentChild, scope: object = { __NIMBARA__: host }, extra: Feature[] = []) {
  // The carousel's cases bring stand-in slot widgets; the real market ticker has tests of its own.
  freshPage('en', () => null, scope, [...appFeatures.filter((f) => f.id !== 'market'), ...extra]);
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(node, root));
}

const slot = () => root.querySelector('.slot') as HTMLElement;
const svg = () => root.querySelector('svg.nb') as SVGSVGElement;

/** Lays the drawing out as a 30 × 30 box at (9, 4), anchor (24, 20.8). */
function layOut(el: Element) {
  vi.spyOn(el, 'getBoundingClientRect').mockReturnValue({ left: 9, top: 4, width: 30, height: 30 } as DOMRect);
}

const gazeOf = (el: SVGSVGElement) =>
  ['.nb-pupil', '.nb-face'].map((group) => el.querySelector<SVGGElement>(group)!.style.transform);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2025, 0, 6, 9, 5, 0));
  resetCursorHubForTests();
  host = createMockBridge('linux');
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  connectBridge({});
});

describe('ClosedSlots', () => {
  it('draws the mascot and falls back to the clock, the date in the page language', () => {
    mount(<ClosedSlots />);
    // Neither a ticker nor a song: nothing else in the list can be shown.
    act(() => settingsStore.set({ slots: ['market', 'music', 'clock'] }));
    expect(root.querySelector('.mascot > svg.nb')).not.toBeNull();
    expect(slot().dataset.slot).toBe('clock');
    expect(slot().querySelector('.num.big')?.textContent).toBe('09:05');
    expect(slot().querySelector('.dim')?.textContent).toBe('Mon, Jan 6');
    act(() => void vi.advanceTimersByTime(60_000));
    expect(slot().querySelector('.num.big')?.textContent).toBe('09:06');
  });

  it('rotates every slotSeconds, at least 2 s, and re-creates the slot only when its id changes', () => {
    const ticker: Feature = { id: 'ticker', slot: { id: 'market', widget: () => <span class="mk">ticker</span> } };
    mount(<ClosedSlots />, undefined, [ticker]);
    act(() => settingsStore.set({ slots: ['market'] }));
    const first = slot();
    expect(first.dataset.slot).toBe('market');
    act(() => void vi.advanceTimersByTime(30_000));
    expect(slot()).toBe(first);

    act(() => settingsStore.set({ slots: ['market', 'clock'], slotSeconds: 1 }));
    const shown = () => slot().dataset.slot;
    const at0 = shown();
    act(() => void vi.advanceTimersByTime(1999));
    expect(shown()).toBe(at0);
    act(() => void vi.advanceTimersByTime(1));
    expect(shown()).not.toBe(at0);
    const moved = slot();
    act(() => void vi.advanceTimersByTime(2000));
    expect(slot()).not.toBe(moved);

    // A new period restarts the timer but keeps the count.
    act(() => settingsStore.set({ slotSeconds: 10 }));
    const before = shown();
    act(() => void vi.advanceTimersByTime(9999));
    expect(shown()).toBe(before);
    act(() => void vi.advanceTimersByTime(1));
    expect(shown()).not.toBe(before);
  });

  it('holds a slot for a stored period past what a timer can hold instead of turning without pause', () => {
    const ticker: Feature = { id: 'ticker', slot: { id: 'market', widget: () => <span class="mk">ticker</span> } };
    mount(<ClosedSlots />, undefined, [ticker]);
    act(() => settingsStore.set({ slots: ['market', 'clock'], slotSeconds: 3_000_000 }));
    const first = slot();
    act(() => void vi.advanceTimersByTime(60_000));
    expect(slot()).toBe(first);
  });

  it('gives way to the clock when a slot throws, and shows that slot again once it renders', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    let broken = true;
    const Ticker = () => {
      if (broken) throw new Error('bad quote');
      return <span class="mk">ticker</span>;
    };
    mount(<ClosedSlots />, undefined, [{ id: 'ticker', slot: { id: 'market', widget: Ticker } }]);
    act(() => settingsStore.set({ slots: ['market', 'clock'], slotSeconds: 2 }));
    const market = () => root.querySelector('.slot[data-slot="market"]');
    expect(market()?.querySelector('.num.big')?.textContent).toBe('09:05');
    expect(warn).toHaveBeenCalledWith('[part slot market]', expect.objectContaining({ message: 'bad quote' }));
    broken = false;
    act(() => void vi.advanceTimersByTime(2000));
    expect(slot().dataset.slot).toBe('clock');
    act(() => void vi.advanceTimersByTime(2000));
    expect(market()?.querySelector('.mk')).not.toBeNull();
  });

  it('rests while the page is hidden: no clock tick, no turn, no blink; shown, the clock is right at once', () => {
    let state: DocumentVisibilityState = 'visible';
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
    const visibility = (next: DocumentVisibilityState) => {
      state = next;
      document.dispatchEvent(new Event('visibilitychange'));
    };
    try {
      const ticker: Feature = { id: 'ticker', slot: { id: 'market', widget: () => <span class="mk">ticker</span> } };
      mount(<ClosedSlots />, undefined, [ticker]);
      act(() => settingsStore.set({ slots: ['market', 'clock'], slotSeconds: 2 }));
      const shown = slot().dataset.slot;
      const blinks = vi.spyOn(svg().classList, 'add');
      act(() => void vi.advanceTimersByTime(200)); // the settings' own write
      act(() => visibility('hidden'));
      expect(vi.getTimerCount()).toBe(0);
      act(() => void vi.advanceTimersByTime(120_000));
      expect(slot().dataset.slot).toBe(shown);
      expect(blinks).not.toHaveBeenCalled();

      act(() => settingsStore.set({ slots: ['clock'] }));
      act(() => visibility('visible'));
      expect(slot().querySelector('.num.big')?.textContent).toBe('09:07');
      act(() => void vi.advanceTimersByTime(7000));
      expect(blinks).toHaveBeenCalledWith('blink');
    } finally {
      Reflect.deleteProperty(document, 'visibilityState');
    }
  });

  it('draws nothing again when the host repeats an unchanged media report', () => {
    let renders = 0;
    const ticker: Feature = {
      id: 'ticker',
      slot: {
        id: 'market',
        widget: () => {
          renders++;
          return <span class="mk">ticker</span>;
        },
      },
    };
    mount(<ClosedSlots />, undefined, [ticker]);
    act(() => settingsStore.set({ slots: ['market'] }));
    const report = () => ({ hasSession: false, title: '', playing: false, key: '' }) as never;
    act(() => mediaStore.set({ media: report(), mediaAt: 1 }));
    const before = renders;
    for (let i = 2; i < 6; i++) act(() => mediaStore.set({ media: report(), mediaAt: i }));
    expect(renders).toBe(before);
  });

  it('shows an ending event until its end, never an empty slot, and the clock from that moment on', () => {
    mount(<ClosedSlots />);
    const now = Date.now();
    const event = (id: string, start: number, end: number) => ({ id, title: id, start, end, allDay: false, source: 'Work' });
    act(() => {
      settingsStore.set({ slots: ['calendar'] });
      dataStore.set({ events: [event('Standup', now - 600_000, now + 10_000)] });
    });
    const seen: string[] = [];
    for (let s = 0; s < 40; s++) {
      const el = slot();
      expect(el.textContent, `${s} s`).not.toBe('');
      seen.push(`${s}:${el.dataset.slot}`);
      act(() => void vi.advanceTimersByTime(1000));
    }
    expect(seen.slice(0, 11)).toEqual([...Array.from({ length: 10 }, (_, s) => `${s}:calendar`), '10:clock']);

    // An event stored 12 h and 5 s ahead is offered the moment it comes within 12 hours.
    act(() => dataStore.set({ events: [event('Flight', Date.now() + 43_205_000, Date.now() + 43_300_000)] }));
    act(() => void vi.advanceTimersByTime(5000));
    expect(slot().dataset.slot).toBe('clock');
    act(() => void vi.advanceTimersByTime(1));
    expect(slot().dataset.slot).toBe('calendar');
    expect(slot().querySelector('.mtxt')?.textContent).toBe('Flight');
  });

  it('reads the next event again only when one is near: no event, no wake-ups until one comes within 12 h', () => {
    let renders = 0;
    function Probe() {
      renders++;
      const { next } = useNextEvent();
      return <i>{next?.title ?? '-'}</i>;
    }
    mount(<Probe />);
    const first = renders;
    act(() => void vi.advanceTimersByTime(600_000));
    expect(renders).toBe(first);

    const start = Date.now() + 13 * 3_600_000;
    act(() => dataStore.set({ events: [{ id: 'f', title: 'Flight', start, end: start + 3_600_000, allDay: false, source: 'Work' }] }));
    const stored = renders;
    // It enters the window 1 ms past the hour: its start is then strictly inside.
    act(() => void vi.advanceTimersByTime(3_600_000));
    expect(renders).toBe(stored);
    act(() => void vi.advanceTimersByTime(1));
    expect(renders).toBe(stored + 1);
    expect(root.textContent).toBe('Flight');
    // Near, it counts down: read again every 15 s.
    for (let i = 0; i < 4; i++) act(() => void vi.advanceTimersByTime(15_000));
    expect(renders).toBe(stored + 5);
  });

  it('lets the mascot bob while a song plays', () => {
    mount(<ClosedSlots />);
    expect(svg().classList.contains('nb-playing')).toBe(false);
    act(() => mediaStore.set({ media: { hasSession: true, title: 'x', playing: true } as never }));
    expect(svg().classList.contains('nb-playing')).toBe(true);
  });
});

describe('Mascot and the pointer hub', () => {
  it('subscribes once to the host, follows positions, and a later face looks at the last one at once', () => {
    mount(<Mascot />);
    layOut(svg());
    expect(host.listenerCount('cursor://pos')).toBe(1);
    expect(gazeOf(svg())).toEqual(['', '']);
    host.emit('cursor://pos', { x: 24 + 35, y: 20.8 });
    expect(gazeOf(svg())).toEqual(['translate(2.20px, 0.00px)', 'translate(0.70px, 0.00px)']);

    const second = document.createElement('div');
    const proto = Element.prototype as unknown as { getBoundingClientRect(): DOMRect };
    vi.spyOn(proto, 'getBoundingClientRect').mockReturnValue({ left: 9, top: 4, width: 30, height: 30 } as DOMRect);
    act(() => render(<Mascot className="extra" />, second));
    const other = second.querySelector('svg.nb.extra') as SVGSVGElement;
    expect(gazeOf(other)).toEqual(['translate(2.20px, 0.00px)', 'translate(0.70px, 0.00px)']);
    expect(host.listenerCount('cursor://pos')).toBe(1);
    act(() => render(null, second));

    host.emit('cursor://pos', { x: 24 + 700, y: 20.8 });
    expect(gazeOf(svg())).toEqual(['translate(4.40px, 0.00px)', 'translate(1.40px, 0.00px)']);
  });

  it('stops following and blinking when unmounted', () => {
    mount(<Mascot />);
    const el = svg();
    layOut(el);
    act(() => render(null, root));
    host.emit('cursor://pos', { x: 500, y: 20 });
    vi.advanceTimersByTime(60_000);
    expect(gazeOf(el)).toEqual(['', '']);
    expect(el.classList.contains('blink')).toBe(false);
  });

  it('keeps the other subscribers following when one of them throws', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    mount(<Mascot />);
    layOut(svg());
    const release = subscribeCursor(() => {
      throw new Error('bad listener');
    });
    const seen: CursorPos[] = [];
    const releaseSeen = subscribeCursor((p) => void seen.push(p));
    host.emit('cursor://pos', { x: 24 + 35, y: 20.8 });
    expect(gazeOf(svg())).toEqual(['translate(2.20px, 0.00px)', 'translate(0.70px, 0.00px)']);
    expect(seen).toEqual([{ x: 24 + 35, y: 20.8 }]);
    expect(warn).toHaveBeenCalledWith('[cursor]', expect.any(Error));
    release();
    releaseSeen();
  });

  it('follows the page pointer in the browser preview', () => {
    mount(<Mascot />, {});
    layOut(svg());
    window.dispatchEvent(new MouseEvent('pointermove', { clientX: 24 - 700, clientY: 20.8 }));
    expect(gazeOf(svg())).toEqual(['translate(-4.40px, 0.00px)', 'translate(-1.40px, 0.00px)']);
  });
});

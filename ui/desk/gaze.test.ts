import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { gaze, gazeProperties, startBlinking } from './gaze';

// A 30 × 30 drawing at (100, 4): its anchor is (115, 4 + 0.56 × 30).
const box = { left: 100, top: 4, width: 30, height: 30 };
const ax = 115;
const ay = 4 + 0.56 * 30;

const props = (x: number, y: number) => Object.fromEntries(gazeProperties(gaze(box, x, y)!));

describe('gaze', () => {
  it.each([
    ['35 px right of the anchor', ax + 35, ay, { '--px': '2.20', '--py': '0.00', '--hx': '0.70', '--hy': '0.00' }],
    ['700 px right', ax + 700, ay, { '--px': '4.40', '--py': '0.00', '--hx': '1.40', '--hy': '0.00' }],
    ['on the anchor', ax, ay, { '--px': '0.00', '--py': '0.00', '--hx': '0.00', '--hy': '0.00' }],
    ['far above', ax, ay - 500, { '--px': '0.00', '--py': '-3.40', '--hx': '0.00', '--hy': '-1.10' }],
    ['70 px left', ax - 70, ay, { '--px': '-4.40', '--py': '0.00', '--hx': '-1.40', '--hy': '0.00' }],
  ])('%s', (_, x, y, expected) => {
    expect(props(x, y)).toEqual(expected);
  });

  it('keeps the direction on a diagonal and does nothing before layout', () => {
    const g = gaze(box, ax + 300, ay + 300)!;
    expect(g.px).toBeCloseTo(4.4 / Math.SQRT2);
    expect(g.py).toBeCloseTo(3.4 / Math.SQRT2);
    expect(gaze({ ...box, width: 0 }, 0, 0)).toBeNull();
  });
});

describe('blinking', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('closes the eyes for 140 ms after 2.2 to 6.4 s, sometimes twice, and keeps coming', () => {
    const el = document.createElement('div');
    // Delay draws 0 → 2200 ms; the double-blink draw 0.1 (< 0.18) → a second blink.
    const draws = [0, 0.1, 0.5, 0.5, 0];
    const stop = startBlinking(el, () => draws.shift() ?? 0);
    vi.advanceTimersByTime(2199);
    expect(el.classList.contains('blink')).toBe(false);
    vi.advanceTimersByTime(1);
    expect(el.classList.contains('blink')).toBe(true);
    vi.advanceTimersByTime(140);
    expect(el.classList.contains('blink')).toBe(false);
    vi.advanceTimersByTime(120);
    expect(el.classList.contains('blink')).toBe(true);
    vi.advanceTimersByTime(120);
    expect(el.classList.contains('blink')).toBe(false);
    // The next one was drawn (4.3 s) when the first began; no second blink this time.
    vi.advanceTimersByTime(4300 - 381);
    expect(el.classList.contains('blink')).toBe(false);
    vi.advanceTimersByTime(1);
    expect(el.classList.contains('blink')).toBe(true);
    vi.advanceTimersByTime(400);
    expect(el.classList.contains('blink')).toBe(false);
    stop();
    vi.advanceTimersByTime(60_000);
    expect(el.classList.contains('blink')).toBe(false);
  });
});

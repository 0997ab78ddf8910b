import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { gaze, gazeTransforms, startBlinking } from './gaze';

// A 30 × 30 drawing at (100, 4): its anchor is (115, 4 + 0.56 × 30).
const box = { left: 100, top: 4, width: 30, height: 30 };
const ax = 115;
const ay = 4 + 0.56 * 30;

const shift = (x: number, y: number) => gazeTransforms(gaze(box, x, y)!);

describe('gaze', () => {
  it.each([
    ['35 px right of the anchor', ax + 35, ay, { pupils: 'translate(2.20px, 0.00px)', face: 'translate(0.70px, 0.00px)' }],
    ['700 px right', ax + 700, ay, { pupils: 'translate(4.40px, 0.00px)', face: 'translate(1.40px, 0.00px)' }],
    ['on the anchor', ax, ay, { pupils: 'translate(0.00px, 0.00px)', face: 'translate(0.00px, 0.00px)' }],
    ['far above', ax, ay - 500, { pupils: 'translate(0.00px, -3.40px)', face: 'translate(0.00px, -1.10px)' }],
    ['70 px left', ax - 70, ay, { pupils: 'translate(-4.40px, 0.00px)', face: 'translate(-1.40px, 0.00px)' }],
  ])('%s', (_, x, y, expected) => {
    expect(shift(x, y)).toEqual(expected);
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

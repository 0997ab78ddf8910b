import { describe, expect, it } from 'vitest';
import { blocksMeeting, guessHeight, runHeight, segments } from './rowWindow';

describe('block heights', () => {
  it('guesses a never-measured block as the mean of the measured ones, 0 before any', () => {
    expect(guessHeight([])).toBe(0);
    expect(guessHeight([undefined, 100, undefined, 300])).toBe(200);
  });

  it('counts the gaps inside a run only, guessing what was never measured', () => {
    expect(runHeight([100, 50, undefined], 0, 3, 4, 70)).toBe(100 + 50 + 70 + 2 * 4);
    expect(runHeight([100, 50], 1, 2, 4, 0)).toBe(50);
    expect(runHeight([100], 1, 1, 4, 0)).toBe(0);
  });
});

describe('blocksMeeting', () => {
  // Blocks of 100, 200, 100, 300 px with 10 px between: tops at 0, 110, 320, 430; the last ends at 730.
  const heights = [100, 200, 100, 300];

  it.each<[string, number, number, [number, number]]>([
    ['the top of the list', 0, 50, [0, 1]],
    ['a span across three blocks', 150, 330, [1, 3]],
    ['a span inside one tall block', 450, 700, [3, 4]],
    ['a span in a gap', 105, 108, [1, 2]],
    ['a span above the list', -500, -100, [0, 1]],
    ['a span below the list', 900, 1200, [3, 4]],
    ['a span around everything', -100, 5000, [0, 4]],
  ])('%s', (_name, top, bottom, range) => {
    expect(blocksMeeting(heights, heights.length, 10, top, bottom)).toEqual(range);
  });

  it('takes a never-measured block as tall as the mean', () => {
    // Mean 100: block 1 spans 100..200, block 2 200..300.
    expect(blocksMeeting([100, undefined, undefined, 100], 4, 0, 210, 250)).toEqual([2, 3]);
  });

  it('holds rows of any height: a window far down meets only the blocks there', () => {
    const varied = Array.from({ length: 500 }, (_, b) => 400 + (b % 7) * 90);
    const top = varied.slice(0, 300).reduce((a, h) => a + h, 0);
    const [first, end] = blocksMeeting(varied, varied.length, 0, top - 1, top + 900);
    expect(first).toBe(299);
    expect(end - first).toBeLessThanOrEqual(4);
  });

  it('answers no blocks for an empty list', () => {
    expect(blocksMeeting([], 0, 10, 0, 100)).toEqual([0, 0]);
  });
});

describe('segments', () => {
  it('gathers the blocks left out into runs between the drawn ones', () => {
    const drawn = new Set([0, 4, 5, 9]);
    expect(segments(12, (b) => drawn.has(b))).toEqual([
      { block: 0 },
      { from: 1, to: 4 },
      { block: 4 },
      { block: 5 },
      { from: 6, to: 9 },
      { block: 9 },
      { from: 10, to: 12 },
    ]);
  });

  it('answers one run when nothing is drawn, nothing for no blocks', () => {
    expect(segments(3, () => false)).toEqual([{ from: 0, to: 3 }]);
    expect(segments(0, () => true)).toEqual([]);
  });
});

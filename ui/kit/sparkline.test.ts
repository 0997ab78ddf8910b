import { describe, expect, it } from 'vitest';
import { extent, maxSparkPoints, sparkGeometry, thinSeries } from './sparkline';

const box = { width: 80, height: 24, lineWidth: 1.6 };
// Padding is line width + 1 on every side, so values span y 2.6 (top) to 21.4 (bottom)
// and x 2.6 to width - 2.6.
const top = 2.6;
const bottom = 21.4;

const ys = (points: string) => points.split(' ').map((p) => Number(p.split(',')[1]));
const xs = (points: string) => points.split(' ').map((p) => Number(p.split(',')[0]));

describe('sparkGeometry', () => {
  it.each([
    { name: 'no values', values: [] },
    { name: 'one value', values: [5] },
    { name: 'one value among non-numbers', values: [Number.NaN, 5, Number.POSITIVE_INFINITY] },
  ])('draws nothing with $name', ({ values }) => {
    expect(sparkGeometry({ ...box, values })).toBeNull();
  });

  it.each([
    { values: [0, 10], want: [bottom, top] },
    { values: [10, 0, 5], want: [top, bottom, 12] },
    { values: [-3, -1, -2], want: [bottom, top, 12] },
    // A zero span counts as 1: the line lies flat on the bottom of the band.
    { values: [4, 4, 4], want: [bottom, bottom, bottom] },
  ])('scales $values between the paddings', ({ values, want }) => {
    expect(ys(sparkGeometry({ ...box, values })!.points)).toEqual(want);
  });

  it('spreads the points over the width inside the padding with one decimal', () => {
    const g = sparkGeometry({ ...box, width: 100, values: [1, 2, 3, 4] })!;
    expect(xs(g.points)).toEqual([2.6, 34.2, 65.8, 97.4]);
    expect(g.last).toEqual({ x: 97.4, y: top });
  });

  it('widens the scale to a base outside the values, keeping its line inside', () => {
    const above = sparkGeometry({ ...box, values: [0, 10], base: 20 })!;
    expect(above.baseY).toBe(top);
    expect(ys(above.points)).toEqual([bottom, 12]);
    const below = sparkGeometry({ ...box, values: [0, 10], base: -10 })!;
    expect(below.baseY).toBe(bottom);
    const inside = sparkGeometry({ ...box, values: [0, 10], base: 5 })!;
    expect(inside.baseY).toBe(12);
  });

  it('ignores a missing or unusable base', () => {
    for (const base of [undefined, null, Number.NaN, Number.NEGATIVE_INFINITY]) {
      const g = sparkGeometry({ ...box, values: [0, 10], base })!;
      expect(g.baseY).toBeNull();
      expect(ys(g.points)).toEqual([bottom, top]);
    }
  });

  it('leaves out values that are not finite numbers instead of drawing NaN', () => {
    const g = sparkGeometry({ ...box, values: [0, Number.NaN, 10, Number.POSITIVE_INFINITY, 5] })!;
    expect(g.points).toBe('2.6,21.4 40,2.6 77.4,12');
    expect(g.area).not.toMatch(/NaN|Infinity/);
  });

  it('closes the area along the bottom edge under the line', () => {
    const g = sparkGeometry({ ...box, values: [0, 10] })!;
    expect(g.area).toBe('M2.6,21.4L77.4,2.6L77.4,24L2.6,24Z');
  });

  it('pads by the line width', () => {
    const g = sparkGeometry({ width: 10, height: 20, lineWidth: 3, values: [0, 1] })!;
    expect(ys(g.points)).toEqual([16, 4]);
  });
});

describe('a long series', () => {
  const ramp = (n: number) => Array.from({ length: n }, (_, i) => i);

  it.each([
    { n: 0, max: 5, want: [] },
    { n: 5, max: 5, want: [0, 1, 2, 3, 4] },
    { n: 9, max: 5, want: [0, 2, 4, 6, 8] },
    { n: 10, max: 4, want: [0, 3, 6, 9] },
    { n: 300_000, max: 3, want: [0, 150_000, 299_999] },
  ])('thins $n points to at most $max, evenly, first and last kept', ({ n, max, want }) => {
    expect(thinSeries(ramp(n), max)).toEqual(want);
  });

  it('keeps a day of 15-minute closes whole and cuts a hostile one to the cap', () => {
    const day = ramp(96);
    expect(thinSeries(day)).toBe(day);
    const huge = thinSeries(ramp(1_000_000));
    expect(huge).toHaveLength(maxSparkPoints);
    expect([huge[0], huge.at(-1)]).toEqual([0, 999_999]);
  });

  it.each([
    { values: [], want: null },
    { values: [Number.NaN], want: null },
    { values: [3, Number.NaN, -2, Number.POSITIVE_INFINITY, 7], want: { min: -2, max: 7 } },
    { values: ramp(1_000_000), want: { min: 0, max: 999_999 } },
  ])('finds the range of $values.length values without spreading them', ({ values, want }) => {
    expect(extent(values)).toEqual(want);
  });

  it('draws 300,000 values without overflowing the stack', () => {
    const g = sparkGeometry({ ...box, values: ramp(300_000), base: -5 })!;
    expect(g.last).toEqual({ x: box.width - top, y: top });
    expect(g.baseY).toBe(bottom);
  });
});


import { describe, expect, it } from 'vitest';
import { sparkGeometry } from './sparkline';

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

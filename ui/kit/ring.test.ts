import { describe, expect, it } from 'vitest';
import { ringGeometry } from './ring';

describe('ringGeometry', () => {
  it('places the circle inside the stroke', () => {
    const g = ringGeometry(0.5, 64, 5);
    expect(g.centre).toBe(32);
    expect(g.radius).toBe(29.5);
    expect(g.circumference).toBeCloseTo(2 * Math.PI * 29.5);
  });

  it.each([
    { progress: 0, fraction: 0 },
    { progress: 0.25, fraction: 0.25 },
    { progress: 1, fraction: 1 },
    { progress: 1.4, fraction: 1 },
    { progress: -0.2, fraction: 0 },
    { progress: Number.NaN, fraction: 0 },
    { progress: Number.POSITIVE_INFINITY, fraction: 0 },
  ])('draws $fraction of the circle for progress $progress', ({ progress, fraction }) => {
    const g = ringGeometry(progress, 54, 5);
    expect(g.fraction).toBe(fraction);
    expect(g.offset).toBeCloseTo(g.circumference * (1 - fraction));
  });
});

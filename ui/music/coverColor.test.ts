import { describe, expect, it } from 'vitest';
import { pickColor } from './coverColor';

/** RGBA data from a list of RGB pixels (alpha as given, 255 by default). */
type Rgba = [number, number, number, number?];
const pixels = (...list: Rgba[]): number[] => list.flatMap(([r, g, b, a = 255]) => [r, g, b, a]);
const uniform = (rgb: Rgba, n = 256) => pixels(...Array.from({ length: n }, () => rgb));

describe('pickColor', () => {
  it.each([
    ['pure red beats white', pixels([255, 255, 255], [255, 0, 0]), '#ff0000'],
    // 200,100,50 scores 0.757; 90,0,0 scores 0.871 and wins despite being darker.
    ['saturation outweighs brightness', pixels([200, 100, 50], [90, 0, 0]), '#5a0000'],
    ['a grey cover takes its brightest pixel', pixels([100, 100, 100], [180, 180, 180], [150, 150, 150]), '#b4b4b4'],
    ['equal scores keep the first', pixels([10, 10, 10], [0, 200, 0], [0, 0, 200]), '#00c800'],
    ['a pixel at exactly 70 never counts', pixels([70, 0, 0], [71, 71, 71]), '#474747'],
    ['a dark cover gives its average', uniform([32, 32, 32]), '#202020'],
    ['transparent pixels take part in the average', pixels([60, 0, 0, 255], [0, 0, 0, 0]), '#1e0000'],
    ['the average rounds', pixels([1, 0, 0], [0, 0, 0]), '#010000'],
  ])('%s', (_what, data, colour) => expect(pickColor(data)).toBe(colour));

  it('scores a pixel as saturation × 0.8 + brightness × 0.2', () => {
    // 200,100,50: 0.75 × 0.8 + 200/255 × 0.2 ≈ 0.7569; a pixel scoring just under it loses.
    const a: Rgba = [200, 100, 50];
    const b: Rgba = [255, 77, 0]; // 0.8 + 0.2 = 1.0 beats it
    expect(pickColor(pixels(a, b))).toBe('#ff4d00');
    expect(pickColor(pixels(a, [200, 110, 50]))).toBe('#c86432');
  });
});

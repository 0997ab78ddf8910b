import { describe, expect, it } from 'vitest';
import type { Shape, Size } from '../state/records';
import { pillSize, windowSize, type IslandMode } from './sizes';

// shape, size → thin, closed, peek, open (w × h)
const windowTable: [Shape, Size, string, string, string, string][] = [
  ['notch', 's', '120x6', '300x32', '400x80', '700x392'],
  ['notch', 'm', '138x6', '344x38', '450x86', '820x450'],
  ['notch', 'l', '157x6', '392x44', '500x94', '940x510'],
  ['float', 's', '120x6', '300x42', '400x90', '700x402'],
  ['float', 'm', '138x6', '344x48', '450x96', '820x460'],
  ['float', 'l', '157x6', '392x54', '500x104', '940x520'],
];
const modes: IslandMode[] = ['thin', 'closed', 'peek', 'open'];

describe('windowSize', () => {
  it.each(windowTable)('%s %s', (shape, size, ...expected) => {
    const got = modes.map((m) => {
      const { w, h } = windowSize(shape, size, m);
      return `${w}x${h}`;
    });
    expect(got).toEqual(expected);
  });
});

describe('pillSize', () => {
  it('derives the thin line from the closed width', () => {
    expect((['s', 'm', 'l'] as Size[]).map((s) => pillSize(s, 'thin'))).toEqual([
      { w: 120, h: 6 },
      { w: 138, h: 6 },
      { w: 157, h: 6 },
    ]);
  });
});

import { describe, expect, it } from 'vitest';
import { pctDirection, pctText } from './pct';

describe('Pct text and direction', () => {
  it.each([
    { v: 1.234, text: '+1.23%', dir: 'up' },
    { v: -1.234, text: '\u22121.23%', dir: 'down' },
    { v: -1.5, text: '\u22121.50%', dir: 'down' },
    { v: 0.004, text: '0.00%', dir: null },
    { v: -0.004, text: '0.00%', dir: null },
    // On the threshold itself: no sign, neutral, but the rounding still shows.
    { v: 0.005, text: '0.01%', dir: null },
    { v: -0.005, text: '0.01%', dir: null },
    { v: 0.0051, text: '+0.01%', dir: 'up' },
    { v: 0, text: '0.00%', dir: null },
    { v: -0, text: '0.00%', dir: null },
    { v: 12345.678, text: '+12345.68%', dir: 'up' },
  ])('$v reads $text', ({ v, text, dir }) => {
    expect(pctText(v)).toBe(text);
    expect(pctDirection(v)).toBe(dir);
  });

  it('uses the minus sign, never a hyphen', () => {
    expect(pctText(-2)).not.toContain('-');
    expect(pctText(-2).codePointAt(0)).toBe(0x2212);
  });
});

import { describe, expect, it } from 'vitest';
import { EarliestKept } from './earliest';

describe('EarliestKept', () => {
  it.each([0, 1, 7, 100, 1000])('keeps the same %i as sorting everything would, ties in the order offered', (limit) => {
    // Few distinct starts, so ties cross the limit; a fixed sequence, so a failure repeats.
    let seed = 12345;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2 ** 31);
    const items = Array.from({ length: 600 }, (_, n) => ({ start: next() % 50, n }));
    const kept = new EarliestKept<{ start: number; n: number }>(limit);
    for (const item of items) {
      if (kept.keeps(item.start)) kept.offer(item);
      else kept.pass();
    }
    const expected = [...items].sort((a, b) => a.start - b.start || a.n - b.n).slice(0, limit);
    expect(kept.sorted()).toEqual(expected);
    expect(kept.omitted).toBe(items.length - expected.length);
  });
});

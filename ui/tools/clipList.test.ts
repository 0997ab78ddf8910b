import { describe, expect, it } from 'vitest';
import { clipPreview, orderClips, togglePin } from './clipList';
import type { ClipEntry } from './records';

describe('clipPreview', () => {
  const smile = '\u{1F642}';
  it.each([
    ['a short text stays whole', 'abc', 'abc'],
    ['exactly 160 units stay whole', 'x'.repeat(160), 'x'.repeat(160)],
    ['a long text is cut at 160 units', 'y'.repeat(300), 'y'.repeat(160)],
    // An emoji whose halves sit at units 160 and 161 is left out whole.
    ['a pair across the cut is left out', 'z'.repeat(159) + smile + 'tail', 'z'.repeat(159)],
    // An emoji ending exactly at unit 160 stays.
    ['a pair ending at the cut stays', 'z'.repeat(158) + smile + 'tail', 'z'.repeat(158) + smile],
    ['only emoji', smile.repeat(100), smile.repeat(80)],
  ])('%s', (_, text, shown) => {
    expect(clipPreview(text)).toBe(shown);
  });
});

describe('orderClips', () => {
  it('puts pinned entries first and keeps the stored order within each group', () => {
    const clips: ClipEntry[] = [
      { text: 'new', at: 9 },
      { text: 'p1', at: 8, pinned: true },
      { text: 'old', at: 7, pinned: false },
      { text: 'p2', at: 6, pinned: true },
      { text: 'oldest', at: 5 },
    ];
    expect(orderClips(clips).map((c) => c.text)).toEqual(['p1', 'p2', 'new', 'old', 'oldest']);
    expect(clips[0]?.text).toBe('new');
  });

  it('toggles the pin of exactly the entry it was given', () => {
    const clips: ClipEntry[] = [
      { text: 'a', at: 2 },
      { text: 'b', at: 1, pinned: true },
    ];
    const once = togglePin(clips, clips[0]!);
    expect(once).toEqual([
      { text: 'a', at: 2, pinned: true },
      { text: 'b', at: 1, pinned: true },
    ]);
    expect(togglePin(once, once[1]!)[1]?.pinned).toBe(false);
  });
});

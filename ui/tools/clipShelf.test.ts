import { describe, expect, it } from 'vitest';
import type { ClipEntry, ShelfItem } from './records';
import { addClipEntry, dropOnShelf, shelfName } from './clipShelf';

describe('addClipEntry', () => {
  it('puts the new text first, then pinned entries, then older unpinned ones, dropping the same text', () => {
    const clips: ClipEntry[] = [
      { text: 'b', at: 5 },
      { text: 'p1', at: 4, pinned: true },
      { text: 'a', at: 3 },
      { text: 'p2', at: 2, pinned: true },
    ];
    expect(addClipEntry(clips, 'a', 9)).toEqual([
      { text: 'a', at: 9 },
      { text: 'p1', at: 4, pinned: true },
      { text: 'p2', at: 2, pinned: true },
      { text: 'b', at: 5 },
    ]);
    // Copying a pinned text again replaces the pinned entry too.
    expect(addClipEntry(clips, 'p1', 9).map((c) => c.text)).toEqual(['p1', 'p2', 'b', 'a']);
  });

  it('keeps 29 older unpinned entries and every pinned one', () => {
    const old: ClipEntry[] = Array.from({ length: 40 }, (_, i) => ({ text: `t${i}`, at: 100 - i, pinned: i >= 35 }));
    const out = addClipEntry(old, 'new', 200);
    expect(out).toHaveLength(1 + 5 + 29);
    expect(out.filter((c) => c.pinned)).toHaveLength(5);
    expect(out[out.length - 1]?.text).toBe('t28');
  });
});

describe('hand-edited lists', () => {
  it('skips malformed elements and reads anything but a list as empty', () => {
    const clips = [null, { text: 'ok', at: 1 }, { text: 5, at: 2 }, 'loose', { text: 'no time' }] as never;
    expect(addClipEntry(clips, 'new', 9)).toEqual([
      { text: 'new', at: 9 },
      { text: 'ok', at: 1 },
    ]);
    expect(addClipEntry({} as never, 'new', 9)).toEqual([{ text: 'new', at: 9 }]);
    const shelf = [{ path: '/a', name: 'a', addedAt: 1 }, { path: '/b' }, 3] as never;
    expect(dropOnShelf(shelf, ['/c'], 9).map((i) => i.path)).toEqual(['/c', '/a']);
    expect(dropOnShelf('oops' as never, ['/c'], 9)).toHaveLength(1);
  });
});

describe('shelf drops', () => {
  it.each([
    ['/home/u/a.txt', 'a.txt'],
    ['C:\\Users\\u\\b.pdf', 'b.pdf'],
    ['/home/u/dir/', '/home/u/dir/'],
    ['plain', 'plain'],
  ])('names %s as %s', (path, name) => {
    expect(shelfName(path)).toBe(name);
  });

  it('puts dropped paths first in drop order, moves re-dropped ones up and keeps 60', () => {
    const old: ShelfItem[] = Array.from({ length: 60 }, (_, i) => ({ path: `/o/${i}`, name: `${i}`, addedAt: i }));
    const out = dropOnShelf(old, ['/n/x', '/o/5', '/n/y'], 99);
    expect(out.slice(0, 3)).toEqual([
      { path: '/n/x', name: 'x', addedAt: 99 },
      { path: '/o/5', name: '5', addedAt: 99 },
      { path: '/n/y', name: 'y', addedAt: 99 },
    ]);
    expect(out).toHaveLength(60);
    expect(out.filter((i) => i.path === '/o/5')).toHaveLength(1);
    expect(out[59]?.path).toBe('/o/57');
  });
});

// Cached answers and portraits stay under their share of the storage, the
// oldest going first, and never touch the user's own records.
import { describe, expect, it } from 'vitest';
import { memoryStorage } from '../app/testSupport';
import { cacheIndexKey, dropCaches, storeCached } from './caches';

const sports = (k: string) => `nimbara.sports.v2:${k}`;
const thumb = (k: string) => `nimbara.thumb.v2:https://img.test/${k}.jpg`;
const cost = (key: string, text: string) => key.length * 2 + text.length + 24;

function setup(initial: Record<string, string> = {}) {
  const mem = memoryStorage({ 'nimbara.data.v1': '{"notes":"mine"}', ...initial });
  const cachedKeys = () => [...mem.data.keys()].filter((k) => k.startsWith('nimbara.sports') || k.startsWith('nimbara.thumb')).sort();
  return { mem, cachedKeys };
}

describe('storeCached', () => {
  it('drops the oldest entries, of either kind, until the new one fits', () => {
    const { mem, cachedKeys } = setup();
    const text = 'x'.repeat(100);
    const budget = cost(sports('a'), text) * 2 + cost(thumb('b'), text);
    storeCached(sports('a'), text, { storage: mem.get, now: 1, budget });
    storeCached(thumb('b'), text, { storage: mem.get, now: 2, budget });
    storeCached(sports('c'), text, { storage: mem.get, now: 3, budget });
    expect(cachedKeys()).toEqual([sports('a'), sports('c'), thumb('b')]);
    // Rewriting a key makes it the newest.
    storeCached(sports('a'), text, { storage: mem.get, now: 4, budget });
    storeCached(sports('d'), text, { storage: mem.get, now: 5, budget });
    expect(cachedKeys()).toEqual([sports('a'), sports('c'), sports('d')]);
    storeCached(sports('e'), 'x'.repeat(250), { storage: mem.get, now: 6, budget });
    expect(cachedKeys()).toEqual([sports('d'), sports('e')]);
    expect(mem.data.get('nimbara.data.v1')).toBe('{"notes":"mine"}');
  });

  it('counts entries an older build left, unindexed, as the oldest', () => {
    const old = 'y'.repeat(500);
    const { mem, cachedKeys } = setup({ [thumb('old')]: old, [sports('old')]: old });
    const budget = cost(thumb('old'), old) + cost(sports('new'), 'z') + 10;
    expect(storeCached(sports('new'), 'z', { storage: mem.get, now: 9, budget })).toBe(true);
    expect(cachedKeys()).toEqual([sports('new'), thumb('old')]);
  });

  it('stores nothing larger than the whole share, and drops nothing for it', () => {
    const { mem, cachedKeys } = setup({ [sports('a')]: 'a' });
    expect(storeCached(sports('big'), 'x'.repeat(1000), { storage: mem.get, budget: 500 })).toBe(false);
    expect(cachedKeys()).toEqual([sports('a')]);
  });

  it.each([
    ['not JSON', '{'],
    ['a list', '[1]'],
    ['entries of another shape', JSON.stringify({ [sports('a')]: 'x', ['__proto__']: [1, 2] })],
  ])('reads a damaged index (%s) as unknown entries', (_name, index) => {
    const { mem, cachedKeys } = setup({ [cacheIndexKey]: index, [sports('a')]: 'a' });
    expect(storeCached(sports('b'), 'b', { storage: mem.get, now: 3 })).toBe(true);
    expect(cachedKeys()).toEqual([sports('a'), sports('b')]);
    expect(Object.keys(JSON.parse(mem.data.get(cacheIndexKey)!) as object).sort()).toEqual([sports('a'), sports('b')]);
  });

  it('answers false when storage refuses the write', () => {
    const mem = memoryStorage({}, { failWrites: true });
    expect(storeCached(sports('a'), 'a', { storage: mem.get })).toBe(false);
    expect(storeCached(sports('a'), 'a', { storage: () => null })).toBe(false);
  });
});

describe('dropCaches', () => {
  it('removes every cached entry and the index, and nothing else', () => {
    const { mem, cachedKeys } = setup({ [sports('a')]: 'a', [thumb('b')]: 'b', [cacheIndexKey]: '{}' });
    expect(dropCaches(mem.get)).toBe(true);
    expect(cachedKeys()).toEqual([]);
    expect([...mem.data.keys()]).toEqual(['nimbara.data.v1']);
    expect(dropCaches(mem.get)).toBe(false);
  });
});

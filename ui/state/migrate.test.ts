import { describe, expect, it } from 'vitest';
import { migrateStorageKeys } from './migrate';
import { brokenStorage, memoryStorage } from '../app/testSupport';

describe('migrateStorageKeys', () => {
  it.each<{ name: string; before: Record<string, string>; after: Record<string, string> }>([
    {
      name: 'copies a record stored only under the old name',
      before: { 'zedezuviv.settings.v1': '{"lang":"id"}' },
      after: { 'zedezuviv.settings.v1': '{"lang":"id"}', 'nimbara.settings.v1': '{"lang":"id"}' },
    },
    {
      name: 'never overwrites an existing new key',
      before: { 'zedezuviv.data.v1': '{"notes":"old"}', 'nimbara.data.v1': '{"notes":"new"}' },
      after: { 'zedezuviv.data.v1': '{"notes":"old"}', 'nimbara.data.v1': '{"notes":"new"}' },
    },
    {
      name: 'keeps an empty old value as an empty new value',
      before: { 'zedezuviv.x': '' },
      after: { 'zedezuviv.x': '', 'nimbara.x': '' },
    },
    {
      name: 'leaves keys of other prefixes alone',
      before: { zedezuviv: '1', 'other.zedezuviv.a': '2' },
      after: { zedezuviv: '1', 'other.zedezuviv.a': '2' },
    },
  ])('$name', ({ before, after }) => {
    const mem = memoryStorage(before);
    migrateStorageKeys(mem.get);
    expect(Object.fromEntries(mem.data)).toEqual(after);
  });

  it('changes nothing on a second start', () => {
    const mem = memoryStorage({ 'zedezuviv.settings.v1': '{}' });
    migrateStorageKeys(mem.get);
    const writes = mem.writes.length;
    migrateStorageKeys(mem.get);
    expect(mem.writes.length).toBe(writes);
  });

  it('migrates every key even though writing adds keys while it runs', () => {
    const old = Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`zedezuviv.k${i}`, `v${i}`]));
    const mem = memoryStorage(old);
    migrateStorageKeys(mem.get);
    for (let i = 0; i < 12; i++) expect(mem.data.get(`nimbara.k${i}`)).toBe(`v${i}`);
  });

  it('ends silently when storage cannot be used', () => {
    expect(() => migrateStorageKeys(() => brokenStorage())).not.toThrow();
    const full = memoryStorage({ 'zedezuviv.a': '1' }, { failWrites: true });
    expect(() => migrateStorageKeys(full.get)).not.toThrow();
    expect(() => migrateStorageKeys(() => null)).not.toThrow();
  });
});

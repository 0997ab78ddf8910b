// Records as an earlier build of the page wrote them. The fixture holds the
// exact strings the stores put into local storage, every field away from its
// default; a change that fails here changes what users already have stored.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startPage } from '../app/start';
import { uiLanguage } from '../i18n/language';
import { memoryStorage } from '../app/testSupport';
import { dataKey, dataStore, settingsStore } from './stores';

const stored: Record<string, string> = JSON.parse(readFileSync(join(__dirname, 'fixtures', 'stored-v1.json'), 'utf8'));
const settingsKey = 'nimbara.settings.v1';
const settingsRecord = JSON.parse(stored[settingsKey] ?? 'null');
const dataRecord = JSON.parse(stored[dataKey] ?? 'null');

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('a stored record of an earlier build', () => {
  it('holds both records under their keys', () => {
    expect(Object.keys(stored).sort()).toEqual([dataKey, settingsKey].sort());
    expect(settingsRecord).toMatchObject({ lang: 'id', theme: 'kawung' });
    expect(dataRecord).toMatchObject({ notes: 'Catatan\nbaris kedua' });
  });

  it.each([
    ['under the current names', 'nimbara.'],
    ['under the old names, carried over at start', 'zedezuviv.'],
  ])('loads every value %s', (_name, prefix) => {
    const renamed = Object.fromEntries(Object.entries(stored).map(([k, v]) => [prefix + k.slice('nimbara.'.length), v]));
    const memory = memoryStorage(renamed);
    startPage(null, { storage: memory.get, scope: {} });
    expect(uiLanguage()).toBe('id');
    expect(settingsStore.get()).toMatchObject(settingsRecord);
    expect(dataStore.get()).toMatchObject(dataRecord);
  });

  it('writes every stored value back unchanged beside an edit', () => {
    const memory = memoryStorage({ ...stored });
    startPage(null, { storage: memory.get, scope: {} });
    settingsStore.set({ slotSeconds: 12 });
    dataStore.set((d) => ({ notes: `${d.notes}!` }));
    vi.advanceTimersByTime(1000);
    expect(JSON.parse(memory.data.get(settingsKey) ?? '')).toMatchObject({ ...settingsRecord, slotSeconds: 12 });
    expect(JSON.parse(memory.data.get(dataKey) ?? '')).toMatchObject({ ...dataRecord, notes: 'Catatan\nbaris kedua!' });
  });
});

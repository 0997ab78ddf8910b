// A full storage on the page's two records: the change stays in memory, the
// user is told once per record until a write lands again, and a later failure
// is told again.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage, memoryStorage } from '../app/testSupport';
import { dataStore, settingsStore, uiStore } from './stores';

const title = 'Storage is full: the latest changes were not saved.';
let full: boolean;
let mem: ReturnType<typeof memoryStorage>;
let warn: { mock: { calls: unknown[][] } };

beforeEach(() => {
  vi.useFakeTimers();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  full = true;
  mem = memoryStorage();
  const setItem = mem.storage.setItem;
  vi.spyOn(mem.storage, 'setItem').mockImplementation((k, v) => {
    if (full) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    setItem(k, v);
  });
  freshPage('en', mem.get);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const saveAlerts = () => uiStore.get().alerts.filter((a) => a.title === title);
const notes = (text: string) => {
  dataStore.set({ notes: text });
  vi.advanceTimersByTime(150);
};
const stored = () => JSON.parse(mem.data.get('nimbara.data.v1') ?? '{}') as { notes?: string };

describe('a write the storage refuses', () => {
  it('keeps the change, tells once per record, and tells again after a write has landed', () => {
    notes('a');
    expect(dataStore.get().notes).toBe('a');
    expect(saveAlerts()).toMatchObject([{ key: 'save-nimbara.data.v1', tone: 'warn' }]);
    const first = saveAlerts()[0]?.id;
    expect(warn.mock.calls.map((c) => [c[0], (c[1] as DOMException).name])).toEqual([
      ['[save nimbara.data.v1]', 'QuotaExceededError'],
    ]);

    notes('ab');
    expect(saveAlerts().map((a) => a.id)).toEqual([first]);
    // Once the alert has gone by itself, further failures of the same record stay quiet.
    vi.advanceTimersByTime(10_000);
    notes('abc');
    expect(saveAlerts()).toEqual([]);
    expect(warn.mock.calls).toHaveLength(1);

    // The other record has its own.
    settingsStore.set({ theme: 'paper' });
    vi.advanceTimersByTime(150);
    expect(saveAlerts().map((a) => a.key)).toEqual(['save-nimbara.settings.v1']);

    full = false;
    notes('abcd');
    expect(stored().notes).toBe('abcd');
    full = true;
    notes('abcde');
    expect(saveAlerts().map((a) => a.key)).toEqual(['save-nimbara.data.v1', 'save-nimbara.settings.v1']);
    expect(stored().notes).toBe('abcd');
  });

  it('takes the alert away when a write lands while it still shows', () => {
    notes('a');
    expect(saveAlerts()).toHaveLength(1);
    full = false;
    notes('ab');
    expect(saveAlerts()).toEqual([]);
  });
});

// A full storage on the page's two records: the change stays in memory, the
// user is told once per record until a write lands again, and a later failure
// is told again. The alert waits until it has been seen.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../app/App';
import { freshPage, loadViews, memoryStorage, offlineFetch } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import { createMockBridge } from '../host/mockBridge';
import { pushAlert } from './alerts';
import { dataStore, settingsStore, uiStore } from './stores';

const title = 'Storage is full: the latest changes were not saved.';
const otherTitle = 'Saving failed: the latest changes were not saved.';
let full: boolean;
/** What setItem throws while `full`. */
let refusal: () => Error;
let mem: ReturnType<typeof memoryStorage>;
let warn: { mock: { calls: unknown[][] } };

beforeEach(() => {
  vi.useFakeTimers();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  full = true;
  refusal = () => new DOMException('The quota has been exceeded.', 'QuotaExceededError');
  mem = memoryStorage();
  const setItem = mem.storage.setItem;
  vi.spyOn(mem.storage, 'setItem').mockImplementation((k, v) => {
    if (full) throw refusal();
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
    // It waits to be seen, and passing alerts do not push it out of the queue.
    vi.advanceTimersByTime(60_000);
    for (let i = 0; i < 6; i++) pushAlert({ icon: 'bell', title: `passing ${i}`, tone: 'info' });
    expect(saveAlerts().map((a) => a.id)).toEqual([first]);
    // Once the user closed it, further failures of the same record stay quiet.
    act(() => uiStore.set((s) => ({ alerts: s.alerts.filter((a) => a.id !== first) })));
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

describe('a write refused for another reason than the quota', () => {
  it('says that saving failed, not that storage is full', () => {
    refusal = () => new DOMException('The operation is insecure.', 'SecurityError');
    notes('a');
    expect(uiStore.get().alerts.map((a) => a.title)).toEqual([otherTitle]);
  });
});

describe('a write refused for the quota while caches fill the storage', () => {
  it('drops the cached entries, writes again, and says nothing', () => {
    const cached = ['nimbara.sports.v2:f1:races', 'nimbara.thumb.v2:https://img.test/a.jpg'];
    for (const k of cached) mem.data.set(k, 'x'.repeat(1000));
    mem.data.set('nimbara.other', 'kept');
    // The storage takes the write once the caches have gone.
    vi.spyOn(mem.storage, 'removeItem').mockImplementation((k) => {
      mem.data.delete(k);
      if (!cached.some((c) => mem.data.has(c))) full = false;
    });
    notes('a');
    expect(stored().notes).toBe('a');
    expect([...mem.data.keys()].filter((k) => cached.includes(k))).toEqual([]);
    expect(mem.data.get('nimbara.other')).toBe('kept');
    expect(uiStore.get().alerts).toEqual([]);
  });

  it('tells the user when the second try is refused too', () => {
    mem.data.set('nimbara.sports.v2:f1:races', 'x');
    notes('a');
    expect(saveAlerts()).toHaveLength(1);
    expect(mem.data.has('nimbara.sports.v2:f1:races')).toBe(false);
  });
});

describe('a refused write while the panel is open', () => {
  it('peeks once the panel closes, however long it was open', async () => {
    await loadViews();
    offlineFetch();
    const root = document.createElement('div');
    document.body.append(root);
    freshPage('en', mem.get, { __NIMBARA__: createMockBridge('linux') });
    // The host's word that the empty storage holds nothing unread.
    await act(async () => {});
    act(() => render(<App />, root));
    act(() => uiStore.set({ mode: 'open', view: 'tools', toolsTab: 'notes' }));
    act(() => notes('a long note'));
    act(() => void vi.advanceTimersByTime(10 * 60_000));
    const pill = () => root.querySelector<HTMLElement>('.pill')!;
    expect(pill().dataset.mode).toBe('open');
    act(() => uiStore.set({ mode: 'closed' }));
    expect(pill().dataset.mode).toBe('peek');
    expect(root.querySelector('.peek-title')?.textContent).toBe(title);
    act(() => render(null, root));
    root.remove();
    connectBridge({});
  });
});

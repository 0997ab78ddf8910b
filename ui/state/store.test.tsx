import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createStore, deepMerge, flushPendingWrites, flushWhenLeaving, useStore } from './store';
import { memoryStorage } from '../app/testSupport';

const defaults = {
  size: 'm',
  prayer: { method: 'kemenag', hanafi: false, preMinutes: 10 },
  watch: ['a', 'b', 'c', 'd'],
  city: { name: 'Jakarta', lat: -6.2, lon: 106.8 },
  slotSeconds: 6,
};

describe('deepMerge', () => {
  it.each([
    ['a missing field keeps its default', {}, { size: 'm' }],
    [
      'a partial nested record merges key by key',
      { prayer: { method: 'mwl' } },
      { prayer: { method: 'mwl', hanafi: false, preMinutes: 10 } },
    ],
    ['a stored list replaces the default whole', { watch: ['x', 'y', 'z'] }, { watch: ['x', 'y', 'z'] }],
    ['a stored null keeps the default', { city: null }, { city: defaults.city }],
    ['a field the defaults lack is kept', { futureField: 1 }, { futureField: 1, size: 'm' }],
    ['a value of another kind replaces the default', { slotSeconds: '8' }, { slotSeconds: '8' }],
  ])('%s', (_, stored, expected) => {
    expect(deepMerge(defaults, stored)).toMatchObject(expected);
  });

  it('takes a record named whole as it was stored, so no field of it comes from the defaults', () => {
    expect(deepMerge(defaults, { city: { name: null, lat: -7.26 } }, ['city'])).toMatchObject({ city: { name: null, lat: -7.26 } });
    expect(deepMerge(defaults, { city: null }, ['city'])).toMatchObject({ city: defaults.city });
  });

  it('does not change either input', () => {
    const a = structuredClone(defaults);
    deepMerge(a, { prayer: { hanafi: true } });
    expect(a).toEqual(defaults);
  });

  it('keeps a stored "__proto__" key as plain data', () => {
    const merged = deepMerge({}, JSON.parse('{"__proto__":{"polluted":true}}')) as Record<string, unknown>;
    expect(Object.getPrototypeOf(merged)).toBe(Object.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('createStore loading', () => {
  it.each([
    ['nothing stored', undefined],
    ['an empty text', ''],
    ['text that is not JSON', '{"size":'],
    ['a number', '42'],
    ['a text', '"hello"'],
    ['a list', '[1,2]'],
    ['null', 'null'],
  ])('starts from the defaults with %s', (_, text) => {
    const mem = memoryStorage(text === undefined ? {} : { k: text });
    expect(createStore(defaults, 'k', undefined, { storage: mem.get }).get()).toEqual(defaults);
  });

  it('keeps an unreadable record aside under a key of its own before anything writes over it', () => {
    vi.useFakeTimers();
    const told: unknown[] = [];
    const open = (text: string, mem = memoryStorage()) => {
      mem.data.set('k', text);
      const store = createStore(defaults, 'k', undefined, { storage: mem.get, unreadable: (aside) => void told.push(aside) });
      return { store, mem };
    };
    const { store, mem } = open('{"size":"s",}');
    expect(store.get()).toEqual(defaults);
    store.set({ size: 'l' });
    vi.advanceTimersByTime(150);
    expect(mem.data.get('k.unreadable.1')).toBe('{"size":"s",}');
    // Found again before a change (already aside, not told again), then another bad text beside it.
    open('', mem);
    open('{"size":"s",}', mem);
    open('[1,2]', mem);
    expect(mem.data.get('k.unreadable.2')).toBe('[1,2]');
    expect(told).toEqual([
      { key: 'k.unreadable.1', before: false },
      { key: 'k.unreadable.1', before: true },
      { key: 'k.unreadable.2', before: false },
    ]);
    vi.useRealTimers();
  });

  it('merges a stored record over the defaults and repairs it', () => {
    const mem = memoryStorage({ k: JSON.stringify({ size: 'xl', prayer: { hanafi: true } }) });
    const store = createStore(defaults, 'k', undefined, {
      storage: mem.get,
      repair: (r) => (r.size === 'xl' ? { ...r, size: 'm' } : r),
    });
    expect(store.get().size).toBe('m');
    expect(store.get().prayer).toEqual({ method: 'kemenag', hanafi: true, preMinutes: 10 });
  });

  it('uses the defaults object itself without a key', () => {
    expect(createStore(defaults).get()).toBe(defaults);
  });
});

describe('createStore changes', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('makes a new shallow-merged record and shares unchanged values', () => {
    const store = createStore(defaults);
    const before = store.get();
    store.set({ prayer: { method: 'isna', hanafi: true, preMinutes: 5 } });
    const after = store.get();
    expect(after).not.toBe(before);
    expect(after.city).toBe(before.city);
    expect(after.prayer).toEqual({ method: 'isna', hanafi: true, preMinutes: 5 });
    // A nested record in a patch replaces the old one whole.
    store.set({ prayer: { method: 'mwl' } as typeof defaults.prayer });
    expect(store.get().prayer).toEqual({ method: 'mwl' });
  });

  it('gives function patches the record current when set runs', () => {
    const store = createStore({ n: 0 });
    const bump = () => store.set((s) => ({ n: s.n + 1 }));
    bump();
    bump();
    expect(store.get().n).toBe(2);
  });

  it('calls subscribers synchronously in subscription order until they leave', () => {
    const store = createStore({ n: 0 });
    const order: string[] = [];
    const offA = store.sub(() => order.push('a'));
    store.sub(() => order.push('b'));
    store.set({ n: 1 });
    expect(order).toEqual(['a', 'b']);
    offA();
    store.set({ n: 2 });
    expect(order).toEqual(['a', 'b', 'b']);
  });

  it('writes once, 150 ms after the last of ten changes 50 ms apart', () => {
    const mem = memoryStorage();
    const store = createStore({ n: 0 }, 'k', undefined, { storage: mem.get });
    for (let i = 1; i <= 10; i++) {
      store.set({ n: i });
      vi.advanceTimersByTime(50);
    }
    expect(mem.writes).toEqual([]);
    vi.advanceTimersByTime(99);
    expect(mem.writes).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(mem.writes).toEqual([['k', '{"n":10}']]);
  });

  it('writes about once a second while changes keep coming every 50 ms', () => {
    const mem = memoryStorage();
    const store = createStore({ n: 0 }, 'k', undefined, { storage: mem.get });
    for (let i = 1; i <= 60; i++) {
      store.set({ n: i });
      vi.advanceTimersByTime(50);
    }
    expect(mem.writes.map(([, text]) => JSON.parse(text).n)).toEqual([20, 40, 60]);
  });

  it('writes only the listed keys when given a list', () => {
    const mem = memoryStorage();
    const store = createStore({ a: 1, b: 2 }, 'k', ['a'], { storage: mem.get });
    store.set({ b: 3 });
    vi.advanceTimersByTime(150);
    expect(mem.data.get('k')).toBe('{"a":1}');
  });

  it('keeps a field unknown to the defaults through loading, changes and the next write', () => {
    const mem = memoryStorage({ k: '{"n":1,"later":{"x":true}}' });
    const store = createStore({ n: 0 }, 'k', undefined, { storage: mem.get });
    store.set({ n: 2 });
    vi.advanceTimersByTime(150);
    expect(JSON.parse(mem.data.get('k') ?? '')).toEqual({ n: 2, later: { x: true } });
  });

  it('ignores a failing write and tries again with the next change', () => {
    let failing = true;
    const mem = memoryStorage();
    const flaky = () => ({
      ...mem.storage,
      setItem: (k: string, v: string) => {
        if (failing) throw new DOMException('full', 'QuotaExceededError');
        mem.storage.setItem(k, v);
      },
    });
    const store = createStore({ n: 0 }, 'k', undefined, { storage: flaky });
    store.set({ n: 1 });
    expect(() => vi.advanceTimersByTime(150)).not.toThrow();
    expect(store.get().n).toBe(1);
    failing = false;
    store.set({ n: 2 });
    vi.advanceTimersByTime(150);
    expect(mem.data.get('k')).toBe('{"n":2}');
  });
});

describe('createStore under faults', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it('runs the other subscribers and still writes when one subscriber throws', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const mem = memoryStorage();
    const store = createStore({ n: 0 }, 'k', undefined, { storage: mem.get });
    const seen: number[] = [];
    store.sub(() => {
      throw new Error('bad reader');
    });
    store.sub(() => void seen.push(store.get().n));
    expect(() => store.set({ n: 1 })).not.toThrow();
    vi.advanceTimersByTime(150);
    expect(seen).toEqual([1]);
    expect(mem.data.get('k')).toBe('{"n":1}');
    expect(warn).toHaveBeenCalledWith('[store subscriber]', expect.any(Error));
  });

  it('tells of a refused write and of the next one that lands', () => {
    let failing = true;
    const mem = memoryStorage();
    vi.spyOn(mem.storage, 'setItem').mockImplementation((k, v) => {
      if (failing) throw new DOMException('full', 'QuotaExceededError');
      mem.data.set(k, v);
    });
    const told: string[] = [];
    const store = createStore({ n: 0 }, 'k', undefined, {
      storage: mem.get,
      writeFailed: (err) => void told.push((err as DOMException).name),
      written: () => void told.push('written'),
    });
    store.set({ n: 1 });
    vi.advanceTimersByTime(150);
    failing = false;
    store.set({ n: 2 });
    vi.advanceTimersByTime(150);
    expect(told).toEqual(['QuotaExceededError', 'written']);
  });

  it('writes a pending change at once when flushed, when the page is hidden and when it goes', () => {
    let visibility: DocumentVisibilityState = 'visible';
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => visibility });
    const release = flushWhenLeaving(window);
    const mem = memoryStorage();
    const store = createStore({ n: 0 }, 'k', undefined, { storage: mem.get });
    const other = createStore({ m: 0 }, 'other', undefined, { storage: mem.get });
    try {
      store.set({ n: 1 });
      other.set({ m: 1 });
      flushPendingWrites();
      expect(mem.writes).toEqual([
        ['k', '{"n":1}'],
        ['other', '{"m":1}'],
      ]);
      // Nothing pending: neither a flush nor the timer writes again.
      flushPendingWrites();
      vi.advanceTimersByTime(150);
      expect(mem.writes).toHaveLength(2);

      store.set({ n: 2 });
      document.dispatchEvent(new Event('visibilitychange'));
      expect(mem.writes).toHaveLength(2);
      visibility = 'hidden';
      document.dispatchEvent(new Event('visibilitychange'));
      expect(mem.writes.at(-1)).toEqual(['k', '{"n":2}']);

      store.set({ n: 3 });
      window.dispatchEvent(new Event('pagehide'));
      expect(mem.writes.at(-1)).toEqual(['k', '{"n":3}']);
    } finally {
      release();
      Reflect.deleteProperty(document, 'visibilityState');
    }
  });
});

describe('useStore', () => {
  it('renders again only when the selected value changes by identity', () => {
    const store = createStore({ a: 1, b: 1 });
    let renders = 0;
    function View() {
      renders++;
      return <span>{useStore(store, (s) => s.a)}</span>;
    }
    const root = document.createElement('div');
    act(() => render(<View />, root));
    expect(root.textContent).toBe('1');
    act(() => store.set({ b: 2 }));
    expect(renders).toBe(1);
    act(() => store.set({ a: 5 }));
    expect(root.textContent).toBe('5');
    expect(renders).toBe(2);
    act(() => render(null, root));
    // Unmounted views no longer listen.
    act(() => store.set({ a: 6 }));
    expect(renders).toBe(2);
  });
});

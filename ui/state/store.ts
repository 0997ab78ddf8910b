// Observable records: every change makes a new top-level record, notifies the
// subscribers at once and, for persisted records, is written 150 ms after the
// last change.
import { useEffect, useReducer, useRef } from 'preact/hooks';
import { defaultStorage } from './migrate';

export type Patch<T> = Partial<T> | ((current: T) => Partial<T>);

export interface Store<T extends object> {
  get(): T;
  set(patch: Patch<T>): void;
  sub(callback: () => void): () => void;
}

export const writeDelayMs = 150;

export interface StoreOptions<T> {
  /** Where the storage comes from; tests hand in their own. */
  storage?: () => Storage | null;
  /** Turns a freshly loaded record into a usable one (only applied to loaded data). */
  repair?: (loaded: T) => T;
}

export function createStore<T extends object>(
  defaults: T,
  key?: string,
  persistKeys?: readonly (keyof T)[],
  options: StoreOptions<T> = {},
): Store<T> {
  const storage = options.storage ?? defaultStorage;
  let state = key ? load(defaults, key, storage, options.repair) : defaults;
  const subscribers: (() => void)[] = [];
  let pending: ReturnType<typeof setTimeout> | undefined;

  const write = () => {
    pending = undefined;
    if (!key) return;
    try {
      const record = persistKeys ? pick(state, persistKeys) : state;
      storage()?.setItem(key, JSON.stringify(record));
    } catch {
      // Quota or storage gone: the record in memory stays and the next change retries.
    }
  };

  return {
    get: () => state,
    set(patch) {
      const delta = typeof patch === 'function' ? patch(state) : patch;
      state = { ...state, ...delta };
      // Copy so a subscriber that unsubscribes during the loop doesn't skip its neighbour.
      for (const cb of subscribers.slice()) cb();
      if (key) {
        if (pending !== undefined) clearTimeout(pending);
        pending = setTimeout(write, writeDelayMs);
      }
    },
    sub(callback) {
      subscribers.push(callback);
      return () => {
        const i = subscribers.indexOf(callback);
        if (i >= 0) subscribers.splice(i, 1);
      };
    },
  };
}

function load<T extends object>(
  defaults: T,
  key: string,
  storage: () => Storage | null,
  repair: ((loaded: T) => T) | undefined,
): T {
  let parsed: unknown;
  try {
    const text = storage()?.getItem(key);
    if (!text) return defaults;
    parsed = JSON.parse(text);
  } catch {
    return defaults;
  }
  // A stored number, text or list would otherwise replace the whole record.
  if (!isPlainObject(parsed)) return defaults;
  const merged = deepMerge(defaults, parsed) as T;
  return repair ? repair(merged) : merged;
}

function pick<T extends object>(record: T, keys: readonly (keyof T)[]): Partial<T> {
  const out: Partial<T> = {};
  for (const k of keys) if (k in record) out[k] = record[k];
  return out;
}

export function isPlainObject(v: unknown): v is Record<string, unknown> {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

/**
 * Merges a stored record over the defaults: nested records key by key, a
 * stored list or scalar replaces the default whole, a stored null keeps the
 * default, and keys the defaults lack are kept.
 */
export function deepMerge(a: unknown, b: unknown): unknown {
  if (!isPlainObject(a) || !isPlainObject(b)) return b ?? a;
  const out: Record<string, unknown> = { ...a };
  for (const k of Object.keys(b)) {
    const value = Object.prototype.hasOwnProperty.call(a, k) ? deepMerge(a[k], b[k]) : b[k];
    // Defined, not assigned: a stored "__proto__" key stays plain data.
    Object.defineProperty(out, k, { value, enumerable: true, writable: true, configurable: true });
  }
  return out;
}

/**
 * Binds a view to a store. The view renders again only when the selector's
 * answer changes by identity, so selectors must not build new objects.
 */
export function useStore<T extends object, S>(store: Store<T>, selector: (state: T) => S): S {
  const [, rerender] = useReducer((n: number) => n + 1, 0);
  const value = selector(store.get());
  const latest = useRef({ selector, value });
  latest.current = { selector, value };

  useEffect(() => {
    const check = () => {
      const { selector: sel, value: shown } = latest.current;
      if (!Object.is(sel(store.get()), shown)) rerender(0);
    };
    const unsubscribe = store.sub(check);
    // A change between render and subscription would otherwise go unseen.
    check();
    return unsubscribe;
  }, [store]);

  return value;
}

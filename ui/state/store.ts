// Observable records: every change makes a new top-level record, notifies the
// subscribers at once and, for persisted records, is written 150 ms after the
// last change, or at the latest a second after the first change not yet written.
import { useEffect, useReducer, useRef } from 'preact/hooks';
import { contained, debugLog } from '../kit/debugLog';
import { after } from '../kit/timers';
import { defaultStorage } from './migrate';
import type { LandedWrite } from './diskCheck';
import { writableCopy } from './writable';

export type Patch<T> = Partial<T> | ((current: T) => Partial<T>);

export interface Store<T extends object> {
  get(): T;
  set(patch: Patch<T>): void;
  sub(callback: () => void): () => void;
}

/** Where an unreadable record's text went: `key` holds it (null when storage refused it), `before` when an earlier load already put it there. */
export interface SetAside {
  key: string | null;
  before: boolean;
}

export const writeDelayMs = 150;
/** The longest a change waits while others keep coming (a streamed answer changes the chat every 50 ms). */
export const writeMaxWaitMs = 1000;

export interface StoreOptions<T> {
  /** Where the storage comes from; tests hand in their own. */
  storage?: () => Storage | null;
  /** Turns a freshly loaded record into a usable one (only applied to loaded data). */
  repair?: (loaded: T) => T;
  /** Told of each write storage refused (quota, storage gone); the record in memory stays. */
  writeFailed?: (err: unknown) => void;
  /** Frees room in the storage after a write was refused for the quota; true when it freed any, and the write is tried once more. */
  makeRoom?: () => boolean;
  /**
   * Told of each write that landed, with the length of the text written and a
   * way to write the record again even when it has not changed since.
   */
  written?: (landed: LandedWrite) => void;
  /** Nested records taken whole from what was stored: their fields only hold together, so none is filled from the defaults. */
  whole?: readonly string[];
  /**
   * Told when the stored text could not be read and the defaults load instead; see `SetAside`.
   * A promise answered holds the record's writes until it is fulfilled (the text kept elsewhere),
   * and for good when it is rejected: nothing writes over the only copy.
   */
  unreadable?: (aside: SetAside, err: unknown, text: string) => Promise<unknown> | void;
}

// Every store with a change not yet written, so a page about to go can write them all.
const unwritten = new Set<() => void>();

/** Writes every pending change at once: before a reload, and when the page is hidden or goes. */
export function flushPendingWrites(): void {
  for (const flush of [...unwritten]) flush();
}

// While any hold is on, no record is written: storage may hold records the page could not read.
const holds = new Set<object>();

/** Holds every write until the answered release; changes made meanwhile are written then. */
export function holdWrites(): () => void {
  const hold = {};
  holds.add(hold);
  return () => {
    if (holds.delete(hold) && holds.size === 0) flushPendingWrites();
  };
}

/** Lifts every hold without writing (a page built again, as tests do). */
export function dropWriteHolds(): void {
  holds.clear();
}

/** Flushes pending writes whenever the page is hidden or unloaded; answers the release. */
export function flushWhenLeaving(target: Window = window): () => void {
  const onHidden = () => {
    if (target.document.visibilityState === 'hidden') flushPendingWrites();
  };
  target.document.addEventListener('visibilitychange', onHidden);
  target.addEventListener('pagehide', flushPendingWrites);
  return () => {
    target.document.removeEventListener('visibilitychange', onHidden);
    target.removeEventListener('pagehide', flushPendingWrites);
  };
}

export function createStore<T extends object>(
  defaults: T,
  key?: string,
  persistKeys?: readonly (keyof T)[],
  options: StoreOptions<T> = {},
): Store<T> {
  const storage = options.storage ?? defaultStorage;
  // Set while the record's unreadable text is not yet kept anywhere else.
  let keeping = false;
  let state = defaults;
  if (key) {
    const kept = load(defaults, key, storage, options);
    state = kept.state;
    if (kept.keeping) {
      keeping = true;
      kept.keeping.then(
        () => {
          keeping = false;
          if (unwritten.has(write)) write();
        },
        () => {},
      );
    }
  }
  const subscribers: (() => void)[] = [];
  let cancelPending: (() => void) | undefined;
  // When the oldest change not yet written was made; a steady stream of changes still writes about once a second.
  let pendingSince: number | undefined;

  // The record's own fields that live only in memory; fields no build of this one knows are written back as loaded.
  const transient = persistKeys ? (Object.keys(defaults) as (keyof T)[]).filter((k) => !persistKeys.includes(k)) : [];

  /** The record's text; parts JSON cannot write are left out of the record for good, with one log line. */
  const serialise = (): string => {
    const record = omit(state, transient);
    try {
      return JSON.stringify(record);
    } catch (err) {
      const { value, dropped } = writableCopy(record, defaults);
      if (dropped.length === 0) throw err;
      debugLog(`save ${key ?? ''}`, `left out what cannot be written: ${dropped.join(', ')}`);
      state = { ...pick(state, transient), ...value } as T;
      return JSON.stringify(value);
    }
  };

  /** `again`: the engine holds this very text but may not have put it on disk. */
  const save = (again: boolean) => {
    cancelPending?.();
    cancelPending = undefined;
    pendingSince = undefined;
    unwritten.delete(write);
    if (!key) return;
    if (keeping || holds.size > 0) {
      // Written once the hold lifts.
      unwritten.add(write);
      return;
    }
    let text: string;
    try {
      const s = storage();
      // Only the page's own storage is missing by fault; a test or preview may run without one.
      if (!s && storage !== defaultStorage) return;
      if (!s) throw new Error('storage unavailable');
      text = serialise();
      // The engine skips a value equal to the one it holds; trailing white space is still the
      // same JSON, and makes it write.
      if (again && s.getItem(key) === text) text += ' ';
      try {
        s.setItem(key, text);
      } catch (err) {
        // What the caches give back is tried once before the user hears of it.
        if (!isQuotaError(err) || !options.makeRoom?.()) throw err;
        s.setItem(key, text);
      }
    } catch (err) {
      // Quota or storage gone: the record in memory stays and the next change retries.
      options.writeFailed?.(err);
      return;
    }
    options.written?.({ chars: text.length, rewrite: () => save(true) });
  };
  const write = () => save(false);

  return {
    get: () => state,
    set(patch) {
      const delta = typeof patch === 'function' ? patch(state) : patch;
      state = { ...state, ...delta };
      // Copy so a subscriber that unsubscribes during the loop doesn't skip its neighbour;
      // one that throws is logged and the others, and the write, still follow.
      for (const cb of subscribers.slice()) contained('store subscriber', cb);
      if (key) {
        const now = Date.now();
        pendingSince ??= now;
        cancelPending?.();
        cancelPending = after(Math.min(writeDelayMs, pendingSince + writeMaxWaitMs - now), write);
        unwritten.add(write);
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

interface Loaded<T> {
  state: T;
  /** Settles once an unreadable text is kept elsewhere; writes wait for it. */
  keeping?: Promise<unknown>;
}

function load<T extends object>(defaults: T, key: string, storage: () => Storage | null, options: StoreOptions<T>): Loaded<T> {
  let text: string | null | undefined;
  try {
    text = storage()?.getItem(key);
  } catch {
    return { state: defaults };
  }
  if (!text) return { state: defaults };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
    // A stored number, text or list would otherwise replace the whole record.
    if (!isPlainObject(parsed)) throw new Error(`the record is ${parsed === null ? 'null' : Array.isArray(parsed) ? 'a list' : typeof parsed}`);
  } catch (err) {
    // The next change writes the defaults over it, so what was there is kept aside first.
    const aside = keepAside(storage, key, text);
    const keeping = options.unreadable?.(aside, err, text);
    // Too big for the storage, and nobody to keep it elsewhere: it stays the only copy.
    return { state: defaults, keeping: keeping ?? (aside.key === null ? new Promise(() => {}) : undefined) };
  }
  const merged = deepMerge(defaults, parsed, options.whole) as T;
  return { state: options.repair ? options.repair(merged) : merged };
}

/** The key an unreadable record's text is kept under: the first free one, or the one already holding that very text. */
function keepAside(storage: () => Storage | null, key: string, text: string): SetAside {
  try {
    const s = storage();
    if (!s) return { key: null, before: false };
    for (let n = 1; ; n++) {
      const aside = `${key}.unreadable.${n}`;
      const held = s.getItem(aside);
      if (held === text) return { key: aside, before: true };
      if (held !== null) continue;
      s.setItem(aside, text);
      return { key: aside, before: false };
    }
  } catch {
    return { key: null, before: false };
  }
}

/** Whether storage refused a write for want of room (engines name it differently). */
export function isQuotaError(err: unknown): boolean {
  if (!(err instanceof DOMException)) return false;
  return err.name === 'QuotaExceededError' || err.name === 'NS_ERROR_DOM_QUOTA_REACHED' || err.code === 22;
}

function omit<T extends object>(record: T, keys: readonly (keyof T)[]): T {
  if (keys.length === 0) return record;
  const out = { ...record };
  for (const k of keys) delete out[k];
  return out;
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
 * Merges a stored record over the defaults: nested records key by key (but
 * those named in `whole`, taken as stored), a stored list or scalar replaces
 * the default whole, a stored null keeps the default, and keys the defaults
 * lack are kept.
 */
export function deepMerge(a: unknown, b: unknown, whole: readonly string[] = []): unknown {
  if (!isPlainObject(a) || !isPlainObject(b)) return b ?? a;
  const out: Record<string, unknown> = { ...a };
  for (const k of Object.keys(b)) {
    const merges = Object.prototype.hasOwnProperty.call(a, k) && !(whole.includes(k) && b[k] != null);
    const value = merges ? deepMerge(a[k], b[k]) : b[k];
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

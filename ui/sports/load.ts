// Every sports request goes through here: JSON over the host's downloader with
// retries, and a two-level cache (memory for the page's life, local storage
// across restarts) that shares loads in flight and falls back to older data.
import { invokeStrict, isDesktop } from '../host/bridge';
import { answerCaps, pageText } from '../kit/pageFetch';
import { sleep } from '../kit/timers';
import { cachePrefixes, storeCached } from '../state/caches';

/** How long one attempt may take, the host's downloader and the preview's own alike. */
export const attemptLimitMs = 30_000;

export async function getJSON(url: string): Promise<unknown> {
  if (isDesktop) {
    const body = await invokeStrict('fetch_text', { url });
    return JSON.parse(body) as unknown;
  }
  return pageJSON(url);
}

/**
 * The preview's own download, ended after `attemptLimitMs` and cut at the
 * host's size cap like the host's, with the host's words: a service that never
 * answers fails as a connection, one that stalls in its body with the time-out alone.
 */
async function pageJSON(url: string): Promise<unknown> {
  const res = await pageText(url, { maxBytes: answerCaps.hostLike, timeoutMs: attemptLimitMs });
  if (res.status < 200 || res.status > 299) throw new Error(`HTTP ${res.status}`);
  return JSON.parse(res.text) as unknown;
}

/** The failure of an answer that parses but is not what the request asks for. */
export const wrongShape = 'jawaban tidak valid';

/**
 * Three attempts, waiting 600 then 2400 ms between them; fails with the last
 * error. An answer `accepts` refuses (a service answering `{}` with 200)
 * counts as a failed attempt, so it never stands in for good data.
 */
export async function getJSONWithRetry(url: string, accepts: (answer: unknown) => boolean = () => true): Promise<unknown> {
  for (let attempt = 1; ; attempt++) {
    try {
      const answer = await getJSON(url);
      if (!accepts(answer)) throw new Error(wrongShape);
      return answer;
    } catch (err) {
      if (attempt >= 3) throw err;
      await sleep(600 * attempt * attempt);
    }
  }
}

export const defaultLifetime = 480_000;
export const storedPrefix = cachePrefixes.sports;
/** Stored answers must stay below this many characters. */
export const storedLimit = 400_000;

interface Entry {
  at: number;
  v?: unknown;
  has: boolean;
  p?: Promise<unknown>;
}

const memory = new Map<string, Entry>();
const stale = new Set<string>();
/** Told the key of a fresh answer that came after older data had already been answered for it. */
const freshListeners = new Set<(key: string) => void>();
/** While a view starts its loader: the keys that loader asks `cached` for. */
let touched: string[] | null = null;

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored entry of `key`; one that is unreadable, or whose value `reads` refuses, counts as absent. */
function readStored(key: string, reads: (v: unknown) => boolean): { at: number; v: unknown } | null {
  try {
    const raw = storage()?.getItem(storedPrefix + key);
    if (!raw) return null;
    const rec = JSON.parse(raw) as unknown;
    if (rec === null || typeof rec !== 'object' || !('v' in rec)) return null;
    const v = (rec as { v: unknown }).v;
    if (!reads(v)) return null;
    const at = (rec as { at?: unknown }).at;
    return { at: typeof at === 'number' && Number.isFinite(at) ? at : 0, v };
  } catch {
    return null;
  }
}

function writeStored(key: string, at: number, v: unknown): void {
  let body: string;
  try {
    body = JSON.stringify({ at, v });
  } catch {
    return;
  }
  // A full or missing storage only costs the next restart a request.
  if (body.length < storedLimit) storeCached(storedPrefix + key, body, { storage, now: at });
}

/**
 * What a loader calls once one of its steps has failed and the rest may take
 * long: older data for its key, when there is any, is answered at once
 * (marked stale) while the load goes on. A fresh answer that then arrives
 * replaces it in the cache, and views showing the key are told.
 */
export type ShowSaved = () => void;

/**
 * The value for `key`: shared while loading, from memory while fresh, from
 * storage when `isFinal` says it cannot change any more, else loaded; a failed
 * load answers older data when there is any and marks the key stale, and so
 * does a load whose loader calls its `ShowSaved` before it ends. A stored
 * value is served only when `reads` takes it for the loader's answer.
 */
export function cached<T>(
  key: string,
  loader: (showSaved: ShowSaved) => Promise<T>,
  lifetime = defaultLifetime,
  isFinal?: (v: T) => boolean,
  reads: (v: unknown) => v is T = (v): v is T => v !== undefined,
): Promise<T> {
  touched?.push(key);
  const old = memory.get(key);
  if (old?.p) return old.p as Promise<T>;
  if (old?.has && Date.now() - old.at < lifetime) return Promise.resolve(old.v as T);
  if (isFinal) {
    const rec = readStored(key, reads);
    if (rec && isFinal(rec.v as T)) {
      memory.set(key, { at: rec.at, v: rec.v, has: true });
      return Promise.resolve(rec.v as T);
    }
  }
  const entry: Entry = { at: old?.at ?? 0, v: old?.v, has: old?.has ?? false };
  // A load that ends after a reload settles only into its own entry, never
  // into the one that replaced it.
  const current = () => memory.get(key) === entry;
  let answerSaved: (v: T) => void = () => {};
  const saved = new Promise<T>((resolve) => (answerSaved = resolve));
  let savedShown = false;
  const showSaved: ShowSaved = () => {
    const fallback = savedShown || !current() ? null : entry.has ? { at: entry.at, v: entry.v } : readStored(key, reads);
    if (!fallback) return;
    savedShown = true;
    stale.add(key);
    answerSaved(fallback.v as T);
  };
  let started: Promise<T>;
  try {
    started = loader(showSaved);
  } catch (err) {
    started = Promise.reject(err);
  }
  const loaded: Promise<T> = Promise.resolve(started).then(
    (v) => {
      if (current()) {
        const at = Date.now();
        memory.set(key, { at, v, has: true });
        stale.delete(key);
        writeStored(key, at, v);
        if (savedShown) for (const tell of [...freshListeners]) tell(key);
      }
      return v;
    },
    (err: unknown) => {
      const fallback = entry.has ? { at: entry.at, v: entry.v } : readStored(key, reads);
      if (fallback) {
        if (current()) {
          memory.set(key, { at: fallback.at, v: fallback.v, has: true });
          stale.add(key);
        }
        return fallback.v as T;
      }
      if (current()) memory.delete(key);
      throw err;
    },
  );
  const p = Promise.race([saved, loaded]);
  entry.p = p;
  memory.set(key, entry);
  return p;
}

/**
 * Starts a view's loader and answers the cache keys it asked for as it
 * started, so the view can follow fresh answers for them (`onFreshAnswer`).
 */
export function startLoad<T>(loader: () => Promise<T>): { p: Promise<T>; keys: readonly string[] } {
  const keys: string[] = [];
  const outer = touched;
  touched = keys;
  try {
    return { p: loader(), keys };
  } catch (err) {
    return { p: Promise.reject(err instanceof Error ? err : new Error(String(err))), keys };
  } finally {
    touched = outer;
  }
}

/** Calls `tell` with the key of each fresh answer that replaces older data already answered. */
export function onFreshAnswer(tell: (key: string) => void): () => void {
  freshListeners.add(tell);
  return () => freshListeners.delete(tell);
}

/** When the memory value of `key` was loaded; 0 when there is none. */
export function cacheLoadTime(key: string): number {
  const e = memory.get(key);
  return e?.has ? e.at : 0;
}

/** Forgets the memory entries under `prefix` and the stale marks; storage stays. */
export function clearSportsCache(prefix = ''): void {
  for (const key of [...memory.keys()]) if (key.startsWith(prefix)) memory.delete(key);
  for (const key of [...stale]) if (key.startsWith(prefix)) stale.delete(key);
}

/** Whether some answer on screen is older data standing in for a failed load. */
export function anyStale(): boolean {
  return stale.size > 0;
}

export function staleSportsKeys(): readonly string[] {
  return [...stale];
}

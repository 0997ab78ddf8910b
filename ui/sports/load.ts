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
 * The value for `key`: shared while loading, from memory while fresh, from
 * storage when `isFinal` says it cannot change any more, else loaded; a failed
 * load answers older data when there is any and marks the key stale. A
 * stored value is served only when `reads` takes it for the loader's answer.
 */
export function cached<T>(
  key: string,
  loader: () => Promise<T>,
  lifetime = defaultLifetime,
  isFinal?: (v: T) => boolean,
  reads: (v: unknown) => v is T = (v): v is T => v !== undefined,
): Promise<T> {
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
  let started: Promise<T>;
  try {
    started = loader();
  } catch (err) {
    started = Promise.reject(err);
  }
  const entry: Entry = { at: old?.at ?? 0, v: old?.v, has: old?.has ?? false };
  // A load that ends after a reload settles only into its own entry, never
  // into the one that replaced it.
  const current = () => memory.get(key) === entry;
  const p: Promise<T> = Promise.resolve(started).then(
    (v) => {
      if (current()) {
        const at = Date.now();
        memory.set(key, { at, v, has: true });
        stale.delete(key);
        writeStored(key, at, v);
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
  entry.p = p;
  memory.set(key, entry);
  return p;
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

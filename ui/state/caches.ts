// Answers kept only to spare a download (sports answers, portraits) share the
// page's storage with the user's own records. Left alone they would grow over
// seasons until every change of the user's is refused, so together they stay
// under a fixed share of the storage, oldest dropped first, and give all their
// room back when a write of the user's records is refused.
import { defaultStorage } from './migrate';

export const cachePrefixes = { sports: 'nimbara.sports.v2:', thumbs: 'nimbara.thumb.v2:' } as const;

/** When each cached key was written and its size, so the oldest go first without reading them all. */
export const cacheIndexKey = 'nimbara.caches.v1';

/**
 * Characters (keys and texts) the caches may hold together: a quarter of the
 * 5 MiB the web view gives the page, so the user's records keep the rest.
 */
export const cacheBudget = 1_250_000;

/** What each entry costs the index besides its key. */
const indexCost = 24;

type Index = Record<string, readonly [at: number, size: number]>;

export interface CacheOptions {
  storage?: () => Storage | null;
  now?: number;
  budget?: number;
}

const isCacheKey = (k: string) => k.startsWith(cachePrefixes.sports) || k.startsWith(cachePrefixes.thumbs);

function cacheKeys(s: Storage): string[] {
  const keys: string[] = [];
  for (let i = 0; i < s.length; i++) {
    const k = s.key(i);
    if (k !== null && isCacheKey(k)) keys.push(k);
  }
  return keys;
}

/** The stored index; what is unreadable in it counts as unknown (an entry of an older build: the oldest). */
function readIndex(s: Storage): Index {
  let parsed: unknown;
  try {
    parsed = JSON.parse(s.getItem(cacheIndexKey) ?? '{}');
  } catch {
    return {};
  }
  const index: Index = {};
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return index;
  for (const [k, v] of Object.entries(parsed)) {
    const ok = Array.isArray(v) && v.length === 2 && v.every((n) => typeof n === 'number' && Number.isFinite(n) && n >= 0);
    if (ok) Object.defineProperty(index, k, { value: [v[0], v[1]], enumerable: true, writable: true, configurable: true });
  }
  return index;
}

/**
 * Stores a cached text under `key` (one of `cachePrefixes`), first dropping the
 * oldest cached entries until all of them, this one included, fit the budget.
 * False when it was not stored: too large alone, or storage refused it.
 */
export function storeCached(key: string, text: string, options: CacheOptions = {}): boolean {
  const budget = options.budget ?? cacheBudget;
  const size = key.length * 2 + text.length + indexCost;
  if (size > budget) return false;
  try {
    const s = (options.storage ?? defaultStorage)();
    if (!s) return false;
    const stored = readIndex(s);
    const entries = cacheKeys(s)
      .filter((k) => k !== key)
      .map((k) => {
        const known = Object.hasOwn(stored, k) ? stored[k] : undefined;
        return { k, at: known?.[0] ?? 0, size: known?.[1] ?? k.length * 2 + (s.getItem(k)?.length ?? 0) + indexCost };
      })
      .sort((a, b) => a.at - b.at);
    let total = size + entries.reduce((sum, e) => sum + e.size, 0);
    const index: Index = {};
    for (const e of entries) {
      if (total > budget) {
        s.removeItem(e.k);
        total -= e.size;
      } else {
        Object.defineProperty(index, e.k, { value: [e.at, e.size], enumerable: true, writable: true, configurable: true });
      }
    }
    Object.defineProperty(index, key, { value: [options.now ?? Date.now(), size], enumerable: true, writable: true, configurable: true });
    s.setItem(key, text);
    s.setItem(cacheIndexKey, JSON.stringify(index));
    return true;
  } catch {
    // A full or missing storage only costs a download later.
    return false;
  }
}

/** Removes every cached entry and the index; true when there was any to remove. */
export function dropCaches(storage: () => Storage | null = defaultStorage): boolean {
  try {
    const s = storage();
    if (!s) return false;
    const keys = cacheKeys(s);
    for (const k of keys) s.removeItem(k);
    s.removeItem(cacheIndexKey);
    return keys.length > 0;
  } catch {
    return false;
  }
}

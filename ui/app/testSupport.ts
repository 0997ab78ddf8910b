// Helpers shared by the page's tests.
import { readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import { dictionary } from '../i18n/dictionary';
import { setPageLanguage } from '../i18n/language';
import type { Lang } from '../state/records';
import { lazyLoaders } from '../island/views';
import { preloadAll } from '../kit/lazy';
import { installFeatures, type Feature } from '../state/registry';
import { alertQueue } from '../state/alerts';
import { createSharedStores } from '../state/stores';
import { appFeatures } from './features';

/** An in-memory Storage; `failWrites` makes every setItem throw like a full disk. */
export function memoryStorage(initial: Record<string, string> = {}, opts: { failWrites?: boolean } = {}) {
  const data = new Map(Object.entries(initial));
  const writes: [string, string][] = [];
  const storage: Storage = {
    get length() {
      return data.size;
    },
    // Sorted, as some engines list keys: new keys land between old ones.
    key: (i) => [...data.keys()].sort()[i] ?? null,
    getItem: (k) => data.get(k) ?? null,
    setItem: (k, v) => {
      if (opts.failWrites) throw new DOMException('full', 'QuotaExceededError');
      writes.push([k, String(v)]);
      data.set(k, String(v));
    },
    removeItem: (k) => void data.delete(k),
    clear: () => data.clear(),
  };
  return { storage, data, writes, get: () => storage };
}

/** A Storage whose every use throws, as when storage is disabled. */
export function brokenStorage(): Storage {
  const fail = () => {
    throw new DOMException('denied', 'SecurityError');
  };
  return {
    get length(): number {
      return fail();
    },
    key: fail,
    getItem: fail,
    setItem: fail,
    removeItem: fail,
    clear: fail,
  };
}

/**
 * Answers every fetch the page makes itself (the weather, the place search)
 * as a service that is down, so no test reaches a real web service. Vitest
 * undoes it after each test.
 */
export function offlineFetch() {
  const fetch = vi.fn(async (_url: string | URL | Request) => new Response('', { status: 503 }));
  vi.stubGlobal('fetch', fetch);
  return fetch;
}

/** Lets the mock host's answers, and what they set going, arrive. */
export async function hostAnswers(): Promise<void> {
  for (let i = 0; i < 10; i++) await Promise.resolve();
}

/** A page as start leaves it, in the given language, on the given storage. */
export function freshPage(
  lang: Lang = 'en',
  storage: () => Storage | null = () => null,
  scope: object = {},
  features: readonly Feature[] = appFeatures,
): void {
  setPageLanguage(lang);
  installFeatures(features);
  connectBridge(scope);
  createSharedStores(storage, alertQueue);
}

/** Fetches every view, card and tab the page loads on first use, so tests can render them at once. */
export async function loadViews(features: readonly Feature[] = appFeatures): Promise<void> {
  await preloadAll(lazyLoaders(features));
}

/** The page's own dictionary with every feature's entries. */
export function pageDictionary(features: readonly Feature[] = appFeatures): Record<string, string> {
  return Object.assign({}, dictionary, ...features.map((f) => f.dictionary ?? {}));
}

/** Every source file below `dir`, tests left out. */
export function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

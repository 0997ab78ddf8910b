// Tests only: the sports services as the mock bridge's `fetch_text`, answering
// from the shared fixture set, and a page with a clean cache and storage.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { memoryStorage } from '../app/testSupport';
import { clearSportsCache } from './load';
import { resetThumbs } from './photos';

const fixtureDir = resolve(__dirname, '../../tests/fakes/fixtures');

export function fixture(name: string): string {
  return readFileSync(resolve(fixtureDir, name), 'utf8');
}

export function fixtureJson(name: string): unknown {
  return JSON.parse(fixture(name)) as unknown;
}

/** An answer body, or an error text the host would give. */
export type Reply = string | { error: string } | (() => string | { error: string } | Promise<string>);

export interface FakeWeb {
  bridge: MockBridge;
  /** Every address asked for, in order. */
  urls: string[];
  /** Routes by a part of the address; the first matching route answers. */
  route(part: string, reply: Reply): void;
  storage: ReturnType<typeof memoryStorage>;
}

export function fakeWeb(storage = memoryStorage()): FakeWeb {
  const routes: [string, Reply][] = [];
  const urls: string[] = [];
  const bridge = createMockBridge();
  bridge.answer('fetch_text', async ({ url }) => {
    urls.push(url);
    const hit = [...routes].reverse().find(([part]) => url.includes(part));
    if (!hit) throw new Error('server menjawab HTTP 404');
    const r = typeof hit[1] === 'function' ? await hit[1]() : hit[1];
    if (typeof r === 'string') return r;
    throw new Error(r.error);
  });
  connectBridge({ __NIMBARA__: bridge });
  vi.stubGlobal('localStorage', storage.storage);
  clearSportsCache();
  resetThumbs();
  return { bridge, urls, route: (part, reply) => routes.push([part, reply]), storage };
}

/** The MotoGP season and classes from the fixtures. */
export function routeMotoIds(web: FakeWeb): void {
  web.route('/results/seasons', fixture('motogp/seasons.json'));
  web.route('/results/categories', fixture('motogp/categories.json'));
}

/** Runs every timer (retry waits included) until `p` settles; answers its value or throws its error. */
export async function settle<T>(p: Promise<T>): Promise<T> {
  const out = p.then(
    (v) => ({ v }),
    (e: unknown) => ({ e }),
  );
  await vi.runAllTimersAsync();
  const r = await out;
  if ('e' in r) throw r.e;
  return r.v;
}

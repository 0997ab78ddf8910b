import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import { memoryStorage } from '../app/testSupport';
import { anyStale, cached, cacheLoadTime, clearSportsCache, getJSONWithRetry, onFreshAnswer, staleSportsKeys, startLoad, storedPrefix, type ShowSaved } from './load';
import { fakeWeb } from './testWeb';

const url = 'https://svc.test/a';

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2025, 2, 1, 12) });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('getJSONWithRetry', () => {
  it('tries three times, 600 then 2400 ms apart', async () => {
    const web = fakeWeb();
    const times: number[] = [];
    let n = 0;
    web.route('svc.test', () => {
      times.push(Date.now());
      return ++n < 3 ? { error: 'server menjawab HTTP 500' } : '{"ok":1}';
    });
    const start = Date.now();
    const p = getJSONWithRetry(url);
    await vi.runAllTimersAsync();
    expect(await p).toEqual({ ok: 1 });
    expect(times.map((t) => t - start)).toEqual([0, 600, 3000]);
  });

  it.each([
    ['the host error of the third attempt', [{ error: 'a' }, { error: 'b' }, { error: 'data terlalu besar (maks 5 MB)' }], 'data terlalu besar (maks 5 MB)'],
    ['the parser text of a body that is not JSON', ['<html>', '<html>', '<html>'], /JSON/],
  ])('fails with %s', async (_, replies, message) => {
    const web = fakeWeb();
    let n = 0;
    web.route('svc.test', () => replies[n++] ?? { error: 'none' });
    const p = getJSONWithRetry(url);
    const check = expect(p).rejects.toThrow(message);
    await vi.runAllTimersAsync();
    await check;
    expect(web.urls).toHaveLength(3);
  });
});

describe("the preview's own download", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  const aborted = (signal: AbortSignal) =>
    new Promise<never>((_, reject) => signal.addEventListener('abort', () => reject(new DOMException('stopped', 'AbortError'))));

  type Answer = 'silent' | 'stalled body' | 'HTTP 503' | 'at 29,999 ms';
  const stalled = () => new ReadableStream({ pull: () => new Promise<void>(() => undefined) });
  const answers: Record<Answer, (signal: AbortSignal) => Promise<Response>> = {
    silent: aborted,
    'stalled body': async () => new Response(stalled(), { status: 200 }),
    'HTTP 503': async () => new Response('{}', { status: 503 }),
    'at 29,999 ms': (signal) =>
      Promise.race([aborted(signal), new Promise<Response>((resolve) => setTimeout(() => resolve(new Response('{"ok":1}')), 29_999))]),
  };

  it.each([
    ['silent', 'gagal terhubung: Operation timed out after 30000 milliseconds', 93_000],
    ['stalled body', 'Operation timed out after 30000 milliseconds', 93_000],
    ['HTTP 503', 'HTTP 503', 3000],
    ['at 29,999 ms', null, 29_999],
  ] as const)('ends each attempt within 30 s: %s', async (answer: Answer, error, took) => {
    connectBridge({});
    const fetch = vi.fn((_url: string, init: RequestInit) => answers[answer](init.signal!));
    vi.stubGlobal('fetch', fetch);
    const start = Date.now();
    const p = getJSONWithRetry(url).then(
      (v) => ({ v, at: Date.now() }),
      (e: unknown) => ({ e: (e as Error).message, at: Date.now() }),
    );
    await vi.runAllTimersAsync();
    const r = await p;
    expect('e' in r ? r.e : null).toBe(error);
    expect(r.at - start).toBe(took);
    expect(fetch).toHaveBeenCalledTimes(error === null ? 1 : 3);
  });
});

describe('cached', () => {
  beforeEach(() => {
    fakeWeb();
  });

  it('shares one load between callers and serves memory for the lifetime', async () => {
    const loader = vi.fn(() => Promise.resolve(Date.now()));
    const [a, b] = await Promise.all([cached('k', loader, 1000), cached('k', loader, 1000)]);
    expect(a).toBe(b);
    expect(loader).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(999);
    await cached('k', loader, 1000);
    expect(loader).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    await cached('k', loader, 1000);
    expect(loader).toHaveBeenCalledTimes(2);
  });

  it('serves a stored final value after a restart without loading, with its first load time', async () => {
    const yesterday = Date.now() - 86_400_000;
    const storage = memoryStorage({ [storedPrefix + 'f1:result:2025:1']: JSON.stringify({ at: yesterday, v: { race: [1], complete: true } }) });
    fakeWeb(storage);
    const loader = vi.fn(() => Promise.resolve({ race: [], complete: true }));
    const final = (v: { race: unknown[]; complete: boolean }) => v.complete && v.race.length > 0;
    expect(await cached('f1:result:2025:1', loader, 1_800_000, final)).toEqual({ race: [1], complete: true });
    expect(loader).not.toHaveBeenCalled();
    expect(cacheLoadTime('f1:result:2025:1')).toBe(yesterday);
  });

  it('falls back to a stored value of any age, marks it stale, and clears the mark on the next success', async () => {
    const old = Date.now() - 30 * 86_400_000;
    fakeWeb(memoryStorage({ [storedPrefix + 'fb:table:eng.1']: JSON.stringify({ at: old, v: 'old' }) }));
    expect(await cached('fb:table:eng.1', () => Promise.reject(new Error('down')))).toBe('old');
    expect(staleSportsKeys()).toEqual(['fb:table:eng.1']);
    expect(cacheLoadTime('fb:table:eng.1')).toBe(old);
    // The fallback's own time is long past its lifetime: the next request loads again.
    expect(await cached('fb:table:eng.1', () => Promise.resolve('new'))).toBe('new');
    expect(anyStale()).toBe(false);
  });

  it('falls back to the old memory value before storage', async () => {
    await cached('k', () => Promise.resolve('first'), 1000);
    vi.advanceTimersByTime(1000);
    expect(await cached('k', () => Promise.reject(new Error('down')), 1000)).toBe('first');
    expect(anyStale()).toBe(true);
  });

  it.each([
    ['a loader that fails later', () => Promise.reject(new Error('down'))],
    [
      'a loader that throws at once',
      () => {
        throw new Error('down');
      },
    ],
  ])('fails with nothing to fall back on: %s, and keeps nothing pending', async (_, loader) => {
    await expect(cached('k', loader as () => Promise<string>)).rejects.toThrow('down');
    expect(cacheLoadTime('k')).toBe(0);
    expect(await cached('k', () => Promise.resolve('ok'))).toBe('ok');
  });

  it.each([
    [399_999, true],
    [400_000, false],
  ])('stores an answer of %i characters: %s', async (size, stored) => {
    const storage = memoryStorage();
    fakeWeb(storage);
    // {"at":<13 digits>,"v":"…"} wraps the value in 27 characters.
    const v = 'x'.repeat(size - 27);
    await cached('big', () => Promise.resolve(v));
    const text = storage.data.get(storedPrefix + 'big');
    if (stored) expect(text).toHaveLength(size);
    expect(text !== undefined).toBe(stored);
  });

  it('serves from memory when the storage is full', async () => {
    fakeWeb(memoryStorage({}, { failWrites: true }));
    const loader = vi.fn(() => Promise.resolve('v'));
    expect(await cached('k', loader)).toBe('v');
    expect(await cached('k', loader)).toBe('v');
    expect(loader).toHaveBeenCalledTimes(1);
  });

  it('answers older data as soon as the loader says a step failed, then tells its followers of the fresh answer', async () => {
    fakeWeb(memoryStorage({ [storedPrefix + 'mgp:races']: JSON.stringify({ at: 1, v: 'saved' }) }));
    let finish: (v: string) => void = () => {};
    let say: ShowSaved = () => {};
    const told: string[] = [];
    const unfollow = onFreshAnswer((key) => told.push(key));
    const { p, keys } = startLoad(() =>
      cached('mgp:races', (showSaved) => {
        say = showSaved;
        return new Promise<string>((r) => (finish = r));
      }),
    );
    expect(keys).toEqual(['mgp:races']);
    say();
    say();
    expect(await p).toBe('saved');
    expect(staleSportsKeys()).toEqual(['mgp:races']);
    expect(await cached('mgp:races', () => Promise.resolve('other'))).toBe('saved');
    finish('fresh');
    await vi.advanceTimersByTimeAsync(0);
    expect(told).toEqual(['mgp:races']);
    expect(anyStale()).toBe(false);
    expect(await cached('mgp:races', () => Promise.resolve('other'))).toBe('fresh');
    unfollow();
  });

  it('goes on loading when the loader says a step failed but there is nothing older', async () => {
    const told: string[] = [];
    const unfollow = onFreshAnswer((key) => told.push(key));
    let finish: (v: string) => void = () => {};
    const p = cached('k', (showSaved) => {
      showSaved();
      return new Promise<string>((r) => (finish = r));
    });
    finish('fresh');
    expect(await p).toBe('fresh');
    expect([told, anyStale()]).toEqual([[], false]);
    unfollow();
  });

  it('lets a load that ends after a reload settle only into its own entry', async () => {
    let finishOld: (v: string) => void = () => {};
    const slow = cached('k', () => new Promise<string>((r) => (finishOld = r)));
    clearSportsCache();
    expect(await cached('k', () => Promise.resolve('new'))).toBe('new');
    const newAt = cacheLoadTime('k');
    vi.advanceTimersByTime(10);
    finishOld('old');
    expect(await slow).toBe('old');
    expect(await cached('k', () => Promise.resolve('again'))).toBe('new');
    expect(cacheLoadTime('k')).toBe(newAt);
  });
});

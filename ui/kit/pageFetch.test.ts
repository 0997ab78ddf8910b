import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MiB, pageText, pageTimeoutMs, timedOutText, withinTime, type Fetcher } from './pageFetch';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

type Body = 'silent' | 'endless' | Uint8Array[];

/**
 * A server that keeps only `slots` requests open at once, as a browser does per
 * host: a request past them waits until one ends. `head` false never answers;
 * otherwise the body is the given chunks, an endless run of them, or silence
 * after the head. A request ends when its body is read out or its signal aborts.
 */
function server(answer: (url: string) => { head?: boolean; status?: number; length?: number; body: Body }, slots = 6) {
  let open = 0;
  const waiting: (() => void)[] = [];
  const sent: string[] = [];
  const free = () => {
    open--;
    waiting.shift()?.();
  };
  const fetcher: Fetcher = async (url, init) => {
    const signal = init?.signal ?? undefined;
    if (open >= slots) await new Promise<void>((r) => waiting.push(r));
    open++;
    sent.push(url);
    let ended = false;
    const end = () => {
      if (!ended) {
        ended = true;
        free();
      }
    };
    const aborted = () => new DOMException('aborted', 'AbortError');
    if (signal?.aborted) {
      end();
      throw aborted();
    }
    const a = answer(url);
    if (a.head === false) {
      return new Promise<Response>((_, reject) =>
        signal?.addEventListener('abort', () => {
          end();
          reject(aborted());
        }),
      );
    }
    let i = 0;
    const stream = new ReadableStream<Uint8Array>({
      pull(controller) {
        if (a.body === 'silent') return new Promise(() => undefined);
        if (a.body === 'endless') {
          controller.enqueue(new Uint8Array(64 * 1024));
          return;
        }
        const chunk = a.body[i++];
        if (chunk) controller.enqueue(chunk);
        else {
          controller.close();
          end();
        }
      },
      cancel: end,
    });
    signal?.addEventListener('abort', end);
    const headers = a.length === undefined ? undefined : { 'content-length': String(a.length) };
    return new Response(stream, { status: a.status ?? 200, headers });
  };
  return { fetcher, sent, open: () => open };
}

const bytes = (s: string) => new TextEncoder().encode(s);

describe('pageText', () => {
  it('answers the status and the whole body, a character split between chunks included', async () => {
    const euro = bytes('€');
    const web = server(() => ({ status: 404, body: [bytes('{"a":"'), euro.slice(0, 1), euro.slice(1), bytes('"}')] }));
    await expect(pageText('https://x.test/a', { maxBytes: MiB }, web.fetcher)).resolves.toEqual({
      status: 404,
      text: '{"a":"€"}',
    });
    expect(web.open()).toBe(0);
  });

  it.each([
    ['an endless body', { body: 'endless' as const }],
    ['a body past the cap in pieces', { body: [new Uint8Array(600_000), new Uint8Array(600_000)] }],
    ['a declared length past the cap', { length: 5 * MiB, body: [bytes('{}')] }],
  ])('stops %s at the cap and frees the connection', async (_, answer) => {
    const web = server(() => answer);
    await expect(pageText('https://x.test/big', { maxBytes: MiB }, web.fetcher)).rejects.toThrow('data terlalu besar (maks 1 MB)');
    expect(web.open()).toBe(0);
  });

  it.each([
    ['no answer at all', false, 'gagal terhubung: ' + timedOutText(pageTimeoutMs)],
    ['a body that falls silent', true, timedOutText(pageTimeoutMs)],
  ])('ends %s after the time-out with the host-like words', async (_, head, message) => {
    const web = server(() => ({ head, body: 'silent' }));
    const answer = pageText('https://x.test/slow', { maxBytes: MiB }, web.fetcher);
    const seen = expect(answer).rejects.toThrow(message);
    await vi.advanceTimersByTimeAsync(pageTimeoutMs - 1);
    expect(web.open()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await seen;
    expect(web.open()).toBe(0);
  });

  it('lets later requests out after six that were never answered', async () => {
    let down = true;
    const web = server(() => (down ? { head: false, body: 'silent' } : { body: [bytes('ok')] }));
    const stuck = Array.from({ length: 6 }, (_, i) =>
      pageText(`https://x.test/${i}`, { maxBytes: MiB, timeoutMs: 1000 }, web.fetcher).catch((e: Error) => e.message),
    );
    const late = pageText('https://x.test/late', { maxBytes: MiB, timeoutMs: 5000 }, web.fetcher);
    await vi.advanceTimersByTimeAsync(10);
    expect(web.sent).toHaveLength(6);
    down = false;
    await vi.advanceTimersByTimeAsync(1000);
    expect(await Promise.all(stuck)).toEqual(Array(6).fill('gagal terhubung: ' + timedOutText(1000)));
    await expect(late).resolves.toEqual({ status: 200, text: 'ok' });
    expect(web.open()).toBe(0);
  });

  it('sends the asked headers', async () => {
    const fetcher = vi.fn<Fetcher>(async () => new Response('[]'));
    await pageText('https://x.test/h', { maxBytes: MiB, headers: { Accept: 'application/json' } }, fetcher);
    expect(fetcher.mock.calls[0]?.[1]?.headers).toEqual({ Accept: 'application/json' });
  });
});

describe('redirects', () => {
  /**
   * Servers by address: a redirect is [status, Location], any other answer its
   * body. Like a browser, the fake follows redirects itself unless asked for
   * `redirect: 'manual'`, and with `opaque` it then hides where they lead.
   */
  type Routes = Record<string, string | [number, string?]>;

  function web(routes: Routes, opaque = false) {
    const asked: string[] = [];
    const fetcher: Fetcher = async (url, init) => {
      for (let hops = 0; hops < 20; hops++) {
        asked.push(url);
        const route = routes[url];
        if (route === undefined) return new Response('', { status: 404 });
        if (typeof route === 'string') return new Response(route);
        const [status, location] = route;
        const res = new Response(null, { status, headers: location === undefined ? {} : { location } });
        if (location === undefined) return res;
        if (init?.redirect === 'manual') {
          return opaque ? Object.defineProperties(res, { type: { value: 'opaqueredirect' }, status: { value: 0 } }) : res;
        }
        url = new URL(location, url).href;
      }
      throw new TypeError('too many redirects');
    };
    return { fetcher, asked };
  }

  it('leaves them to the browser, which shows the page no redirect of its own', async () => {
    const start = 'https://api.open-meteo.com/v1/forecast';
    const moved = web({ [start]: [301, '/v1/forecast/'], 'https://api.open-meteo.com/v1/forecast/': '{"t":1}' }, true);
    await expect(pageText(start, { maxBytes: MiB }, moved.fetcher)).resolves.toEqual({ status: 200, text: '{"t":1}' });
    expect(moved.asked).toEqual([start, 'https://api.open-meteo.com/v1/forecast/']);
  });
});

describe('withinTime', () => {
  it('answers in time, or fails with the given words once the time is up', async () => {
    await expect(withinTime(Promise.resolve(7), 100, 'late')).resolves.toBe(7);
    const never = withinTime(new Promise(() => undefined), 100, 'late');
    const seen = expect(never).rejects.toThrow('late');
    await vi.advanceTimersByTimeAsync(100);
    await seen;
    await expect(withinTime(Promise.reject(new Error('own')), 100, 'late')).rejects.toThrow('own');
  });
});

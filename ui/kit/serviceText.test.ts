import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { MiB, type Fetcher } from './pageFetch';
import { serviceText } from './serviceText';

let host: MockBridge;
const page = vi.fn<Fetcher>(async () => new Response('from the page'));
const url = 'https://api.open-meteo.com/v1/forecast?latitude=1';

beforeEach(() => {
  vi.useFakeTimers();
  page.mockClear();
  host = createMockBridge();
  connectBridge({ __NIMBARA__: host });
});

afterEach(() => {
  connectBridge({});
  vi.useRealTimers();
});

describe('serviceText in the desktop', () => {
  it('asks the host’s downloader, never the page’s own fetch', async () => {
    host.answer('fetch_text', () => '{"t":1}');
    await expect(serviceText(url, { maxBytes: MiB }, page)).resolves.toEqual({ status: 200, text: '{"t":1}' });
    expect(host.calls).toEqual([{ cmd: 'fetch_text', args: { url } }]);
    expect(page).not.toHaveBeenCalled();
  });

  it.each([
    ['a refused redirect', () => Promise.reject('gagal terhubung: redirect to a local address refused'), 'gagal terhubung: redirect to a local address refused'],
    ['an error status', () => Promise.reject('server menjawab HTTP 404'), 'server menjawab HTTP 404'],
    ['an answer past the cap in UTF-8', () => 'é'.repeat(600), 'data terlalu besar'],
    ['no text at all', () => null, 'jawaban tidak valid'],
  ] as [string, () => unknown, string][])('fails on %s with the host’s or the cap’s words', async (_what, answer, message) => {
    host.answer('fetch_text', answer as () => string);
    await expect(serviceText(url, { maxBytes: 1000 })).rejects.toThrow(message);
  });

  it('keeps an answer of exactly the cap', async () => {
    host.answer('fetch_text', () => 'é'.repeat(500));
    await expect(serviceText(url, { maxBytes: 1000 })).resolves.toMatchObject({ status: 200 });
  });

  it('gives up on a host that does not answer within the page’s time-out', async () => {
    host.answer('fetch_text', () => new Promise<string>(() => {}));
    const answer = serviceText(url, { maxBytes: MiB, timeoutMs: 2000 });
    const failed = expect(answer).rejects.toThrow('gagal terhubung: Operation timed out after 2000 milliseconds');
    await vi.advanceTimersByTimeAsync(2000);
    await failed;
  });
});

describe('serviceText in the browser preview', () => {
  it('uses the page’s own fetch, as it has no host', async () => {
    connectBridge({});
    await expect(serviceText(url, { maxBytes: MiB }, page)).resolves.toEqual({ status: 200, text: 'from the page' });
    expect(page).toHaveBeenCalledTimes(1);
  });
});

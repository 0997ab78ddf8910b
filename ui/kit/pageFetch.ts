// The browser preview's own downloads (forecast, place search, lyrics, and its
// stand-ins for the host's downloader) all go through here. Each has a
// time-out and a byte cap, and the body is counted piece by piece as it
// arrives, so a compressed bomb or an endless body is cut off before it is
// decoded whole. Every request is aborted once it is over, however it ended:
// the web view keeps only a few connections per server, and one left hanging
// would hold back every later request to it. The preview leaves redirects to
// the browser; the desktop sends these requests through the host instead
// (serviceText.ts), whose rules for them hold there.
import { after } from './timers';

export const MiB = 1024 * 1024;

/** How long a page request may take by default, from asking to the body's end. */
export const pageTimeoutMs = 15_000;

/** The byte caps per kind of answer: a forecast, a place search and lyrics are kilobytes. */
export const answerCaps = {
  forecast: 1 * MiB,
  placeSearch: 1 * MiB,
  lyrics: 2 * MiB,
  /** The preview's stand-in for the host's downloader keeps the host's cap. */
  hostLike: 5 * MiB,
} as const;

export type Fetcher = (url: string, init?: RequestInit) => Promise<Response>;

export interface PageFetchOptions {
  maxBytes: number;
  timeoutMs?: number;
  headers?: Record<string, string>;
}

export interface PageAnswer {
  status: number;
  text: string;
}

/** The host's words for a time-out, so both downloaders read the same. */
export const timedOutText = (ms: number) => `Operation timed out after ${ms} milliseconds`;
export const tooLargeText = (maxBytes: number) => `data terlalu besar (maks ${Math.round((maxBytes / MiB) * 10) / 10} MB)`;

/** The host's words for a request that got no usable answer. */
const connectFailed = (why: string) => new Error('gagal terhubung: ' + why);

/**
 * GET `url` and answer its status and its body as text (UTF-8). Fails with the
 * host's words when the time-out ends it (with "gagal terhubung: " in front
 * when no answer had begun), with "data terlalu besar …" past `maxBytes`, and
 * with the platform's error otherwise.
 */
export async function pageText(url: string, options: PageFetchOptions, fetcher: Fetcher = (u, i) => fetch(u, i)): Promise<PageAnswer> {
  const { maxBytes, timeoutMs = pageTimeoutMs, headers } = options;
  const abort = new AbortController();
  let expired = false;
  let answered = false;
  const cancel = after(timeoutMs, () => {
    expired = true;
    abort.abort();
  });
  try {
    const res = await fetcher(url, { signal: abort.signal, ...(headers ? { headers } : {}) });
    answered = true;
    // The declared length is of the body as sent; a compressed one may still
    // inflate past the cap, which the count below catches.
    const declared = Number(res.headers.get('content-length'));
    if (Number.isFinite(declared) && declared > maxBytes) throw new Error(tooLargeText(maxBytes));
    return { status: res.status, text: await readCapped(res, maxBytes, abort.signal) };
  } catch (err) {
    if (expired) throw answered ? new Error(timedOutText(timeoutMs)) : connectFailed(timedOutText(timeoutMs));
    throw err;
  } finally {
    cancel();
    abort.abort();
  }
}

async function readCapped(res: Response, maxBytes: number, signal: AbortSignal): Promise<string> {
  if (!res.body) return '';
  const reader = res.body.getReader();
  // A reader cancelled by the time-out ends as if the body were complete:
  // the signal, not the read, says whether it was.
  const stop = () => void reader.cancel().catch(() => undefined);
  signal.addEventListener('abort', stop, { once: true });
  const decoder = new TextDecoder();
  let bytes = 0;
  let text = '';
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (signal.aborted) throw new Error('aborted');
      if (done) break;
      bytes += value.byteLength;
      if (bytes > maxBytes) {
        stop();
        throw new Error(tooLargeText(maxBytes));
      }
      text += decoder.decode(value, { stream: true });
    }
    return text + decoder.decode();
  } finally {
    signal.removeEventListener('abort', stop);
  }
}

/**
 * `work`, or a failure with `message` once `ms` have passed without its
 * answer. The work itself goes on; only its late answer is dropped.
 */
export function withinTime<T>(work: Promise<T>, ms: number, message: string): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const cancel = after(ms, () => reject(new Error(message)));
    work.then(
      (v) => {
        cancel();
        resolve(v);
      },
      (err: unknown) => {
        cancel();
        reject(err instanceof Error ? err : new Error(String(err)));
      },
    );
  });
}

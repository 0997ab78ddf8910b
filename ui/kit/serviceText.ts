// The services the page reads for itself (forecast, place search, lyrics). In
// the desktop they go through the host's downloader, which follows redirects
// by its own rules (https only, never to this machine, at most 10) and can read
// where one leads: the web view never shows the page that, so a redirect the
// page asked for itself could only fail. The browser preview has no host and
// uses the page's own fetch.
import { invokeStrict, isDesktop } from '../host/bridge';
import { pageText, pageTimeoutMs, timedOutText, tooLargeText, withinTime, type Fetcher, type PageAnswer, type PageFetchOptions } from './pageFetch';

/** The UTF-8 length of `text`, or anything past `limit` once it is certainly past it. */
function utf8Length(text: string, limit: number): number {
  // A UTF-16 unit is at least one byte and at most three.
  if (text.length > limit) return text.length;
  if (text.length * 3 <= limit) return text.length;
  return new TextEncoder().encode(text).byteLength;
}

/**
 * GET `url`: its status and body. In the desktop a status outside 2xx fails
 * with the host's words ("server menjawab HTTP 404"), as does any refused
 * redirect; the answer keeps the page's time-out and byte cap for its kind
 * (the host's own are larger). `options.headers` are sent by the preview only.
 */
export async function serviceText(url: string, options: PageFetchOptions, fetcher?: Fetcher): Promise<PageAnswer> {
  if (!isDesktop) return pageText(url, options, fetcher);
  const timeoutMs = options.timeoutMs ?? pageTimeoutMs;
  const text = await withinTime(invokeStrict('fetch_text', { url }), timeoutMs, 'gagal terhubung: ' + timedOutText(timeoutMs));
  if (typeof text !== 'string') throw new Error('jawaban tidak valid');
  if (utf8Length(text, options.maxBytes) > options.maxBytes) throw new Error(tooLargeText(options.maxBytes));
  return { status: 200, text };
}

// Machine translation through two public engines in turn, the text cut into
// chunks that fit each engine's address length, three chunks at a time.
import { invokeStrict, isDesktop } from '../host/bridge';
import { localeTag, uiLanguage } from '../i18n/language';
import { answerCaps, pageText, timedOutText, withinTime } from '../kit/pageFetch';
import { sleep } from '../kit/timers';
import { createStore, type Store } from '../state/store';
import { savedRecord } from '../state/stores';

// A pair where the display-name tag differs from the engine code.
const rows: readonly (string | readonly [string, string])[] = [
  'id',
  'en',
  'ar',
  ['zh-CN', 'zh-Hans'] as const,
  ['zh-TW', 'zh-Hant'] as const,
  'nl',
  'fr',
  'de',
  'hi',
  'it',
  'ja',
  'jv',
  'ko',
  'ms',
  'pt',
  'ru',
  'es',
  'su',
  'th',
  'tr',
  'vi',
  ['tl', 'fil'] as const,
  'pl',
  'sv',
  'uk',
  'bn',
  'ta',
  'fa',
  'ur',
  'el',
  'he',
  'sw',
];

export const translateLanguages: readonly { code: string; tag: string }[] = rows.map((row) =>
  typeof row === 'string' ? { code: row, tag: row } : { code: row[0], tag: row[1] },
);

export const maxInput = 5000;
export const googleChunk = 4500;
export const myMemoryChunk = 400;
export const maxInFlight = 3;
export const retryDelayMs = 500;
/**
 * How long one engine may take over all its chunks, retries included, before
 * the next one takes over: with both silent the panel fails after twice this,
 * not after every download's own time-out in turn.
 */
export const engineLimitMs = 15_000;
/** The preview's downloads keep the host's time-out and size cap. */
const previewLimitMs = 30_000;

export interface TranslateState {
  text: string;
  from: string;
  to: string;
}

export interface TranslateResult {
  text: string;
  detected?: string;
  translit?: string;
  source: 'google' | 'mymemory';
}

export const translateKey = 'nimbara.translate.v1';
export const knownCode = (code: unknown): code is string => translateLanguages.some((l) => l.code === code);

let store: Store<TranslateState> | undefined;

/** The panel's store, made on first use: its default target follows the page language. */
export function translateStore(): Store<TranslateState> {
  if (!store) {
    const defaults: TranslateState = { text: '', from: 'auto', to: uiLanguage() === 'id' ? 'id' : 'en' };
    store = createStore(defaults, translateKey, ['from', 'to'], {
      // The chosen languages are the user's: saved, checked and kept aside as the shared records are.
      ...savedRecord(translateKey),
      // A hand-edited code would leave the drop-downs without a matching entry.
      repair: (s) => ({
        ...s,
        text: '',
        from: s.from === 'auto' || knownCode(s.from) ? s.from : defaults.from,
        to: knownCode(s.to) ? s.to : defaults.to,
      }),
    });
  }
  return store;
}

/** Forgets the store so the next use loads it again (a new page in tests). */
export function dropTranslateStore(): void {
  store = undefined;
}

const displayNames = new Map<string, Intl.DisplayNames | null>();

/** The platform's name of a language in the given locale; the code itself when it has none. */
export function languageName(code: string, locale: string = localeTag()): string {
  const tag = translateLanguages.find((l) => l.code === code)?.tag ?? code;
  let names = displayNames.get(locale);
  if (names === undefined) {
    try {
      names = new Intl.DisplayNames(locale, { type: 'language' });
    } catch {
      names = null;
    }
    displayNames.set(locale, names);
  }
  try {
    return names?.of(tag) || code;
  } catch {
    return code;
  }
}

const loneSurrogate = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** Lone surrogates become U+FFFD: the address encoder refuses them. */
export function wellFormed(text: string): string {
  return text.replace(loneSurrogate, '\uFFFD');
}

/** The first `max` UTF-16 units, one fewer when the cut would split a surrogate pair. */
export function cutText(text: string, max = maxInput): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? max - 1 : max);
}

const encodedLength = (s: string) => encodeURIComponent(s).length;
const sentencePattern = /[^\n.!?。！？]+[\n.!?。！？]*\s*|[\n.!?。！？]+\s*/g;
const wordPattern = /\s+|\S+\s*/g;

/**
 * Consecutive pieces of the text whose address-encoded length stays within
 * `limit`: whole sentences where they fit, else whole words, else code points.
 */
export function chunkText(text: string, limit: number): string[] {
  const chunks: string[] = [];
  let current = '';
  let size = 0;
  const close = () => {
    if (current) chunks.push(current);
    current = '';
    size = 0;
  };
  const place = (piece: string, tooLong: (piece: string) => void) => {
    // Encoded length adds up piece by piece: pieces never split a surrogate pair.
    const n = encodedLength(piece);
    if (size + n <= limit) {
      current += piece;
      size += n;
      return;
    }
    close();
    if (n <= limit) {
      current = piece;
      size = n;
    } else {
      tooLong(piece);
    }
  };
  const byCodePoint = (word: string) => {
    for (const cp of word) {
      const n = encodedLength(cp);
      if (current && size + n > limit) close();
      current += cp;
      size += n;
    }
  };
  const clean = wellFormed(text);
  for (const sentence of clean.match(sentencePattern) ?? []) {
    place(sentence, (s) => {
      for (const word of s.match(wordPattern) ?? []) place(word, byCodePoint);
    });
  }
  close();
  return chunks;
}

export type FetchText = (url: string) => Promise<string>;

/** One download: through the host in the desktop, the page's own fetch in the preview. */
export async function fetchTranslation(url: string): Promise<string> {
  if (isDesktop) return invokeStrict('fetch_text', { url });
  const res = await pageText(url, { maxBytes: answerCaps.hostLike, timeoutMs: previewLimitMs });
  if (res.status < 200 || res.status > 299) throw new Error(`HTTP ${res.status}`);
  return res.text;
}

/** A failed download is tried once more after a short pause; that attempt's outcome stands. */
export async function fetchWithRetry(url: string, fetchText: FetchText = fetchTranslation): Promise<string> {
  try {
    return await fetchText(url);
  } catch {
    await sleep(retryDelayMs);
    return fetchText(url);
  }
}

export const googleUrl = 'https://translate.googleapis.com/translate_a/single';
export const myMemoryUrl = 'https://api.mymemory.translated.net/get';

const detectedCodeMap: Readonly<Record<string, string>> = { iw: 'he', jw: 'jv', zh: 'zh-CN', fil: 'tl' };

export async function translateViaGoogle(
  chunk: string,
  from: string,
  to: string,
  fetchText: FetchText = fetchTranslation,
): Promise<TranslateResult> {
  const query = [
    ['client', 'gtx'],
    ['sl', from],
    ['tl', to],
    ['dt', 't'],
    ['dt', 'rm'],
    ['q', chunk],
  ]
    .map(([k, v]) => `${k}=${encodeURIComponent(v as string)}`)
    .join('&');
  const answer: unknown = JSON.parse(await fetchWithRetry(`${googleUrl}?${query}`, fetchText));
  const top = Array.isArray(answer) ? answer : [];
  const segments: unknown[] = Array.isArray(top[0]) ? top[0] : [];
  if (segments.length === 0) throw new Error('jawaban kosong');
  let text = '';
  let translit = '';
  for (const seg of segments) {
    if (!Array.isArray(seg)) continue;
    if (typeof seg[0] === 'string') text += seg[0];
    else if (typeof seg[2] === 'string') translit += seg[2];
  }
  const detected = typeof top[2] === 'string' ? ((Object.hasOwn(detectedCodeMap, top[2]) ? detectedCodeMap[top[2]] : undefined) ?? top[2]) : undefined;
  return { text, ...(detected ? { detected } : {}), ...(translit ? { translit } : {}), source: 'google' };
}

export async function translateViaMyMemory(
  chunk: string,
  from: string,
  to: string,
  fetchText: FetchText = fetchTranslation,
): Promise<TranslateResult> {
  const pair = `${from === 'auto' ? 'Autodetect' : from}|${to}`;
  const url = `${myMemoryUrl}?q=${encodeURIComponent(chunk)}&langpair=${encodeURIComponent(pair)}`;
  const answer = JSON.parse(await fetchWithRetry(url, fetchText)) as {
    responseData?: { translatedText?: unknown; detectedLanguage?: unknown };
    responseStatus?: unknown;
  } | null;
  const data = answer?.responseData;
  const text = data?.translatedText;
  if (typeof text !== 'string' || Number(answer?.responseStatus) >= 400) throw new Error('jawaban tidak valid');
  const lang = data?.detectedLanguage;
  const detected = typeof lang === 'string' && lang ? lang.toLowerCase().split('-')[0] : undefined;
  return { text, ...(detected ? { detected } : {}), source: 'mymemory' };
}

type Engine = (chunk: string, from: string, to: string, fetchText: FetchText) => Promise<TranslateResult>;

/**
 * A few workers share one counter; after the first failure, or once the run
 * is past its time, no new chunk is started.
 */
async function runChunks(
  chunks: string[],
  engine: Engine,
  source: TranslateResult['source'],
  from: string,
  to: string,
  fetchText: FetchText,
  overdue: () => boolean,
): Promise<TranslateResult> {
  const results: TranslateResult[] = [];
  let next = 0;
  let failed = false;
  const worker = async () => {
    while (!failed && !overdue() && next < chunks.length) {
      const i = next++;
      const chunk = chunks[i] as string;
      if (!chunk.trim()) {
        results[i] = { text: chunk, source };
        continue;
      }
      try {
        results[i] = await engine(chunk, from, to, fetchText);
      } catch (err) {
        failed = true;
        throw err;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(maxInFlight, chunks.length) }, worker));

  let text = '';
  chunks.forEach((chunk, i) => {
    const trailing = /\s*$/.exec(chunk)?.[0] ?? '';
    text += (results[i]?.text ?? '').trimEnd() + trailing;
  });
  const translits = results.map((r) => r.translit).filter((t): t is string => !!t);
  const detected = results.find((r) => r.detected)?.detected;
  return {
    text,
    ...(detected ? { detected } : {}),
    ...(translits.length ? { translit: translits.join(' ') } : {}),
    source: results[0]?.source ?? source,
  };
}

/** Fails with the first engine's error when both engines fail. */
export async function translateText(
  input: string,
  from: string,
  to: string,
  fetchText: FetchText = fetchTranslation,
): Promise<TranslateResult> {
  const text = wellFormed(cutText(input));
  if (!text.trim()) return { text: '', source: 'google' };
  if (from === to) return { text, detected: from, source: 'google' };
  const bounded = (chunks: string[], engine: Engine, source: TranslateResult['source']) => {
    let over = false;
    const run = runChunks(chunks, engine, source, from, to, fetchText, () => over);
    return withinTime(run, engineLimitMs, timedOutText(engineLimitMs)).finally(() => {
      over = true;
    });
  };
  try {
    return await bounded(chunkText(text, googleChunk), translateViaGoogle, 'google');
  } catch (first) {
    try {
      return await bounded(chunkText(text, myMemoryChunk), translateViaMyMemory, 'mymemory');
    } catch {
      throw first;
    }
  }
}

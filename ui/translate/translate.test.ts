import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setPageLanguage } from '../i18n/language';
import { memoryStorage } from '../app/testSupport';
import {
  chunkText,
  cutText,
  dropTranslateStore,
  engineLimitMs,
  googleChunk,
  languageName,
  myMemoryChunk,
  translateKey,
  translateLanguages,
  translateStore,
  translateText,
  type FetchText,
} from './translate';

const google = (text: string, detected = 'en', translit?: string) =>
  JSON.stringify([[[text, 'src', null, null], ...(translit ? [[null, null, translit]] : [])], null, detected]);
const myMemory = (text: string, status: number | string = 200, lang = 'en-GB') =>
  JSON.stringify({ responseData: { translatedText: text, detectedLanguage: lang }, responseStatus: status });

/** The `q` value of an engine address. */
const queryText = (url: string) => decodeURIComponent(/[?&]q=([^&]*)/.exec(url)?.[1] ?? '');

/** A fake download that answers per engine; records every address and the most requests open at once. */
function engines(answer: { google?: (q: string, url: string) => string; myMemory?: (q: string, url: string) => string }) {
  const urls: string[] = [];
  let open = 0;
  let peak = 0;
  const fetchText = vi.fn<FetchText>(async (url) => {
    urls.push(url);
    open += 1;
    peak = Math.max(peak, open);
    await new Promise((r) => setTimeout(r, 5));
    open -= 1;
    const which = url.startsWith('https://translate.googleapis.com/translate_a/single?') ? answer.google : answer.myMemory;
    if (!which) throw new Error('gagal terhubung: refused');
    return which(queryText(url), url);
  });
  return { fetchText, urls, peak: () => peak };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** Runs a translation to its end on the fake clock. */
async function settle<T>(promise: Promise<T>): Promise<T> {
  const outcome = promise.then(
    (value) => ({ value }),
    (error: Error) => ({ error }),
  );
  await vi.runAllTimersAsync();
  const done = await outcome;
  if ('error' in done) throw done.error;
  return done.value;
}

describe('chunkText', () => {
  it('keeps 4,000 ASCII letters in one sentence as one chunk for the first engine', () => {
    expect(chunkText('a'.repeat(4000), googleChunk)).toEqual(['a'.repeat(4000)]);
  });

  it('cuts 5,000 Arabic letters by encoded length: 7 chunks for the first engine, 76 for the second', () => {
    const text = 'ب'.repeat(5000);
    const first = chunkText(text, googleChunk);
    const second = chunkText(text, myMemoryChunk);
    expect(first.map((c) => c.length)).toEqual([750, 750, 750, 750, 750, 750, 500]);
    expect(second).toHaveLength(76);
    expect(second.join('')).toBe(text);
    expect(Math.max(...second.map((c) => encodeURIComponent(c).length))).toBeLessThanOrEqual(myMemoryChunk);
  });

  it('fills chunks sentence by sentence, then word by word', () => {
    // Encoded, a space counts three: "One%20two.%20" is 13 and "Three%20four!%20" 16.
    expect(chunkText('One two. Three four! Five', 15)).toEqual(['One two. ', 'Three ', 'four! Five']);
    expect(chunkText('\n\nHi.\n\nYo', 100)).toEqual(['\n\nHi.\n\nYo']);
  });

  it('never splits a surrogate pair and survives lone surrogates', () => {
    const text = `${'x'.repeat(10)}😀${'y'.repeat(10)}`;
    for (const chunk of chunkText(text, 12)) expect(() => encodeURIComponent(chunk)).not.toThrow();
    expect(chunkText('a\uD800b', 100)).toEqual(['a\uFFFDb']);
  });
});

describe('cutText', () => {
  it('cuts at 5,000 units but never between the halves of an emoji', () => {
    const text = `${'a'.repeat(4999)}😀b`;
    expect(cutText(text)).toBe('a'.repeat(4999));
    expect(cutText(`${'a'.repeat(4998)}😀b`)).toBe(`${'a'.repeat(4998)}😀`);
  });
});

describe('translateText', () => {
  it('answers at once without a request for a blank text or equal languages', async () => {
    const { fetchText } = engines({});
    expect(await translateText(' \n ', 'en', 'id', fetchText)).toEqual({ text: '', source: 'google' });
    expect(await translateText('Halo', 'id', 'id', fetchText)).toEqual({ text: 'Halo', detected: 'id', source: 'google' });
    expect(fetchText).not.toHaveBeenCalled();
  });

  it('asks the first engine with its keys in order and reads the detected language', async () => {
    const { fetchText, urls } = engines({ google: (q) => google(q.toUpperCase(), 'iw', 'shalom') });
    const result = await settle(translateText('a b&c', 'auto', 'en', fetchText));
    expect(urls).toEqual(['https://translate.googleapis.com/translate_a/single?client=gtx&sl=auto&tl=en&dt=t&dt=rm&q=a%20b%26c']);
    expect(result).toEqual({ text: 'A B&C', detected: 'he', translit: 'shalom', source: 'google' });
  });

  // An engine that marks the words it translated and loses the trailing line breaks.
  const wrapping = (q: string) => google(q.replace(/\S(?:[\s\S]*\S)?/, (m) => `<${m}>`).trimEnd());

  it('keeps the paragraph break between chunks', async () => {
    // 3,600 encoded characters each: two do not fit one chunk.
    const paragraph = `${'wörd '.repeat(300).trim()}.`;
    const { fetchText, urls } = engines({ google: wrapping });
    const result = await settle(translateText(`${paragraph}\n\n${paragraph}`, 'en', 'id', fetchText));
    expect(urls).toHaveLength(2);
    expect(result.text).toBe(`<${paragraph}>\n\n<${paragraph}>`);
  });

  it('passes a chunk of blank lines through without a request', async () => {
    const text = `${'\n'.repeat(1600)}Hello world.`;
    expect(chunkText(text, googleChunk)[0]).toBe('\n'.repeat(1500));
    const { fetchText, urls } = engines({ google: wrapping });
    const result = await settle(translateText(text, 'en', 'id', fetchText));
    expect(urls).toHaveLength(1);
    expect(result.text).toBe(`${'\n'.repeat(1600)}<Hello world.>`);
  });

  it('falls over to the second engine when the first answers no segments', async () => {
    const { fetchText, urls } = engines({ google: () => JSON.stringify([[], null, 'en']), myMemory: (q) => myMemory(q.toUpperCase()) });
    const result = await settle(translateText('hello there', 'auto', 'id', fetchText));
    expect(result).toEqual({ text: 'HELLO THERE', detected: 'en', source: 'mymemory' });
    expect(urls.at(-1)).toBe('https://api.mymemory.translated.net/get?q=hello%20there&langpair=Autodetect%7Cid');
  });

  it('fails with the first engine’s error when the second answers status "403"', async () => {
    const { fetchText } = engines({ google: () => JSON.stringify([[]]), myMemory: (q) => myMemory(q, '403') });
    await expect(settle(translateText('hello', 'en', 'id', fetchText))).rejects.toThrow('jawaban kosong');
  });

  it('tries a failed request once more after 500 ms', async () => {
    let calls = 0;
    const fetchText = vi.fn<FetchText>(async (url) => {
      calls += 1;
      if (calls === 1) throw new Error('server menjawab HTTP 503');
      return google(queryText(url));
    });
    const promise = translateText('hi', 'en', 'id', fetchText);
    await vi.advanceTimersByTimeAsync(499);
    expect(fetchText).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchText).toHaveBeenCalledTimes(2);
    expect((await promise).text).toBe('hi');
  });

  it('keeps at most three requests open and starts no chunk after the first failure', async () => {
    const text = 'ب'.repeat(5000);
    const ok = engines({ google: (q) => google(q) });
    expect((await settle(translateText(text, 'ar', 'en', ok.fetchText))).text).toBe(text);
    expect(ok.urls).toHaveLength(7);
    expect(ok.peak()).toBe(3);

    // An unreadable answer is no failed download, so it is not retried; the other two chunks
    // under way finish, and none of the remaining four is started.
    const failing = engines({ google: () => 'not json' });
    await expect(settle(translateText(text, 'ar', 'en', failing.fetchText))).rejects.toThrow(SyntaxError);
    expect(failing.urls.filter((u) => u.includes('googleapis')).length).toBe(3);
  });

  it.each([
    ['both engines are silent', false, 2 * engineLimitMs, 'Operation timed out after 15000 milliseconds'],
    ['only the first engine is silent', true, engineLimitMs, null],
  ])('gives each engine its own time when %s', async (_, backupAnswers, took, error) => {
    const urls: string[] = [];
    const fetchText = vi.fn<FetchText>((url) => {
      urls.push(url);
      return backupAnswers && url.startsWith('https://api.mymemory') ? Promise.resolve(myMemory('halo')) : new Promise(() => undefined);
    });
    const start = Date.now();
    const outcome = translateText('hello', 'en', 'id', fetchText).then(
      (r) => ({ r: r.source, at: Date.now() }),
      (e: Error) => ({ e: e.message, at: Date.now() }),
    );
    await vi.advanceTimersByTimeAsync(3 * engineLimitMs);
    const done = await outcome;
    expect(done.at - start).toBe(took);
    expect('e' in done ? done.e : null).toBe(error);
    if (!backupAnswers) expect(urls.map((u) => new URL(u).host)).toEqual(['translate.googleapis.com', 'api.mymemory.translated.net']);
  });

  it('starts no further chunk of an engine whose time is up', async () => {
    const text = 'ب'.repeat(5000);
    const hosts: string[] = [];
    // Every chunk answers, but only after 10 s: each engine gets two rounds of three under way.
    const fetchText = vi.fn<FetchText>(async (url) => {
      hosts.push(new URL(url).host);
      await new Promise((r) => setTimeout(r, 10_000));
      return url.includes('googleapis') ? google(queryText(url)) : myMemory(queryText(url));
    });
    const outcome = translateText(text, 'ar', 'en', fetchText).catch((e: Error) => e.message);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(await outcome).toBe('Operation timed out after 15000 milliseconds');
    expect(hosts.filter((h) => h === 'translate.googleapis.com')).toHaveLength(6);
    expect(hosts.filter((h) => h === 'api.mymemory.translated.net')).toHaveLength(6);
  });

  it('translates a text whose 5,000th unit is the first half of an emoji', async () => {
    const { fetchText } = engines({ google: (q) => google(q) });
    const result = await settle(translateText(`${'a '.repeat(2499)}b😀 tail`, 'en', 'id', fetchText));
    expect(result.text.endsWith('b')).toBe(true);
  });
});

describe('translateStore', () => {
  afterEach(() => dropTranslateStore());

  it('keeps only the languages and defaults the target to the page language', async () => {
    setPageLanguage('id');
    const mem = memoryStorage({ [translateKey]: JSON.stringify({ from: 'ja', to: 'klingon', text: 'old', recent: ['ko'] }) });
    vi.stubGlobal('localStorage', mem.storage);
    const store = translateStore();
    expect(store.get()).toEqual({ text: '', from: 'ja', to: 'id', recent: ['ko'] });
    store.set({ text: 'konnichiwa', to: 'en' });
    await vi.advanceTimersByTimeAsync(200);
    // The typed text stays in memory; a field another build keeps is written back.
    expect(JSON.parse(mem.data.get(translateKey) ?? '')).toEqual({ from: 'ja', to: 'en', recent: ['ko'] });
    setPageLanguage('en');
  });
});

describe('languageName', () => {
  it('names the 32 languages by their tags and falls back to the code', () => {
    expect(translateLanguages).toHaveLength(32);
    expect(languageName('zh-TW', 'en-US')).toBe('Traditional Chinese');
    expect(languageName('tl', 'en-US')).toBe('Filipino');
    expect(languageName('he', 'id-ID')).toBe('Ibrani');
    expect(languageName('zz', 'en-US')).toBe('zz');
  });
});

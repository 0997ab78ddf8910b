import { describe, expect, it } from 'vitest';
import { fetchLyricsJson, findLyrics, type FetchJson } from './lyrics';

const synced = (t: string) => `[00:${t}]line at ${t}`;

/** A service stand-in: answers by path, records every address asked. */
function service(answers: { get?: unknown; search?: unknown }) {
  const asked: string[] = [];
  const fetchJson: FetchJson = async (address) => {
    asked.push(address);
    const path = new URL(address).pathname;
    const answer = path === '/api/get' ? answers.get : path === '/api/search' ? answers.search : undefined;
    if (answer === undefined) throw new Error('404');
    if (answer instanceof Error) throw answer;
    return answer;
  };
  return { asked, fetchJson };
}

describe('findLyrics', () => {
  it('asks the exact track first, in form encoding, with the first artist and the cleaned title', async () => {
    const s = service({ get: { syncedLyrics: synced('05.00'), plainLyrics: 'line' } });
    const found = await findLyrics('Song Name (feat. X)', 'Alpha, Beta & Gamma', 'The Album', 242.6, s.fetchJson);
    expect(s.asked).toEqual([
      'https://lrclib.net/api/get?track_name=Song+Name&artist_name=Alpha&album_name=The+Album&duration=243',
    ]);
    expect(found).toEqual({ lines: [{ t: 5, text: 'line at 05.00' }], plain: 'line' });
  });

  it('leaves out an empty album and a zero duration', async () => {
    const s = service({ get: { plainLyrics: 'words' } });
    expect(await findLyrics('A&B=C', 'Me', '', 0, s.fetchJson)).toEqual({ lines: null, plain: 'words' });
    expect(s.asked).toEqual(['https://lrclib.net/api/get?track_name=A%26B%3DC&artist_name=Me']);
  });

  it('takes a timed text without one valid tag as an empty list', async () => {
    const s = service({ get: { syncedLyrics: 'no tags here', plainLyrics: null } });
    expect(await findLyrics('T', 'A', '', 10, s.fetchJson)).toEqual({ lines: [], plain: null });
    expect(s.asked).toHaveLength(1);
  });

  it.each([
    ['a 404', undefined],
    ['an answer that is no JSON', new SyntaxError('Unexpected token <')],
    ['an answer with neither text', { syncedLyrics: '', plainLyrics: '' }],
    ['a JSON null', null],
  ])('falls back to the search after %s, with one percent-encoded q', async (_what, get) => {
    const s = service({ get, search: [{ plainLyrics: 'from search' }] });
    expect(await findLyrics('Song Name', 'Alpha & Beta', 'Al', 200, s.fetchJson)).toEqual({
      lines: null,
      plain: 'from search',
    });
    expect(s.asked[1]).toBe('https://lrclib.net/api/search?q=Alpha%20Song%20Name');
  });

  it.each([
    {
      what: 'the timed record nearest in length',
      seconds: 200,
      records: [
        { syncedLyrics: synced('01.00'), duration: 150 },
        { syncedLyrics: synced('02.00'), duration: 205 },
        { syncedLyrics: synced('03.00'), duration: 196 },
      ],
      t: 3,
    },
    {
      what: 'the earlier of two at equal distance',
      seconds: 200,
      records: [
        { plainLyrics: 'plain first' },
        { syncedLyrics: synced('04.00'), duration: 190 },
        { syncedLyrics: synced('05.00'), duration: 210 },
      ],
      t: 4,
    },
    {
      what: 'a missing or mistyped duration as 0 for a track of length 0',
      seconds: 0,
      records: [
        { syncedLyrics: synced('06.00'), duration: 120 },
        { syncedLyrics: synced('07.00'), duration: '120' },
        { syncedLyrics: synced('08.00') },
      ],
      t: 7,
    },
  ])('picks $what', async ({ seconds, records, t }) => {
    const s = service({ search: records });
    const found = await findLyrics('T', 'A', '', seconds, s.fetchJson);
    expect(found.lines?.[0]?.t).toBe(t);
  });

  it.each([
    ['a search answer that is not a list', { syncedLyrics: synced('01.00') }],
    ['records with no text', [{ syncedLyrics: '', plainLyrics: '' }, null, 'x']],
    ['a failing search', new Error('500')],
  ])('ends in nothing found after %s', async (_what, search) => {
    const s = service({ search });
    expect(await findLyrics('T', 'A', '', 1, s.fetchJson)).toEqual({ lines: null, plain: null });
    expect(s.asked).toHaveLength(2);
  });
});

describe('fetchLyricsJson', () => {
  const answering = (status: number, body: string) => {
    const calls: [string, RequestInit | undefined][] = [];
    const fetcher = (async (url: string, init?: RequestInit) => {
      calls.push([url, init]);
      return new Response(body, { status });
    }) as typeof fetch;
    return { calls, fetcher };
  };

  it('asks for JSON and answers it parsed', async () => {
    const f = answering(200, '{"plainLyrics":"x"}');
    expect(await fetchLyricsJson('https://lrclib.net/api/get?x=1', f.fetcher)).toEqual({ plainLyrics: 'x' });
    expect(f.calls[0]?.[1]?.headers).toEqual({ Accept: 'application/json' });
  });

  it.each([
    [404, '{"code":404}', '404'],
    [503, '', '503'],
    [200, `{"plainLyrics":"${'la '.repeat(1_000_000)}"}`, 'data terlalu besar'],
  ])('fails on status %s: with its number, or past the lyrics cap', async (status, body, message) => {
    await expect(fetchLyricsJson('https://x/', answering(status, body).fetcher)).rejects.toThrow(message);
  });

  it('fails on an HTML answer', async () => {
    await expect(fetchLyricsJson('https://x/', answering(200, '<html></html>').fetcher)).rejects.toThrow();
  });
});

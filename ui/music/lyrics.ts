// Lyrics from LRCLIB, asked through the host's downloader (the page's own fetch
// in the preview): first the exact track, then a free search. Every failure
// ends quietly in "nothing found".
import { answerCaps, type Fetcher } from '../kit/pageFetch';
import { serviceText } from '../kit/serviceText';
import type { LyricLine } from '../state/records';
import { boundedPlain, parseLrc } from './lrc';
import { cleanTrackTitle, searchArtist } from './searchTerms';

export const lyricsBase = 'https://lrclib.net/api';

export interface FoundLyrics {
  lines: LyricLine[] | null;
  plain: string | null;
}

export type FetchJson = (address: string) => Promise<unknown>;

/**
 * A GET that answers parsed JSON; a status outside 2xx fails with its number,
 * as do a service that takes too long and an answer past the lyrics cap.
 */
export async function fetchLyricsJson(address: string, fetcher?: Fetcher): Promise<unknown> {
  const res = await serviceText(address, { maxBytes: answerCaps.lyrics, headers: { Accept: 'application/json' } }, fetcher);
  if (res.status < 200 || res.status > 299) throw new Error(String(res.status));
  return JSON.parse(res.text) as unknown;
}

const nonEmptyText = (v: unknown): v is string => typeof v === 'string' && v !== '';

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function convert(rec: Record<string, unknown>): FoundLyrics {
  return {
    lines: nonEmptyText(rec.syncedLyrics) ? parseLrc(rec.syncedLyrics) : null,
    plain: typeof rec.plainLyrics === 'string' ? boundedPlain(rec.plainLyrics) : null,
  };
}

export function exactAddress(title: string, artist: string, album: string, seconds: number): string {
  const q = new URLSearchParams({ track_name: title, artist_name: artist });
  if (album !== '') q.set('album_name', album);
  if (seconds > 0) q.set('duration', String(Math.round(seconds)));
  return `${lyricsBase}/get?${q.toString()}`;
}

export function searchAddress(title: string, artist: string): string {
  return `${lyricsBase}/search?q=${encodeURIComponent(`${artist} ${title}`.trim())}`;
}

const durationOf = (rec: Record<string, unknown>) =>
  typeof rec.duration === 'number' && Number.isFinite(rec.duration) ? rec.duration : 0;

/** Of a search answer: the timed record nearest in length, else the first with plain text. */
export function pickSearchRecord(answer: unknown, seconds: number): Record<string, unknown> | null {
  if (!Array.isArray(answer)) return null;
  const records = answer.filter(isRecord);
  let best: Record<string, unknown> | null = null;
  let bestDistance = Infinity;
  for (const rec of records) {
    if (!nonEmptyText(rec.syncedLyrics)) continue;
    const distance = Math.abs(durationOf(rec) - seconds);
    // Strictly nearer only, so the earlier of two equal ones stays.
    if (distance < bestDistance) {
      best = rec;
      bestDistance = distance;
    }
  }
  return best ?? records.find((rec) => nonEmptyText(rec.plainLyrics)) ?? null;
}

export async function findLyrics(
  title: string,
  artist: string,
  album: string,
  seconds: number,
  fetchJson: FetchJson = (address) => fetchLyricsJson(address),
): Promise<FoundLyrics> {
  const name = cleanTrackTitle(title);
  const who = searchArtist(artist);
  const length = Number.isFinite(seconds) ? seconds : 0;
  try {
    const answer = await fetchJson(exactAddress(name, who, album, length));
    if (isRecord(answer)) {
      const found = convert(answer);
      if (found.lines !== null || nonEmptyText(found.plain)) return found;
    }
  } catch {
    // No match, no connection or no JSON: the search may still know it.
  }
  try {
    const rec = pickSearchRecord(await fetchJson(searchAddress(name, who)), length);
    if (rec) return convert(rec);
  } catch {
    // Nothing found either way.
  }
  return { lines: null, plain: null };
}

// The media store's writer: host reports in, lyrics searches out. The store
// itself (media, cover, colour, lyrics) is the page's media store, which the
// island and the closed carousel read too.
import type { MediaInfo } from '../host/contract';
import { mediaStore } from '../state/live';
import { offerTrackPopup } from '../system/activity';
import { findLyrics, type FoundLyrics } from './lyrics';
import { mediaStep } from './mediaState';

type Finder = (title: string, artist: string, album: string, seconds: number) => Promise<FoundLyrics>;

let finder: Finder = findLyrics;

/** Tests swap the lyrics service out; answers the function that puts it back. */
export function setLyricsFinder(f: Finder): () => void {
  const before = finder;
  finder = f;
  return () => {
    finder = before;
  };
}

/** Starts the lyrics search for a track; a result for a track no longer current is dropped. */
export function loadLyrics(record: MediaInfo): void {
  const { key } = record;
  if (mediaStore.get().lyrics?.key !== key) {
    mediaStore.set({ lyrics: { key, loading: true, lines: null, plain: null } });
  }
  void finder(record.title, record.artist, record.album, record.durationMs / 1000).then((found) => {
    if (mediaStore.get().lyrics?.key !== key) return;
    mediaStore.set({ lyrics: { key, loading: false, lines: found.lines, plain: found.plain } });
  });
}

const isRecord = (v: unknown): v is MediaInfo => typeof v === 'object' && v !== null && typeof (v as MediaInfo).key === 'string';

/** One host report: `get_media`'s answer at start, then every `media://update`. */
export function applyMediaUpdate(info: MediaInfo): void {
  if (!isRecord(info)) return;
  const step = mediaStep(mediaStore.get(), info, Date.now());
  mediaStore.set(step.patch);
  if (step.lyricsFor) {
    offerTrackPopup(step.previous, step.lyricsFor);
    loadLyrics(step.lyricsFor);
  }
}

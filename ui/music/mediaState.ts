// How one host media report changes the page's media state, and the playback
// position between reports. Pure: the store side lives in store.ts.
import type { MediaInfo } from '../host/contract';
import type { LyricsState } from '../state/records';

export interface MediaFields {
  media: MediaInfo | null;
  mediaAt: number;
  art: string | null;
  artColor: string | null;
  lyrics: LyricsState | null;
}

/** A report shows a track when a session is there and it has a title. */
export function showsTrack(media: MediaInfo | null | undefined): media is MediaInfo {
  return !!media && media.hasSession === true && typeof media.title === 'string' && media.title !== '';
}

/** Playback position in ms: the report's, moved on by the time since it came while playing. */
export function estimatePositionMs(media: MediaInfo, mediaAt: number, now: number): number {
  return media.playing ? media.positionMs + (now - mediaAt) : media.positionMs;
}

/** Share of the track played, 0..1; 0 without a length. */
export function playedShare(positionMs: number, durationMs: number): number {
  return durationMs > 0 ? Math.max(0, Math.min(1, positionMs / durationMs)) : 0;
}

export interface MediaStep {
  patch: Partial<MediaFields>;
  /** A different track (or the first one) arrived. */
  changed: boolean;
  /** The media before this report, for the track pop-up. */
  previous: MediaInfo | null;
  /** The lyrics search to start, when the new track shows a title. */
  lyricsFor: MediaInfo | null;
}

/** What one report does to the state; the caller writes `patch` in one update. */
export function mediaStep(state: MediaFields, record: MediaInfo, now: number): MediaStep {
  const previous = state.media;
  const changed = previous === null || previous.key !== record.key;
  const patch: Partial<MediaFields> = { media: record, mediaAt: now };
  const art = record.art ?? null;
  let lyricsFor: MediaInfo | null = null;
  if (changed) {
    patch.art = art;
    // The cover watcher runs only when the address changes, so two tracks of
    // one album in a row must keep the colour they already have.
    if (art === null || art !== state.art) patch.artColor = null;
    if (showsTrack(record)) {
      lyricsFor = record;
      patch.lyrics = { key: record.key, loading: true, lines: null, plain: null };
    } else {
      patch.lyrics = null;
    }
  } else if (art !== null) {
    // The host sends a cover only in the report that fetched it.
    patch.art = art;
  }
  return { patch, changed, previous, lyricsFor };
}

export interface SeekText {
  /** Bar fill in percent, 0..100. */
  fill: number;
  elapsed: string;
  total: string;
}

/** The seek area's bar and times; an unknown length shows "--:--" and an empty bar. */
export function seekText(positionMs: number, durationMs: number, fmt: (seconds: number) => string): SeekText {
  const seconds = positionMs / 1000;
  if (durationMs <= 0) return { fill: 0, elapsed: fmt(seconds), total: '--:--' };
  return { fill: playedShare(positionMs, durationMs) * 100, elapsed: fmt(seconds), total: fmt(durationMs / 1000) };
}

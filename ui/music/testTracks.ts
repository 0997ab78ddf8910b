// A host media record for tests: a playing "Song" by "Artist", changed by `over`.
import type { MediaInfo } from '../host/contract';

export function songRecord(over: Partial<MediaInfo> = {}): MediaInfo {
  const title = over.title ?? 'Song';
  return {
    hasSession: true,
    key: `${title}|Artist|Album`,
    title,
    artist: 'Artist',
    album: 'Album',
    app: 'Player',
    playing: true,
    positionMs: 1000,
    durationMs: 200_000,
    art: null,
    ...over,
  };
}

// The closed island's music slot: the cover, the line being sung (else title
// and artist) and the equalizer.
import { useNow } from '../i18n/time';
import { Equalizer } from '../kit/primitives';
import { useMedia } from '../state/live';
import { useSettings } from '../state/stores';
import { findLyricLine } from './lrc';
import { Cover } from './Transport';

/** The slot reads the line a little ahead, as the words reach the ear. */
export const slotLead = 0.2;

export function MusicSlot() {
  const now = useNow(300);
  const media = useMedia((s) => s.media);
  const mediaAt = useMedia((s) => s.mediaAt);
  const art = useMedia((s) => s.art);
  const lines = useMedia((s) => s.lyrics?.lines ?? null);
  const lyricsInClosed = useSettings((s) => s.lyricsInClosed);
  if (!media) return null;

  let lyric = '';
  if (lyricsInClosed && media.playing && lines && lines.length > 0) {
    const index = findLyricLine(lines, (media.positionMs + (now - mediaAt)) / 1000, slotLead);
    lyric = index >= 0 ? (lines[index]?.text ?? '') : '';
  }
  return (
    <>
      <Cover art={art} class="art-s" iconSize={12} />
      <span class="mtxt">
        {lyric ? (
          <span class="lyric" key={lyric} dir="auto">
            {lyric}
          </span>
        ) : (
          <>
            <b dir="auto">{media.title}</b>
            {media.artist && (
              <span class="dim">
                {' · '}
                <span dir="auto">{media.artist}</span>
              </span>
            )}
          </>
        )}
      </span>
      <Equalizer playing={media.playing} bars={4} />
    </>
  );
}

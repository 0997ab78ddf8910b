// The music view: cover, title, seek bar and buttons on the left, lyrics on the right.
import { useState } from 'preact/hooks';
import type { JSX } from 'preact';
import { fmtDuration } from '../i18n/format';
import { localize } from '../i18n/language';
import { useNow } from '../i18n/time';
import { Empty } from '../kit/primitives';
import { useMedia } from '../state/live';
import { LyricsPane } from './LyricsPane';
import { mediaSeek } from './mediaControl';
import { estimatePositionMs, seekText, showsTrack } from './mediaState';
import { Cover, Transport } from './Transport';
import './music.css';

export function MusicView() {
  const now = useNow(250);
  const media = useMedia((s) => s.media);
  const mediaAt = useMedia((s) => s.mediaAt);
  const art = useMedia((s) => s.art);
  const lyrics = useMedia((s) => s.lyrics);
  // The offset belongs to one track: a new key starts it at 0 again.
  const [offsetOf, setOffsetOf] = useState({ key: '', offset: 0 });

  if (!showsTrack(media)) {
    return (
      <Empty icon="music" size={30}>
        {localize('Putar musik di Spotify, YouTube Music, Apple Music, atau browser —')}
        <br />
        {localize('judul, cover, dan lirik tersinkron akan muncul di sini.')}
      </Empty>
    );
  }

  const position = estimatePositionMs(media, mediaAt, now);
  const duration = media.durationMs;
  const seek = seekText(position, duration, fmtDuration);
  const offset = offsetOf.key === media.key ? offsetOf.offset : 0;
  const small = [media.album, media.app].filter((part) => part !== '').join(' · ');

  const onSeek = (e: JSX.TargetedMouseEvent<HTMLDivElement>) => {
    if (duration === 0) return;
    const box = e.currentTarget.getBoundingClientRect();
    if (box.width <= 0) return;
    void mediaSeek(((e.clientX - box.left) / box.width) * duration);
  };

  return (
    <div class="music">
      <div class="music-l">
        <Cover art={art} class="art xl" iconSize={36} />
        <div class="music-meta">
          <b class="ell music-title" dir="auto">
            {media.title}
          </b>
          <span class="ell dim" dir="auto">
            {media.artist}
          </span>
          {small && <span class="ell music-small">{small}</span>}
        </div>
        <div class="seek" onClick={onSeek}>
          <div class="bar">
            <i style={{ width: `${seek.fill}%` }} />
          </div>
          <div class="seek-t num">
            <span>{seek.elapsed}</span>
            <span>{seek.total}</span>
          </div>
        </div>
        <Transport playing={media.playing} large />
      </div>
      <LyricsPane
        lyrics={lyrics?.key === media.key ? lyrics : null}
        seconds={position / 1000}
        offset={offset}
        onOffset={(value) => setOffsetOf({ key: media.key, offset: value })}
      />
    </div>
  );
}

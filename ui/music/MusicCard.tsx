// The home card: the playing track, its buttons and how far it has played.
import { localize } from '../i18n/language';
import { useNow } from '../i18n/time';
import { Card, Empty } from '../kit/primitives';
import { useMedia } from '../state/live';
import { uiStore } from '../state/stores';
import { estimatePositionMs, playedShare, showsTrack } from './mediaState';
import { Cover, Transport } from './Transport';
import './music.css';

export function MusicCard() {
  const now = useNow(1000);
  const media = useMedia((s) => s.media);
  const mediaAt = useMedia((s) => s.mediaAt);
  const art = useMedia((s) => s.art);
  const open = () => uiStore.set({ view: 'music' });

  if (!showsTrack(media)) {
    return (
      <Card class="b-music" onClick={open}>
        <Empty icon="music">{localize('Belum ada musik diputar')}</Empty>
      </Card>
    );
  }
  const share = playedShare(estimatePositionMs(media, mediaAt, now), media.durationMs);
  return (
    <Card class="b-music" onClick={open}>
      <div class="mc">
        <div class="mc-top">
          <Cover art={art} class="art" iconSize={22} />
          <div class="mc-txt">
            <b class="ell" dir="auto">
              {media.title}
            </b>
            <span class="ell mc-sub" dir="auto">
              {media.artist || media.app}
            </span>
          </div>
        </div>
        <Transport playing={media.playing} />
        <div class="bar thin">
          <i style={{ width: `${share * 100}%` }} />
        </div>
      </div>
    </Card>
  );
}

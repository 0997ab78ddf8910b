// Previous, play-pause and next, driving whatever player the host shows.
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Equalizer } from '../kit/primitives';
import { mediaControl } from './mediaControl';

export function Transport({ playing, large = false }: { playing: boolean; large?: boolean }) {
  const prev = localize('Sebelumnya');
  const toggle = localize('Putar / jeda');
  const next = localize('Berikutnya');
  return (
    <div class="transport" onClick={(e) => e.stopPropagation()}>
      <button type="button" class="icon-btn" title={prev} aria-label={prev} onClick={() => void mediaControl('prev')}>
        <Icon name="prev" size={large ? 18 : 14} />
      </button>
      <button
        type="button"
        class={large ? 'icon-btn play lg' : 'icon-btn play'}
        title={toggle}
        aria-label={toggle}
        onClick={() => void mediaControl('toggle')}
      >
        <Icon name={playing ? 'pause' : 'play'} size={large ? 20 : 15} />
      </button>
      <button type="button" class="icon-btn" title={next} aria-label={next} onClick={() => void mediaControl('next')}>
        <Icon name="next" size={large ? 18 : 14} />
      </button>
      <Equalizer playing={playing} bars={large ? 5 : 4} />
    </div>
  );
}

/** A cover as a background picture, or the music icon. */
export function Cover({ art, class: cls, iconSize }: { art: string | null; class: string; iconSize: number }) {
  return art ? (
    <div class={cls} style={{ backgroundImage: `url("${art}")` }} />
  ) : (
    <div class={cls}>
      <Icon name="music" size={iconSize} />
    </div>
  );
}

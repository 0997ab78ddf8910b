// Music: the playing track, lyrics and controls. Its fast state (media,
// cover, lyrics) is the media store in state/live.ts, which the island reads.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';

export const music: Feature = {
  id: 'music',
  rail: { icon: 'music', label: () => localize('Musik') },
  homeCard: { area: 'b-music', icon: 'music' },
  dictionary: { Musik: 'Music' },
};

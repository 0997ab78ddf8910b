// Music: the playing track, lyrics and controls. Its fast state (media,
// cover, lyrics) is the media store in state/live.ts, which the island reads.
import { localize } from '../i18n/language';
import { lazy } from '../kit/lazy';
import type { Feature } from '../state/registry';
import { dominantColor } from './coverColor';
import { MusicSlot } from './MusicSlot';
import { startPreviewMedia } from './preview';
import { applyMediaUpdate } from './store';

export const music: Feature = {
  id: 'music',
  rail: { icon: 'music', label: () => localize('Musik') },
  view: lazy(() => import('./MusicView').then((m) => m.MusicView)),
  homeCard: { area: 'b-music', icon: 'music', card: lazy(() => import('./MusicCard').then((m) => m.MusicCard)) },
  slot: { id: 'music', widget: MusicSlot },
  handlers: { applyMediaUpdate, dominantColor },
  previewDemo: startPreviewMedia,
  dictionary: {
    Musik: 'Music',
    Sebelumnya: 'Previous',
    'Belum ada musik diputar': 'No music playing',
    'Putar musik di Spotify, YouTube Music, Apple Music, atau browser —':
      'Play music in Spotify, YouTube Music, Apple Music, or a browser —',
    'judul, cover, dan lirik tersinkron akan muncul di sini.': 'the title, cover art, and synced lyrics will show up here.',
    'Lagu contoh': 'Sample song',
    'Mencari lirik…': 'Looking for lyrics…',
    'Lirik tersinkron · LRCLIB': 'Synced lyrics · LRCLIB',
    'Lirik (tanpa waktu)': 'Lyrics (unsynced)',
    'Lirik lebih lambat': 'Lyrics later',
    'Lirik lebih cepat': 'Lyrics earlier',
    'Lirik tidak ditemukan untuk lagu ini': 'No lyrics found for this song',
    // Texts other features use too: each feature carries the English of what it shows.
    Berikutnya: 'Next',
    'Putar / jeda': 'Play / pause',
  },
};

// A song for the browser preview, where no host reports one: a title, a
// generated cover and timed lines, so the card, view and slot can be seen.
import type { MediaInfo } from '../host/contract';
import { localize } from '../i18n/language';
import { mediaStore } from '../state/live';
import type { LyricLine } from '../state/records';

const demoWords = [
  'Lampu kota berkedip pelan',
  'Sinyal tengah malam memanggil',
  'Di antara gedung dan bintang',
  'Kita menunggu lagu berikutnya',
  '',
  'Frekuensi kecil di dadaku',
  'Berputar seperti piringan lama',
  'Sampai pagi datang lagi',
];

export const demoLines: readonly LyricLine[] = demoWords.map((text, i) => ({ t: 6 + i * 6, text }));

/** A small diagonal gradient as a PNG address; null where the page has no canvas. */
export function gradientCover(): string | null {
  try {
    const canvas = document.createElement('canvas');
    canvas.width = 96;
    canvas.height = 96;
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    const g = ctx.createLinearGradient(0, 0, 96, 96);
    g.addColorStop(0, '#ff7a59');
    g.addColorStop(0.55, '#c2408f');
    g.addColorStop(1, '#3b2a8c');
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, 96, 96);
    return canvas.toDataURL('image/png');
  } catch {
    return null;
  }
}

export function demoTrack(art: string | null): MediaInfo {
  const album = localize('Lagu contoh');
  return {
    hasSession: true,
    key: `Midnight Signal|Plen Demo|${album}`,
    title: 'Midnight Signal',
    artist: 'Plen Demo',
    album,
    app: 'Spotify',
    playing: true,
    positionMs: 38_000,
    durationMs: 243_000,
    art,
  };
}

/** Stores the demo song and its lines; answers the function that takes them away. */
export function startPreviewMedia(): () => void {
  const media = demoTrack(gradientCover());
  mediaStore.set({
    media,
    mediaAt: Date.now(),
    art: media.art,
    artColor: null,
    lyrics: { key: media.key, loading: false, lines: [...demoLines], plain: null },
  });
  return () => {
    if (mediaStore.get().media?.key === media.key) {
      mediaStore.set({ media: null, mediaAt: 0, art: null, artColor: null, lyrics: null });
    }
  };
}

// The theme list the Look tab offers, the accent presets, and the inline style
// that carries a chosen accent onto the stage.
import { localize } from '../i18n/language';
import type { ThemeId } from '../state/records';

export interface ThemeInfo {
  id: ThemeId;
  /** The same in both languages. */
  name: string;
  /** Indonesian; `themeDescription` gives the page's language. */
  desc: string;
}

export const themes: readonly ThemeInfo[] = [
  {
    id: 'parang',
    name: 'Batik Parang',
    desc: 'Cokelat sogan dengan emas dan motif lereng parang yang mengalir.',
  },
  { id: 'kawung', name: 'Batik Kawung', desc: 'Biru nila dengan krem dan motif kawung bulat yang tertata.' },
  { id: 'megamendung', name: 'Mega Mendung', desc: 'Merah marun khas Cirebon dengan awan biru yang bergulung.' },
  { id: 'signal', name: 'Signal Line', desc: 'Ink navy dengan garis tepi yang berubah warna mengikuti konteks.' },
  { id: 'obsidian', name: 'Obsidian', desc: 'Hitam pekat klasik ala notch, bersih dan netral.' },
  { id: 'glass', name: 'Liquid Glass', desc: 'Kaca tembus pandang dengan kilau dan highlight lembut.' },
  { id: 'terminal', name: 'Terminal', desc: 'Monokrom fosfor hijau, sudut tajam, gaya terminal trading.' },
  { id: 'paper', name: 'Paper', desc: 'Terang krem hangat dengan huruf serif, tenang di mata.' },
  { id: 'aurora', name: 'Aurora', desc: 'Gradien hidup ungu-tosca yang bergerak pelan.' },
];

export function themeDescription(theme: ThemeInfo): string {
  return localize(theme.desc);
}

/** Offered by the Look tab in this order. */
export const accentPresets: readonly string[] = ['#2de2a7', '#5aa9ff', '#a78bfa', '#ff6b9d', '#ffb84d', '#a3e635', '#ff5d73'];

/**
 * The stage's inline accent: set only when the user chose one, so the theme's
 * own accent shows otherwise. `--on-accent` stays the theme's.
 */
export function accentStyle(accent: string): Record<string, string> {
  return accent ? { '--accent': accent } : {};
}

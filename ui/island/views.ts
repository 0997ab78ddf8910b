// The rail's views in rail order, and the panel title for any view.
import { localize } from '../i18n/language';
import type { ViewId } from '../state/records';

export interface RailView {
  id: ViewId;
  icon: string;
  /** Indonesian; translated where it is shown. */
  label: string;
}

export const railViews: readonly RailView[] = [
  { id: 'home', icon: 'home', label: 'Beranda' },
  { id: 'market', icon: 'chart', label: 'Market' },
  { id: 'sports', icon: 'trophy', label: 'Olahraga' },
  { id: 'music', icon: 'music', label: 'Musik' },
  { id: 'prayer', icon: 'moon', label: 'Shalat' },
  { id: 'calendar', icon: 'calendar', label: 'Kalender' },
  { id: 'focus', icon: 'timer', label: 'Fokus' },
  { id: 'ai', icon: 'bot', label: 'Asisten AI' },
  { id: 'tools', icon: 'tools', label: 'Alat' },
];

// Spelled out so the dictionary check sees every label.
const railLabels: Readonly<Record<string, () => string>> = {
  home: () => localize('Beranda'),
  market: () => 'Market',
  sports: () => localize('Olahraga'),
  music: () => localize('Musik'),
  prayer: () => localize('Shalat'),
  calendar: () => localize('Kalender'),
  focus: () => localize('Fokus'),
  ai: () => localize('Asisten AI'),
  tools: () => localize('Alat'),
  settings: () => localize('Pengaturan'),
  system: () => localize('Sistem'),
};

/** The panel title: a rail label, Settings or System; empty for an id outside the table. */
export function viewTitle(view: string): string {
  return Object.prototype.hasOwnProperty.call(railLabels, view) ? (railLabels[view]?.() ?? '') : '';
}

export function railLabel(view: RailView): string {
  return viewTitle(view.id);
}

/** The condition icon for an Open-Meteo weather code. */
export function weatherIcon(code: number, isDay: boolean): string {
  if (code <= 2) return isDay ? 'sun' : 'moon';
  if (code === 3) return 'cloud';
  if (code === 45 || code === 48) return 'fog';
  if ((code >= 51 && code <= 57) || (code >= 61 && code <= 67) || (code >= 80 && code <= 82)) return 'rain';
  if (code >= 71 && code <= 77) return 'snow';
  if (code >= 95) return 'storm';
  return 'cloud';
}

/** Whole degrees, never "-0". */
export function temperatureText(temp: number): string {
  const whole = Math.round(temp);
  return `${whole === 0 ? 0 : whole}°`;
}

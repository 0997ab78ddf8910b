// The look of a WMO weather code (label and icon) and a temperature as whole
// degrees: shared by the open panel's top bar and the weather card.
import { localize } from '../i18n/language';

export interface WeatherInfo {
  label: string;
  icon: string;
}

type Row = [matches: (code: number) => boolean, label: () => string, icon: (isDay: boolean) => string];

const sky = (isDay: boolean) => (isDay ? 'sun' : 'moon');
const between = (lo: number, hi: number) => (code: number) => code >= lo && code <= hi;

// WMO weather codes; the first matching row wins, so 0 is read before "2 or less".
const rows: readonly Row[] = [
  [(c) => c === 0, () => localize('Cerah'), sky],
  [(c) => c <= 2, () => localize('Cerah berawan'), sky],
  [(c) => c === 3, () => localize('Berawan'), () => 'cloud'],
  [(c) => c === 45 || c === 48, () => localize('Berkabut'), () => 'fog'],
  [between(51, 57), () => localize('Gerimis'), () => 'rain'],
  [between(61, 67), () => localize('Hujan'), () => 'rain'],
  [between(71, 77), () => localize('Salju'), () => 'snow'],
  [between(80, 82), () => localize('Hujan lebat'), () => 'rain'],
  [(c) => c >= 95, () => localize('Badai petir'), () => 'storm'],
];

export function weatherInfo(code: number, isDay: boolean): WeatherInfo {
  const row = rows.find(([matches]) => matches(code));
  return row ? { label: row[1](), icon: row[2](isDay) } : { label: localize('Berawan'), icon: 'cloud' };
}

/** Whole degrees, never "-0". */
export function temperatureText(temp: number): string {
  if (!Number.isFinite(temp)) return '—';
  const whole = Math.round(temp);
  return `${whole === 0 ? 0 : whole}°`;
}

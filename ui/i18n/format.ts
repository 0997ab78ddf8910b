// Short texts for numbers, durations and instants.
import { localeTag, localize } from './language';
import { dayMs, isInstant } from './time';

export function pad2(n: number): string {
  return String(Math.floor(n)).padStart(2, '0');
}

/** m:ss, or h:mm:ss from an hour on. */
export function fmtDuration(seconds: number): string {
  const rounded = Math.round(seconds);
  const t = Number.isFinite(rounded) ? Math.max(0, rounded) : 0;
  const h = Math.floor(t / 3600);
  const m = Math.floor((t % 3600) / 60);
  const s = t % 60;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(s)}` : `${pad2(m)}:${pad2(s)}`;
}

/** Shown for an instant no calendar holds. */
export const noInstant = '—';

/** 24-hour local clock in both languages. */
export function fmtClock(instant: number | Date): string {
  const d = new Date(instant);
  if (!isInstant(d.getTime())) return noInstant;
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

/** Whole minutes left, e.g. "45m" or "1h 5m". */
export function fmtCountdown(ms: number): string {
  const rounded = Math.round(ms / 60_000);
  const m = Number.isFinite(rounded) ? Math.max(0, rounded) : 0;
  if (m >= 60) return `${Math.floor(m / 60)}${localize('j')} ${m % 60}m`;
  return `${m}m`;
}

// One formatter per locale and precision; the locale never changes within a
// page, so these are built once and reused.
const numberFormats = new Map<string, Intl.NumberFormat>();

/** `n` with `decimals` decimals, of which trailing zeros past `fewest` are dropped. */
export function fmtNumber(n: number, decimals = 2, fewest = decimals): string {
  const tag = localeTag();
  const key = `${tag}:${decimals}:${fewest}`;
  let f = numberFormats.get(key);
  if (!f) {
    f = new Intl.NumberFormat(tag, { minimumFractionDigits: fewest, maximumFractionDigits: decimals });
    numberFormats.set(key, f);
  }
  return f.format(n);
}

/** Network rate; always with "." as the decimal sign. */
export function fmtRate(bytesPerSecond: number): string {
  if (bytesPerSecond >= 1_048_576) return `${(bytesPerSecond / 1_048_576).toFixed(1)} MB/s`;
  if (bytesPerSecond >= 1024) return `${Math.round(bytesPerSecond / 1024)} KB/s`;
  return `${bytesPerSecond} B/s`;
}

export function fmtGB(bytes: number): string {
  return `${(bytes / 1_073_741_824).toFixed(1)} GB`;
}

function localMidnight(instant: number): number {
  const d = new Date(instant);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
}

const dayFormats = new Map<string, Intl.DateTimeFormat>();

/** A short date in the page's language ("Mon, 14 Dec"), one formatter per language. */
export function fmtShortDate(instant: number): string {
  const tag = localeTag();
  let f = dayFormats.get(tag);
  if (!f) {
    f = new Intl.DateTimeFormat(tag, { weekday: 'short', day: 'numeric', month: 'short' });
    dayFormats.set(tag, f);
  }
  return f.format(instant);
}

/** "Today 07:05", "Tomorrow …", "Yesterday …", else a short date and the time. */
export function fmtRelativeDay(instant: number, now: number = Date.now()): string {
  if (!isInstant(instant) || !isInstant(now)) return noInstant;
  const t = fmtClock(instant);
  // Rounding makes a 23- or 25-hour day still count as one day.
  const days = Math.round((localMidnight(instant) - localMidnight(now)) / dayMs);
  if (days === 0) return localize('Hari ini {t}', { t });
  if (days === 1) return localize('Besok {t}', { t });
  if (days === -1) return localize('Kemarin {t}', { t });
  return `${fmtShortDate(instant)} ${t}`;
}

/** Builds the language-dependent formatters up front, at page start. */
export function initFormats(): void {
  fmtNumber(0);
  fmtRelativeDay(Date.now() + 8 * dayMs);
}

// Calendar arithmetic on plain UTC day numbers (day 0 is 1 January 1970):
// proleptic Gregorian dates, weekdays and month lengths, with no clock and no
// zone, so no clock change can shift a date.

export const dayMs = 86_400_000;

export interface CalendarDate {
  y: number;
  mo: number;
  d: number;
}

export const weekdayCodes = ['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA'] as const;

/** The largest distance from 1970 that a Date can hold, in ms. */
const maxTime = 8.64e15;

/** Whether the instant is one a Date can hold. */
export function validTime(t: number): boolean {
  return Math.abs(t) <= maxTime;
}

/** Always in [0, b), also for negative a. */
export function mod(a: number, b: number): number {
  return ((a % b) + b) % b;
}

/** Date.UTC, without its habit of reading years 0–99 as 1900–1999. */
export function utcFields(y: number, mo: number, d: number, h = 0, mi = 0, s = 0): number {
  const t = Date.UTC(y, mo - 1, d, h, mi, s);
  if (y >= 0 && y < 100) {
    const date = new Date(t);
    date.setUTCFullYear(y);
    return date.getTime();
  }
  return t;
}

/** The machine-local instant of the fields; a midnight that a change skips becomes the first hour after it. */
export function localFields(y: number, mo: number, d: number, h = 0, mi = 0, s = 0): number {
  const date = new Date(y, mo - 1, d, h, mi, s);
  if (y >= 0 && y < 100) date.setFullYear(y);
  return date.getTime();
}

export function dayNumber(y: number, mo: number, d: number): number {
  return utcFields(y, mo, d) / dayMs;
}

/** The proleptic Gregorian date of a day number, by arithmetic (no Date is made: rules ask this for every day they look at). */
export function dateOfDay(n: number): CalendarDate {
  const out = { y: NaN, mo: NaN, d: NaN };
  fillDate(n, out);
  return out;
}

/** Writes the date of day `n` into `out`, which callers use over and over. */
export function fillDate(n: number, out: CalendarDate): void {
  // A day no Date can hold has no date either.
  if (!(Math.abs(n) <= 1e8)) {
    out.y = out.mo = out.d = NaN;
    return;
  }
  const z = n + 719_468;
  const era = Math.floor(z / 146_097);
  const doe = z - era * 146_097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36_524) - Math.floor(doe / 146_096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  out.d = doy - Math.floor((153 * mp + 2) / 5) + 1;
  out.mo = mp < 10 ? mp + 3 : mp - 9;
  out.y = yoe + era * 400 + (out.mo <= 2 ? 1 : 0);
}

/** Sunday 0; day 0 (1 January 1970) was a Thursday. */
export function weekdayOfDay(n: number): number {
  return mod(n + 4, 7);
}

function leap(y: number): boolean {
  return (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
}

const monthLengths = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

export function daysInMonth(year: number, month: number): number {
  if (month < 1 || month > 12 || !Number.isFinite(year)) return new Date(utcFields(year, month + 1, 0)).getUTCDate();
  return month === 2 && leap(year) ? 29 : monthLengths[month - 1]!;
}

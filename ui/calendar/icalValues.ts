// The values of one property: dates and date-times in their zones, durations,
// UTC offsets and recurrence rules. Each answers undefined (or nothing) for a
// value that does not match or names a day or time that does not exist.
import { dayNumber, daysInMonth, utcFields, weekdayCodes } from './calendarDays';
import type { ICalProperty } from './icalLines';
import type { RecurrenceRule } from './periods';
import { wallTimeToInstant, type ZoneBook } from './zones';

export interface ICalTime {
  utc: number;
  allDay: boolean;
  tz: string | undefined;
  /** True for every value without a trailing Z, zoned or not. */
  floating: boolean;
  y: number;
  mo: number;
  d: number;
  h: number;
  mi: number;
  s: number;
}

const datePattern = /^(\d{4})(\d{2})(\d{2})(?:T(\d{2})(\d{2})(\d{2})?(Z)?)?$/;

/**
 * A DATE or DATE-TIME value, a TZID read in the feed's own zones when the
 * platform does not know it; undefined when it does not match or names a day or
 * time that does not exist.
 */
export function parseICalDate(prop: ICalProperty | undefined, zones?: ZoneBook): ICalTime | undefined {
  if (!prop) return undefined;
  const m = datePattern.exec(prop.value.trim());
  if (!m) return undefined;
  const [y, mo, d] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const hasTime = m[4] !== undefined;
  const [h, mi, s] = hasTime ? [Number(m[4]), Number(m[5]), Number(m[6] ?? 0)] : [0, 0, 0];
  // Out-of-range fields would otherwise roll over into a different, valid-looking date.
  if (mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo) || h > 23 || mi > 59 || s > 60) return undefined;
  const utcMark = m[7] === 'Z';
  const allDay = !hasTime || prop.params.get('VALUE') === 'DATE';
  const tz = utcMark || allDay ? undefined : prop.params.get('TZID');
  const utc = utcMark ? utcFields(y, mo, d, h, mi, s) : wallTimeToInstant(y, mo, d, h, mi, s, tz, zones);
  return { utc, allDay, tz, floating: !utcMark, y, mo, d, h, mi, s };
}

const durationPattern = /^([+-])?P(?:(\d+)W)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?$/;

/** A length: calendar days (a day keeps the wall time across a clock change) and then exact ms. */
export interface Duration {
  days: number;
  ms: number;
}

/** A DURATION value, both parts carrying its sign; nothing when it does not match. */
export function parseDuration(text: string): Duration {
  const m = durationPattern.exec(text);
  if (!m) return { days: 0, ms: 0 };
  const n = (i: number) => Number(m[i] ?? 0);
  const sign = m[1] === '-' ? -1 : 1;
  return { days: sign * (n(2) * 7 + n(3)) || 0, ms: sign * (n(4) * 3_600 + n(5) * 60 + n(6)) * 1000 || 0 };
}

const offsetPattern = /^([+-])(\d{2})(\d{2})(\d{2})?$/;

/** A UTC offset such as +0545 or -0330, in ms. */
export function parseOffset(text: string | undefined): number | undefined {
  const m = offsetPattern.exec(text?.trim() ?? '');
  if (!m) return undefined;
  return (m[1] === '-' ? -1 : 1) * (Number(m[2]) * 3600 + Number(m[3]) * 60 + Number(m[4] ?? 0)) * 1000;
}

const freqs = new Set(['DAILY', 'WEEKLY', 'MONTHLY', 'YEARLY']);
const bydayPattern = /^([+-]?\d{1,2})?(SU|MO|TU|WE|TH|FR|SA)$/;

function integer(text: string | undefined): number | undefined {
  return text !== undefined && /^[+-]?\d+$/.test(text) ? Number(text) : undefined;
}

/**
 * The distinct comma-separated integers of a part within [lo, hi], 0 excluded
 * unless `lo` is 0, in the order first written: a list repeated over and over
 * is no longer than the part's range.
 */
function numberList(text: string | undefined, lo: number, hi: number): number[] {
  if (text === undefined) return [];
  const out: number[] = [];
  const seen = new Set<number>();
  for (const piece of text.split(',')) {
    const n = integer(piece);
    if (n !== undefined && n >= lo && n <= hi && (n !== 0 || lo === 0) && !seen.has(n)) {
      seen.add(n);
      out.push(n);
    }
  }
  return out;
}

/** Both signs of a part whose values count from either end, such as BYMONTHDAY (-31 … -1, 1 … 31). */
function signedList(text: string | undefined, most: number): number[] {
  return numberList(text, -most, most);
}

function weekday(code: string | undefined): number | undefined {
  const i = weekdayCodes.indexOf(code as (typeof weekdayCodes)[number]);
  return i < 0 ? undefined : i;
}

/**
 * An RRULE value; undefined for a frequency outside DAILY…YEARLY, which leaves a
 * single occurrence. UNTIL is read in the series' zone: a date-only UNTIL is that
 * calendar day there. Values outside a part's range are dropped.
 */
export function parseRRule(text: string, zone?: string, zones?: ZoneBook): RecurrenceRule | undefined {
  const parts = new Map<string, string>();
  for (const piece of text.split(';')) {
    const [name, value] = piece.split('=');
    if (name && value) parts.set(name.toUpperCase(), value);
  }
  const freq = parts.get('FREQ');
  if (freq === undefined || !freqs.has(freq)) return undefined;
  const rule: RecurrenceRule = {
    freq: freq as RecurrenceRule['freq'],
    // A non-numeric interval or count is malformed: read as 1 and as absent.
    interval: Math.max(1, integer(parts.get('INTERVAL')) ?? 1),
    byday: [],
    bymonthday: signedList(parts.get('BYMONTHDAY'), 31),
    bymonth: numberList(parts.get('BYMONTH'), 1, 12),
    byyearday: signedList(parts.get('BYYEARDAY'), 366),
    byweekno: signedList(parts.get('BYWEEKNO'), 53),
    byhour: numberList(parts.get('BYHOUR'), 0, 23),
    byminute: numberList(parts.get('BYMINUTE'), 0, 59),
    // A leap second (60) is no time a clock here shows.
    bysecond: numberList(parts.get('BYSECOND'), 0, 59),
    bysetpos: signedList(parts.get('BYSETPOS'), 366),
    wkst: weekday(parts.get('WKST')) ?? 1,
  };
  const count = integer(parts.get('COUNT'));
  if (count !== undefined) rule.count = count;
  const untilText = parts.get('UNTIL');
  if (untilText !== undefined) {
    const params = new Map<string, string>();
    if (zone !== undefined) params.set('TZID', zone);
    const until = parseICalDate({ params, value: untilText }, zones);
    if (until?.allDay) rule.untilDay = dayNumber(until.y, until.mo, until.d);
    else if (until) rule.until = until.utc;
  }
  const days = new Set<number>();
  for (const entry of (parts.get('BYDAY') ?? '').split(',')) {
    const m = bydayPattern.exec(entry);
    const n = m?.[1] ? Number(m[1]) : 0;
    const wd = weekday(m?.[2]);
    if (!m || wd === undefined || Math.abs(n) > 53 || days.has(n * 7 + wd)) continue;
    days.add(n * 7 + wd);
    rule.byday.push({ n, wd });
  }
  return rule;
}

// Recurrence: the calendar dates a rule produces and the walk of a series over
// a time window. Date arithmetic is on plain UTC day numbers (day 0 is
// 1 January 1970), so no clock change can shift a date.
import { localFields, utcFields, wallTimeToInstant } from './zones';

export const dayMs = 86_400_000;

export interface CalendarDate {
  y: number;
  mo: number;
  d: number;
}

export interface WeekdayEntry {
  /** Signed ordinal within the month; 0 for "every". */
  n: number;
  /** Sunday 0 … Saturday 6. */
  wd: number;
}

export interface RecurrenceRule {
  freq: 'DAILY' | 'WEEKLY' | 'MONTHLY' | 'YEARLY';
  interval: number;
  byday: WeekdayEntry[];
  bymonthday: number[];
  bymonth: number[];
  count?: number;
  until?: number;
}

/** What the walk needs of a series' DTSTART. */
export interface SeriesStart extends CalendarDate {
  allDay: boolean;
  /** True for a wall time (no trailing Z), read in `tz` or machine-local. */
  floating: boolean;
  tz: string | undefined;
  h: number;
  mi: number;
  s: number;
}

export const weekdayCodes = ['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA'] as const;

/**
 * At most this many candidates of one rule are looked at: counted from its start
 * for a rule with COUNT, else from the first period that can reach the window.
 */
export const candidateCap = 5000;

export function dayNumber(y: number, mo: number, d: number): number {
  return utcFields(y, mo, d) / dayMs;
}

export function dateOfDay(n: number): CalendarDate {
  const date = new Date(n * dayMs);
  return { y: date.getUTCFullYear(), mo: date.getUTCMonth() + 1, d: date.getUTCDate() };
}

/** Sunday 0; day 0 (1 January 1970) was a Thursday. */
function weekdayOfDay(n: number): number {
  return mod(n + 4, 7);
}

function mod(a: number, b: number): number {
  return ((a % b) + b) % b;
}

export function daysInMonth(year: number, month: number): number {
  return new Date(utcFields(year, month + 1, 0)).getUTCDate();
}

/** The day of the n-th (negative: from the end) weekday `wd` of the month, or undefined. */
export function nthWeekdayOfMonth(year: number, month: number, wd: number, n: number): number | undefined {
  const last = daysInMonth(year, month);
  if (n > 0) {
    const day = 1 + mod(wd - weekdayOfDay(dayNumber(year, month, 1)), 7) + (n - 1) * 7;
    return day <= last ? day : undefined;
  }
  if (n < 0) {
    const day = last - mod(weekdayOfDay(dayNumber(year, month, last)) - wd, 7) + (n + 1) * 7;
    return day >= 1 ? day : undefined;
  }
  return undefined;
}

function monthDay(v: number, length: number): number {
  return v > 0 ? v : length + v + 1;
}

/** How many whole steps of `step` lie before `gap` (none when the gap is not ahead). */
function stepsBefore(gap: number, step: number): number {
  return Number.isFinite(gap) && gap > 0 ? Math.ceil(gap / step) : 0;
}

/**
 * The day numbers of the rule's dates from the start date on, ascending. Periods
 * (days, weeks, months or years) that end before `firstDay` are skipped whole, so
 * they cost nothing; the walk ends once a period begins after `lastDay`, so a rule
 * that never produces a date (30 February, say) still ends.
 */
export function* recurrenceDays(start: CalendarDate, rule: RecurrenceRule, lastDay = Infinity, firstDay = -Infinity): Generator<number> {
  const first = dayNumber(start.y, start.mo, start.d);
  const step = rule.interval;
  // `!(a <= b)` rather than `a > b`: a period that is not a number ends the walk too.
  const past = (day: number) => !(day <= lastDay);
  switch (rule.freq) {
    case 'DAILY':
      for (let n = first + stepsBefore(firstDay - first, step) * step; !past(n); n += step) yield n;
      return;
    case 'WEEKLY': {
      const days = [...new Set(rule.byday.map((b) => b.wd))].sort((a, b) => a - b);
      if (days.length === 0) days.push(weekdayOfDay(first));
      const sunday = first - weekdayOfDay(first);
      for (let week = sunday + stepsBefore(firstDay - 6 - sunday, step * 7) * step * 7; !past(week); week += step * 7) {
        for (const wd of days) if (week + wd >= first) yield week + wd;
      }
      return;
    }
    case 'MONTHLY': {
      const from = dateOfDay(firstDay);
      for (let k = stepsBefore((from.y - start.y) * 12 + from.mo - start.mo, step) * step; ; k += step) {
        const y = start.y + Math.floor((start.mo - 1 + k) / 12);
        const mo = mod(start.mo - 1 + k, 12) + 1;
        const monthStart = dayNumber(y, mo, 1);
        if (past(monthStart)) return;
        const length = daysInMonth(y, mo);
        const days: number[] = [];
        if (rule.byday.length > 0) {
          for (const { n, wd } of rule.byday) {
            if (n !== 0) {
              const day = nthWeekdayOfMonth(y, mo, wd, n);
              if (day !== undefined) days.push(day);
            } else {
              for (let day = 1 + mod(wd - weekdayOfDay(monthStart), 7); day <= length; day += 7) days.push(day);
            }
          }
        } else if (rule.bymonthday.length > 0) {
          for (const v of rule.bymonthday) days.push(monthDay(v, length));
        } else {
          days.push(start.d);
        }
        for (const day of [...new Set(days)].sort((a, b) => a - b)) {
          if (day >= 1 && day <= length && monthStart + day - 1 >= first) yield monthStart + day - 1;
        }
      }
    }
    case 'YEARLY': {
      const months = rule.bymonth.length > 0 ? [...new Set(rule.bymonth)].sort((a, b) => a - b) : [start.mo];
      for (let k = stepsBefore(dateOfDay(firstDay).y - start.y, step) * step; ; k += step) {
        const y = start.y + k;
        if (past(dayNumber(y, 1, 1))) return;
        for (const mo of months) {
          if (mo < 1 || mo > 12) continue;
          const length = daysInMonth(y, mo);
          const v = rule.bymonthday[0];
          const day = v !== undefined ? monthDay(v, length) : start.d;
          if (day >= 1 && day <= length && dayNumber(y, mo, day) >= first) yield dayNumber(y, mo, day);
        }
      }
    }
  }
}

/** The rule's dates from the start date on, ascending (`recurrenceDays` as calendar dates). */
export function* recurrenceDates(start: CalendarDate, rule: RecurrenceRule, lastDay = Infinity, firstDay = -Infinity): Generator<CalendarDate> {
  for (const n of recurrenceDays(start, rule, lastDay, firstDay)) yield dateOfDay(n);
}

/** The start of the series' occurrence on a day: DTSTART's time of day on that date, in DTSTART's terms. */
export function occurrenceStart(day: number, start: SeriesStart): number {
  const { y, mo, d } = dateOfDay(day);
  if (start.allDay) return localFields(y, mo, d);
  if (start.floating) return wallTimeToInstant(y, mo, d, start.h, start.mi, start.s, start.tz);
  return utcFields(y, mo, d, start.h, start.mi, start.s);
}

export interface SeriesWindow {
  from: number;
  to: number;
  /** How long before `from` an occurrence may start and still end inside the window, ms, at least 0. */
  reach: number;
  /**
   * True when every candidate between the window's ends is an occurrence: nothing is
   * excluded or overridden and no occurrence ends before it starts. Such candidates
   * can be counted without working out their instants.
   */
  plain: boolean;
}

export interface SeriesSink {
  /** Whether an occurrence on this day could still be kept; when not, a plain one is only counted. */
  wants(day: number): boolean;
  /** A candidate not after the window's end, UNTIL, COUNT or the cap. */
  take(day: number, t: number): void;
  /** A plain candidate inside the window that `wants` turned down. */
  pass(): void;
}

/**
 * Hands the series' candidates that can touch the window to the sink, in order.
 * A rule with COUNT is walked from its start, since COUNT counts from there; any
 * other from the first period that can reach the window, so an old series costs
 * no more than a new one and the candidate cap never hides a current occurrence.
 */
export function walkSeries(start: SeriesStart, rule: RecurrenceRule, w: SeriesWindow, sink: SeriesSink): void {
  const until = rule.until ?? Infinity;
  // Two days of slack on each bound covers every zone's offset from UTC.
  const end = Math.min(w.to, until);
  const lastDay = Math.floor(end / dayMs) + 2;
  // A candidate on a day before this can be neither emitted nor the last: it is only counted.
  const firstUseful = Math.floor((w.from - w.reach) / dayMs) - 2;
  const sureFrom = Math.ceil(w.from / dayMs) + 2;
  const sureTo = Math.floor(end / dayMs) - 2;
  const limit = Math.min(rule.count ?? Infinity, candidateCap);
  let counter = 0;
  for (const day of recurrenceDays(start, rule, lastDay, rule.count === undefined ? firstUseful : -Infinity)) {
    if (day < firstUseful || (w.plain && day >= sureFrom && day <= sureTo && !sink.wants(day))) {
      if (++counter > limit) return;
      if (day >= firstUseful) sink.pass();
      continue;
    }
    const t = occurrenceStart(day, start);
    if (t > until) return;
    if (++counter > limit || t > w.to) return;
    sink.take(day, t);
  }
}

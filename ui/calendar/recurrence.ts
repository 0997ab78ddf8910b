// Recurrence: the dates and times of day a rule produces, and the walk of a
// series over a time window. Date arithmetic is on plain UTC day numbers (day 0
// is 1 January 1970) and times of day are seconds of the series' own wall
// clock, so no clock change can shift a date.
import { localFields, utcFields, wallTimeToInstant, type ZoneBook } from './zones';

export const dayMs = 86_400_000;

export interface CalendarDate {
  y: number;
  mo: number;
  d: number;
}

export interface WeekdayEntry {
  /** Signed ordinal within the month or year; 0 for "every". */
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
  byyearday: number[];
  byweekno: number[];
  byhour: number[];
  byminute: number[];
  bysecond: number[];
  bysetpos: number[];
  /** The day weeks begin on, Sunday 0; Monday unless the rule says otherwise. */
  wkst: number;
  count?: number;
  /** The last instant an occurrence may start at. */
  until?: number;
  /** A date-only UNTIL: the last day, in the series' own calendar, an occurrence may fall on. */
  untilDay?: number;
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
  /** The feed's own zone definitions, for a `tz` the platform does not know. */
  zones?: ZoneBook | undefined;
}

export const weekdayCodes = ['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA'] as const;

/**
 * The most work one series may cost, in days and candidates looked at. A rule
 * that produces little or nothing for a long time (every 29 February that is a
 * Friday, a COUNT walked from the year 1) ends here instead of holding the page.
 */
export const seriesWorkCap = 200_000;

function mod(a: number, b: number): number {
  return ((a % b) + b) % b;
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

function fillDate(n: number, out: CalendarDate): void {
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
function weekdayOfDay(n: number): number {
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

/** How many whole steps of `step` lie before `gap` (none when the gap is not ahead). */
function stepsBefore(gap: number, step: number): number {
  return Number.isFinite(gap) && gap > 0 ? Math.ceil(gap / step) : 0;
}

/** The first day of ISO-style week 1 of a year whose weeks begin on `wkst`: the week holding at least four of its days. */
function firstWeekStart(year: number, wkst: number): number {
  const jan1 = dayNumber(year, 1, 1);
  const into = mod(weekdayOfDay(jan1) - wkst, 7);
  return into <= 3 ? jan1 - into : jan1 - into + 7;
}

/** A civil date with the fields a rule's parts look at. */
interface DayFields {
  y: number;
  mo: number;
  d: number;
  wd: number;
}

/** The fields of a day, written into one object that is used over and over. */
const scratch: DayFields = { y: 0, mo: 0, d: 0, wd: 0 };

function fieldsOfDay(n: number): DayFields {
  fillDate(n, scratch);
  scratch.wd = weekdayOfDay(n);
  return scratch;
}

export interface RuleWalk {
  /** Days before this are only counted towards COUNT, never handed on. */
  firstDay: number;
  /** The walk ends once a period begins after this day. */
  lastDay: number;
  /** Work shared by several walks (a feed's zone asks its rules again and again); each walk also stops at `seriesWorkCap`. */
  budget?: { left: number };
}

/**
 * The periods of a rule (days, weeks, months or years, every `interval`th) and
 * the days each holds, every BY part in the role RFC 5545 gives it for the
 * frequency: BYMONTH limits below YEARLY and expands in it; BYWEEKNO and BYYEARDAY
 * expand in YEARLY only; BYMONTHDAY limits DAILY and expands MONTHLY and YEARLY;
 * BYDAY limits DAILY, expands WEEKLY, and in MONTHLY and YEARLY expands with its
 * ordinals (in the month, or the year when no month is named) unless BYMONTHDAY
 * or BYYEARDAY already chose the days, which it then limits. Parts that have no
 * role at a frequency (BYMONTHDAY in WEEKLY, BYYEARDAY below YEARLY) are ignored.
 */
class Periods {
  private readonly months: Set<number> | null;
  private readonly monthdays: number[];
  private readonly yeardays: number[];
  private readonly weeknos: number[];
  private readonly weekdays: WeekdayEntry[];
  /** Where BYDAY ordinals count: in the month, the year, or not at all. */
  private readonly ordinalIn: 'month' | 'year' | 'none';
  /** Whether any part limits the seeds at all. */
  private readonly limited: boolean;
  private readonly single = [0];
  readonly base: number;
  readonly step: number;

  constructor(
    private readonly rule: RecurrenceRule,
    private readonly start: CalendarDate & { day: number },
  ) {
    const { freq } = rule;
    this.months = rule.bymonth.length > 0 ? new Set(rule.bymonth) : null;
    this.monthdays = freq === 'WEEKLY' ? [] : rule.bymonthday;
    this.yeardays = freq === 'YEARLY' ? rule.byyearday : [];
    this.weeknos = freq === 'YEARLY' ? rule.byweekno : [];
    let weekdays = rule.byday;
    // A weekly rule without BYDAY, or a yearly one that names only weeks, falls on DTSTART's weekday.
    if (weekdays.length === 0 && (freq === 'WEEKLY' || (freq === 'YEARLY' && this.weeknos.length > 0 && this.yeardays.length === 0 && this.monthdays.length === 0))) {
      weekdays = [{ n: 0, wd: weekdayOfDay(start.day) }];
    }
    this.weekdays = weekdays;
    this.ordinalIn = freq === 'MONTHLY' ? 'month' : freq === 'YEARLY' && this.weeknos.length === 0 ? (this.months ? 'month' : 'year') : 'none';
    this.limited = this.months !== null || this.monthdays.length + this.yeardays.length + this.weeknos.length + weekdays.length > 0;
    this.step = rule.interval;
    switch (freq) {
      case 'DAILY':
        this.base = start.day;
        break;
      case 'WEEKLY':
        this.base = start.day - mod(weekdayOfDay(start.day) - rule.wkst, 7);
        break;
      case 'MONTHLY':
        this.base = start.y * 12 + start.mo - 1;
        break;
      case 'YEARLY':
        this.base = start.y;
    }
  }

  /** The first day of period k. */
  first(k: number): number {
    const at = this.base + k * this.step;
    switch (this.rule.freq) {
      case 'DAILY':
        return at;
      case 'WEEKLY':
        return this.base + k * this.step * 7;
      case 'MONTHLY':
        return dayNumber(Math.floor(at / 12), mod(at, 12) + 1, 1);
      case 'YEARLY':
        return dayNumber(at, 1, 1);
    }
  }

  /** The first period that can hold a day on or after `day` (a week of slack for the weeks of a year). */
  firstReaching(day: number): number {
    if (!Number.isFinite(day)) return 0;
    switch (this.rule.freq) {
      case 'DAILY':
        return stepsBefore(day - this.base, this.step);
      case 'WEEKLY':
        return stepsBefore(day - 6 - this.base, this.step * 7);
      case 'MONTHLY': {
        const { y, mo } = dateOfDay(day);
        return stepsBefore(y * 12 + mo - 1 - this.base, this.step);
      }
      case 'YEARLY':
        // A year's weeks can reach three days into the next one.
        return stepsBefore(dateOfDay(day - 7).y - this.base, this.step);
    }
  }

  /** The period's days, ascending. */
  days(k: number): number[] {
    const first = this.first(k);
    if (this.rule.freq === 'DAILY' && !this.limited) {
      // The commonest rule of all: one day a period, in an array used over and over.
      this.single[0] = first;
      return this.single;
    }
    const seeds = this.seeds(k, first);
    const days: number[] = [];
    const year = this.rule.freq === 'YEARLY' ? this.base + k * this.step : 0;
    let last = -Infinity;
    for (const day of seeds) {
      if (day !== last && (!this.limited || this.matches(day, year))) days.push(day);
      last = day;
    }
    return days;
  }

  /** Candidate days of period k, ascending; `matches` decides which are the rule's. */
  private seeds(k: number, first: number): number[] {
    const { rule, start } = this;
    const range = (from: number, count: number) => Array.from({ length: count }, (_, i) => from + i);
    switch (rule.freq) {
      case 'DAILY':
        return [first];
      case 'WEEKLY':
        return this.weekdaysIn(first, 7);
      case 'MONTHLY': {
        const { y, mo } = dateOfDay(first);
        const length = daysInMonth(y, mo);
        if (this.monthdays.length > 0) return this.monthDays(first, length);
        if (this.weekdays.length > 0) return this.weekdaysIn(first, length);
        return start.d <= length ? [first + start.d - 1] : [];
      }
      case 'YEARLY': {
        const y = this.base + k * this.step;
        const next = dayNumber(y + 1, 1, 1);
        if (this.yeardays.length > 0) {
          const length = next - first;
          return this.sorted(this.yeardays.map((n) => (n > 0 ? first + n - 1 : next + n)).filter((d) => d >= first && d < first + length));
        }
        if (this.weeknos.length > 0) {
          const week1 = firstWeekStart(y, this.rule.wkst);
          const weeks = (firstWeekStart(y + 1, this.rule.wkst) - week1) / 7;
          const out: number[] = [];
          for (const n of this.weeknos) {
            const index = n > 0 ? n - 1 : weeks + n;
            if (index >= 0 && index < weeks) out.push(...range(week1 + index * 7, 7));
          }
          return this.sorted(out);
        }
        const months = this.months ? [...this.months].sort((a, b) => a - b) : this.monthdays.length > 0 || this.weekdays.length > 0 ? range(1, 12) : [start.mo];
        const out: number[] = [];
        for (const mo of months) {
          const monthStart = dayNumber(y, mo, 1);
          const length = daysInMonth(y, mo);
          if (this.monthdays.length > 0) out.push(...this.monthDays(monthStart, length));
          else if (this.weekdays.length > 0) out.push(...this.weekdaysIn(monthStart, length));
          else if (start.d <= length) out.push(monthStart + start.d - 1);
        }
        return out;
      }
    }
  }

  /** The days of [first, first + length) on one of the rule's weekdays, ascending. */
  private weekdaysIn(first: number, length: number): number[] {
    const out: number[] = [];
    const seen = new Set<number>();
    for (const { wd } of this.weekdays) {
      if (seen.has(wd)) continue;
      seen.add(wd);
      for (let day = first + mod(wd - weekdayOfDay(first), 7); day < first + length; day += 7) out.push(day);
    }
    return this.sorted(out);
  }

  private monthDays(monthStart: number, length: number): number[] {
    const out: number[] = [];
    for (const v of this.monthdays) {
      const d = v > 0 ? v : length + v + 1;
      if (d >= 1 && d <= length) out.push(monthStart + d - 1);
    }
    return this.sorted(out);
  }

  private sorted(days: number[]): number[] {
    return days.sort((a, b) => a - b);
  }

  /** Whether a day passes every part that limits it; `year` is a yearly period's year. */
  private matches(day: number, year: number): boolean {
    const f = fieldsOfDay(day);
    if (this.months && !this.months.has(f.mo)) return false;
    if (this.monthdays.length > 0) {
      const length = daysInMonth(f.y, f.mo);
      if (!this.monthdays.some((v) => v === f.d || v === f.d - length - 1)) return false;
    }
    if (this.yeardays.length > 0) {
      const jan1 = dayNumber(f.y, 1, 1);
      const yd = day - jan1 + 1;
      const length = dayNumber(f.y + 1, 1, 1) - jan1;
      if (!this.yeardays.some((v) => v === yd || v === yd - length - 1)) return false;
    }
    if (this.weeknos.length > 0) {
      const week1 = firstWeekStart(year, this.rule.wkst);
      const weeks = (firstWeekStart(year + 1, this.rule.wkst) - week1) / 7;
      const w = Math.floor((day - week1) / 7) + 1;
      if (w < 1 || w > weeks || !this.weeknos.some((v) => v === w || v === w - weeks - 1)) return false;
    }
    if (this.weekdays.length > 0 && !this.weekdays.some((e) => e.wd === f.wd && (e.n === 0 || this.ordinalIn === 'none' || this.isNth(day, f, e.n)))) return false;
    return true;
  }

  private isNth(day: number, f: DayFields, n: number): boolean {
    let index: number;
    let length: number;
    if (this.ordinalIn === 'month') {
      index = f.d - 1;
      length = daysInMonth(f.y, f.mo);
    } else {
      const jan1 = dayNumber(f.y, 1, 1);
      index = day - jan1;
      length = dayNumber(f.y + 1, 1, 1) - jan1;
    }
    return n > 0 ? Math.floor(index / 7) + 1 === n : -(Math.floor((length - 1 - index) / 7) + 1) === n;
  }

  /**
   * How many periods make a cycle whose number of occurrences never changes, so a
   * COUNT can be carried past whole cycles by arithmetic; 0 when no such short cycle exists.
   */
  cycle(): number {
    const { rule } = this;
    if (rule.bymonth.length > 0) return 0;
    if (rule.freq === 'WEEKLY') return 1;
    if (rule.freq === 'DAILY' && rule.bymonthday.length === 0) return rule.byday.length > 0 && rule.interval % 7 !== 0 ? 7 : 1;
    return 0;
  }
}

/** The times of day a rule gives each of its days, in seconds, ascending. */
function timesOfDay(rule: RecurrenceRule, start: SeriesStart, work: number): number[] {
  if (start.allDay) return [0];
  const hours = rule.byhour.length > 0 ? [...new Set(rule.byhour)].sort((a, b) => a - b) : [start.h];
  const minutes = rule.byminute.length > 0 ? [...new Set(rule.byminute)].sort((a, b) => a - b) : [start.mi];
  const seconds = rule.bysecond.length > 0 ? [...new Set(rule.bysecond)].sort((a, b) => a - b) : [start.s];
  const out: number[] = [];
  for (const h of hours) {
    for (const m of minutes) {
      for (const s of seconds) {
        if (out.length >= work) return out;
        out.push(h * 3600 + m * 60 + s);
      }
    }
  }
  return out;
}

/**
 * The rule's candidates from DTSTART on, in order, handed to `visit` from
 * `walk.firstDay` on (earlier ones are only counted towards COUNT) until it
 * answers false, COUNT or a date-only UNTIL is reached, a period begins after
 * `walk.lastDay`, or the series' work runs out. BYSETPOS picks from the whole
 * period, before candidates earlier than DTSTART are dropped. A DTSTART the rule
 * does not produce is no occurrence. Periods before the window are skipped by
 * arithmetic: without COUNT all of them, with COUNT whole cycles whose number
 * of occurrences is known, so a long-running counted series costs little too.
 */
export function walkRule(start: SeriesStart, rule: RecurrenceRule, walk: RuleWalk, visit: (day: number, sec: number) => boolean): void {
  const allowed = Math.min(seriesWorkCap, walk.budget?.left ?? Infinity);
  let work = allowed;
  try {
    walkWithin();
  } finally {
    if (walk.budget) walk.budget.left -= allowed - Math.max(0, work);
  }

  function walkWithin(): void {
    const startDay = dayNumber(start.y, start.mo, start.d);
    const startSec = start.allDay ? 0 : start.h * 3600 + start.mi * 60 + start.s;
    const periods = new Periods(rule, { y: start.y, mo: start.mo, d: start.d, day: startDay });
    const times = timesOfDay(rule, start, work);
    work -= times.length;
    const count = rule.count ?? Infinity;
    const untilDay = rule.untilDay ?? Infinity;
    const positions = rule.bysetpos;
    let counter = 0;

    /** The positions BYSETPOS picks from a period of n candidates, ascending. */
    const pick = (n: number) => [...new Set(positions.map((p) => (p > 0 ? p - 1 : n + p)).filter((i) => i >= 0 && i < n))].sort((a, b) => a - b);
    /** How many candidates period k holds. */
    const size = (k: number) => {
      const days = periods.days(k);
      work -= days.length + 1;
      const n = days.length * times.length;
      return positions.length > 0 ? pick(n).length : n;
    };
    // `!(a <= b)` rather than `a > b`: a period that is not a number ends the walk too.
    const past = (k: number) => !(periods.first(k) - 7 <= walk.lastDay);
    const cycle = rule.count === undefined ? 0 : periods.cycle();
    const perDay = times.length;

    let k = rule.count === undefined ? periods.firstReaching(walk.firstDay) : 0;
    for (; !past(k) && work > 0; k++) {
      if (k === 1 && cycle > 0) {
        // Whole cycles that end before the window: count them without looking at their days.
        const cycles = Math.floor(Math.max(0, periods.firstReaching(walk.firstDay) - 1) / cycle);
        if (cycles > 0) {
          let perCycle = 0;
          for (let i = 0; i < cycle; i++) perCycle += size(1 + i);
          if (counter + cycles * perCycle >= count) return;
          counter += cycles * perCycle;
          k = 1 + cycles * cycle;
          if (past(k)) return;
        }
      }
      const days = periods.days(k);
      work -= days.length + 1;
      const n = days.length * perDay;
      const picked = positions.length > 0 ? pick(n) : null;
      const total = picked ? picked.length : n;
      for (let j = 0; j < total; j++) {
        // A period may hold more candidates than the work left.
        if (--work < 0) return;
        const i = picked ? picked[j]! : j;
        const day = days[Math.floor(i / perDay)]!;
        const sec = times[i % perDay]!;
        if (day < startDay || (day === startDay && sec < startSec)) continue;
        if (day > untilDay || ++counter > count) return;
        if (day < walk.firstDay) continue;
        if (!visit(day, sec)) return;
      }
    }
  }
}

/** The day numbers of the rule's dates from the start date on, ascending, up to `lastDay` (for tests). */
export function recurrenceDays(start: CalendarDate, rule: RecurrenceRule, lastDay = Infinity, firstDay = -Infinity): number[] {
  const days: number[] = [];
  const end = Math.min(lastDay, dayNumber(start.y, start.mo, start.d) + 400_000);
  walkRule({ ...start, allDay: true, floating: true, tz: undefined, h: 0, mi: 0, s: 0 }, rule, { firstDay, lastDay: end }, (day) => {
    if (day > end) return false;
    days.push(day);
    return true;
  });
  return days;
}

/** The start of the series' occurrence at a time of day on a day, in DTSTART's terms. */
export function occurrenceStart(day: number, sec: number, start: SeriesStart): number {
  const { y, mo, d } = dateOfDay(day);
  if (start.allDay) return localFields(y, mo, d);
  const h = Math.floor(sec / 3600);
  const mi = Math.floor((sec % 3600) / 60);
  const s = sec % 60;
  if (start.floating) return wallTimeToInstant(y, mo, d, h, mi, s, start.tz, start.zones);
  return utcFields(y, mo, d, h, mi, s);
}

export interface SeriesWindow {
  from: number;
  to: number;
  /** How long before `from` an occurrence may start and still end inside the window, ms, at least 0. */
  reach: number;
  /** How far after `to` an occurrence may start and still be moved into the window, ms, at least 0. */
  ahead: number;
  /**
   * True when every candidate between the window's ends is an occurrence: nothing is
   * excluded, overridden or moved and no occurrence ends before it starts. Such
   * candidates can be counted without working out their instants.
   */
  plain: boolean;
}

export interface SeriesSink {
  /** Whether an occurrence on this day could still be kept; when not, a plain one is only counted. */
  wants(day: number): boolean;
  /** A candidate not after the window's end, UNTIL or COUNT. */
  take(day: number, sec: number, t: number): void;
  /** A plain candidate inside the window that `wants` turned down. */
  pass(): void;
}

/**
 * Hands the series' candidates that can touch the window to the sink, in order.
 * A rule without COUNT is walked from the first period that can reach the
 * window, so an old series costs no more than a new one.
 */
export function walkSeries(start: SeriesStart, rule: RecurrenceRule, w: SeriesWindow, sink: SeriesSink): void {
  const until = rule.until ?? Infinity;
  // Two days of slack on each bound covers every zone's offset from UTC.
  const end = Math.min(w.to + w.ahead, until);
  const lastDay = Math.floor(end / dayMs) + 2;
  const firstUseful = Math.floor((w.from - w.reach) / dayMs) - 2;
  const sureFrom = Math.ceil(w.from / dayMs) + 2;
  const sureTo = Math.floor(Math.min(w.to, until) / dayMs) - 2;
  walkRule(start, rule, { firstDay: firstUseful, lastDay }, (day, sec) => {
    if (w.plain && day >= sureFrom && day <= sureTo && !sink.wants(day)) {
      sink.pass();
      return true;
    }
    const t = occurrenceStart(day, sec, start);
    if (t > until || t > w.to + w.ahead) return false;
    sink.take(day, sec, t);
    return true;
  });
}

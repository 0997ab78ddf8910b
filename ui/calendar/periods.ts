// A recurrence rule's periods and the days each holds. Times of day and the
// walk over the periods are recurrence.ts's.
import { dateOfDay, dayNumber, daysInMonth, fillDate, mod, weekdayOfDay, type CalendarDate } from './calendarDays';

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

const none: readonly number[] = [];

const noPositions = new Uint8Array(2 * 366 + 1);

/**
 * Signed positions (-most … most) as a table, so a day is tested against a part
 * in one look however long the part's list is.
 */
class Positions {
  private readonly on: Uint8Array;

  constructor(
    values: readonly number[],
    private readonly most: number,
  ) {
    // Most rules name no such part: they share one empty table.
    this.on = values.length > 0 ? new Uint8Array(2 * most + 1) : noPositions;
    for (const v of values) if (Math.abs(v) <= most) this.on[v + most] = 1;
  }

  /** Whether a value names the n-th of `length`, counting from the start (1 …) or the end (-1 …). */
  counts(n: number, length: number): boolean {
    const back = n - length - 1;
    return (n <= this.most && this.on[n + this.most] === 1) || (back >= -this.most && this.on[back + this.most] === 1);
  }
}

/** How many whole steps of `step` lie before `gap` (none when the gap is not ahead). */
function stepsBefore(gap: number, step: number): number {
  return Number.isFinite(gap) && gap > 0 ? Math.ceil(gap / step) : 0;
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

/** The first day of ISO-style week 1 of a year whose weeks begin on `wkst`: the week holding at least four of its days. */
function firstWeekStart(year: number, wkst: number): number {
  const jan1 = dayNumber(year, 1, 1);
  const into = mod(weekdayOfDay(jan1) - wkst, 7);
  return into <= 3 ? jan1 - into : jan1 - into + 7;
}

/**
 * The periods of a rule (days, weeks, months or years, every `interval`th) and
 * the days each holds, every BY part in the role RFC 5545 gives it for the
 * frequency: BYMONTH limits below YEARLY and expands in it; BYWEEKNO and BYYEARDAY
 * expand in YEARLY only; BYMONTHDAY limits DAILY and expands MONTHLY and YEARLY
 * (in DTSTART's month when the rule names none);
 * BYDAY limits DAILY, expands WEEKLY, and in MONTHLY and YEARLY expands with its
 * ordinals (in the month, or the year when no month is named) unless BYMONTHDAY
 * or BYYEARDAY already chose the days, which it then limits. Parts that have no
 * role at a frequency (BYMONTHDAY in WEEKLY, BYYEARDAY below YEARLY) are ignored.
 */
export class Periods {
  private readonly months: Set<number> | null;
  /** The months BYMONTH names, by number: a lookup every candidate day makes. */
  private readonly monthOn: boolean[] = [];
  private readonly monthdays: number[];
  private readonly yeardays: number[];
  private readonly weeknos: number[];
  private readonly weekdays: WeekdayEntry[];
  /** The same parts as tables, each answered in one look. */
  private readonly monthdayOn: Positions;
  private readonly yeardayOn: Positions;
  private readonly weeknoOn: Positions;
  /** BYDAY by weekday: any of that weekday, or only the ordinals listed. */
  private readonly everyWeekday: boolean[] = [];
  private readonly nthWeekday: Positions[];
  /** The distinct weekdays of BYDAY, ascending. */
  private readonly weekdaySet: number[];
  /** The values the tables were built from, each looked at once: the walk pays for them. */
  readonly setup: number;
  /** Where BYDAY ordinals count: in the month, the year, or not at all. */
  private readonly ordinalIn: 'month' | 'year' | 'none';
  /** Whether any part limits the candidate days at all. */
  private readonly limited: boolean;
  private readonly single = [0];
  /** The work the last `days` took, in the units of the walk's bound. */
  cost = 0;
  /** Values of the rule's parts the last `candidateDays` looked at. */
  private looked = 0;
  readonly base: number;
  readonly step: number;

  constructor(
    private readonly rule: RecurrenceRule,
    private readonly start: CalendarDate & { day: number },
  ) {
    const { freq } = rule;
    this.months = rule.bymonth.length > 0 ? new Set(rule.bymonth) : null;
    for (let mo = 0; mo <= 12; mo++) this.monthOn.push(this.months?.has(mo) ?? true);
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
    this.monthdayOn = new Positions(this.monthdays, 31);
    this.yeardayOn = new Positions(this.yeardays, 366);
    this.weeknoOn = new Positions(this.weeknos, 53);
    // Tables for BYDAY only where the rule has one: a feed may hold tens of thousands of rules.
    const ordinals: number[][] = [];
    this.weekdaySet = [];
    for (let wd = 0; wd < 7 && weekdays.length > 0; wd++) {
      ordinals.push([]);
      this.everyWeekday.push(false);
      if (weekdays.some((e) => e.wd === wd)) this.weekdaySet.push(wd);
    }
    for (const e of weekdays) {
      if (e.n === 0 || this.ordinalIn === 'none') this.everyWeekday[e.wd] = true;
      else ordinals[e.wd]!.push(e.n);
    }
    this.nthWeekday = ordinals.map((list) => new Positions(list, 53));
    this.setup = rule.bymonth.length + this.monthdays.length + this.yeardays.length + this.weeknos.length + 8 * weekdays.length;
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
  days(k: number): readonly number[] {
    const first = this.first(k);
    if (this.rule.freq === 'DAILY') {
      // The commonest rule of all: one day a period, in an array used over and over (a rule
      // that looks at every day of centuries makes no garbage either).
      this.cost = this.limited ? 2 : 1;
      if (this.limited && !this.matches(first, 0)) return none;
      this.single[0] = first;
      return this.single;
    }
    this.looked = 0;
    const candidates = this.candidateDays(k, first);
    // Testing a candidate day against the rule's parts costs about twice what handing one on does;
    // every value of a part that was looked at to find the candidates is paid for too.
    this.cost = 1 + this.looked + (this.limited ? 2 * candidates.length : candidates.length);
    const days: number[] = [];
    const year = this.rule.freq === 'YEARLY' ? this.base + k * this.step : 0;
    let last = -Infinity;
    for (const day of candidates) {
      if (day !== last && (!this.limited || this.matches(day, year))) days.push(day);
      last = day;
    }
    return days;
  }

  /** Candidate days of period k, ascending; `matches` decides which are the rule's. */
  private candidateDays(k: number, first: number): number[] {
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
          this.looked += this.yeardays.length;
          const length = next - first;
          return this.sorted(this.yeardays.map((n) => (n > 0 ? first + n - 1 : next + n)).filter((d) => d >= first && d < first + length));
        }
        if (this.weeknos.length > 0) {
          this.looked += this.weeknos.length;
          const week1 = firstWeekStart(y, this.rule.wkst);
          const weeks = (firstWeekStart(y + 1, this.rule.wkst) - week1) / 7;
          const out: number[] = [];
          for (const n of this.weeknos) {
            const index = n > 0 ? n - 1 : weeks + n;
            if (index >= 0 && index < weeks) out.push(...range(week1 + index * 7, 7));
          }
          return this.sorted(out);
        }
        // What the rule does not give is DTSTART's: days of the month fall in its month; only
        // weekdays alone expand to the whole year.
        const months = this.months ? [...this.months].sort((a, b) => a - b) : this.monthdays.length === 0 && this.weekdays.length > 0 ? range(1, 12) : [start.mo];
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
    this.looked += this.weekdaySet.length;
    for (const wd of this.weekdaySet) {
      for (let day = first + mod(wd - weekdayOfDay(first), 7); day < first + length; day += 7) out.push(day);
    }
    return this.sorted(out);
  }

  private monthDays(monthStart: number, length: number): number[] {
    const out: number[] = [];
    this.looked += this.monthdays.length;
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
    if (!this.monthOn[f.mo | 0]) return false;
    if (this.monthdays.length > 0 && !this.monthdayOn.counts(f.d, daysInMonth(f.y, f.mo))) return false;
    if (this.yeardays.length > 0) {
      const jan1 = dayNumber(f.y, 1, 1);
      if (!this.yeardayOn.counts(day - jan1 + 1, dayNumber(f.y + 1, 1, 1) - jan1)) return false;
    }
    if (this.weeknos.length > 0) {
      const week1 = firstWeekStart(year, this.rule.wkst);
      const weeks = (firstWeekStart(year + 1, this.rule.wkst) - week1) / 7;
      const w = Math.floor((day - week1) / 7) + 1;
      if (w < 1 || w > weeks || !this.weeknoOn.counts(w, weeks)) return false;
    }
    if (this.weekdays.length > 0 && !this.everyWeekday[f.wd]! && !this.isNth(day, f)) return false;
    return true;
  }

  /** Whether the day is one of the ordinals BYDAY lists for its weekday, from the start or the end. */
  private isNth(day: number, f: DayFields): boolean {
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
    const nth = this.nthWeekday[f.wd]!;
    // The n-th from the start is also the (n - weeks - 1)-th of `weeks` from the end.
    const fromStart = Math.floor(index / 7) + 1;
    const fromEnd = Math.floor((length - 1 - index) / 7) + 1;
    return nth.counts(fromStart, fromStart + fromEnd - 1);
  }

  /**
   * A key for period k such that periods with the same key hold the same number of
   * candidates (the calendar repeats: a month is its number, length and the weekday it
   * begins on; a year its length and the weekday it begins on); undefined when the
   * rule's periods have no such key. Period 0 holds DTSTART and is its own.
   */
  shape(k: number): number | undefined {
    const at = this.base + k * this.step;
    switch (this.rule.freq) {
      case 'MONTHLY': {
        const y = Math.floor(at / 12);
        const mo = mod(at, 12) + 1;
        // Without BYMONTH a month's number plays no part: its length and first weekday are all.
        return ((this.months ? mo : 0) * 32 + daysInMonth(y, mo)) * 7 + weekdayOfDay(dayNumber(y, mo, 1));
      }
      case 'YEARLY':
        return (dayNumber(at + 1, 1, 1) - dayNumber(at, 1, 1) - 365) * 7 + weekdayOfDay(dayNumber(at, 1, 1));
      default:
        return undefined;
    }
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


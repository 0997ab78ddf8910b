// The walk of a recurrence rule: its candidates (the days of each period,
// periods.ts, at the rule's times of day) from DTSTART on, in order, counted
// towards COUNT and bounded in work. Days are UTC day numbers and times of day
// seconds of the series' own wall clock; instants are the caller's.
import { dayNumber, weekdayOfDay, type CalendarDate } from './calendarDays';
import { Periods, type RecurrenceRule } from './periods';

/** What the walk needs of a series' DTSTART. */
export interface RuleStart extends CalendarDate {
  allDay: boolean;
  h: number;
  mi: number;
  s: number;
}

/**
 * The most work one series may cost, in days and candidates looked at. A rule
 * that produces little or nothing for a long time (every 29 February that is a
 * Friday, a COUNT walked from the year 1) ends here instead of holding the page.
 */
export const seriesWorkCap = 200_000;

/** Work a walk may still spend; walks that draw on one object share it. */
export interface Work {
  left: number;
  /** How many candidates each shape of period holds, by rule: shared by the walks of one feed. */
  shapes?: Map<string, Map<number, number>>;
  /** Work set aside for formatting zone offsets, shared by the walks of one feed; spent before `left`. */
  offsets?: { left: number };
}

export interface RuleWalk {
  /** Days before this are only counted towards COUNT, never handed on. */
  firstDay: number;
  /** The walk ends once a period begins after this day. */
  lastDay: number;
  /** What the walk may spend, taken from as it goes; `seriesWorkCap` when not given. */
  work?: Work;
  /**
   * A day of several candidates, every one of them an occurrence (after DTSTART,
   * not past a date-only UNTIL or COUNT), at the given times of day: how many of
   * them, from the first, the caller has dealt with (all of them, or those that
   * end before the window); the rest are handed on one by one. A day of 86,400
   * candidates costs one unit this way.
   */
  wholeDay?(day: number, times: readonly number[]): number;
}

/** BYSETPOS, ready to pick from a period: the positions from the start ascending, and from the end. */
interface SetPositions {
  /** 0-based indexes from the start, ascending. */
  head: number[];
  /** 1-based distances from the end, ascending (-1 first). */
  tail: number[];
}

function setPositions(positions: readonly number[]): SetPositions {
  const head = [...new Set(positions.filter((p) => p > 0).map((p) => p - 1))].sort((a, b) => a - b);
  const tail = [...new Set(positions.filter((p) => p < 0).map((p) => -p))].sort((a, b) => a - b);
  return { head, tail };
}

/**
 * The indexes BYSETPOS picks from a period of n candidates, ascending, and how
 * many positions were looked at: only those that can fall inside the period.
 */
function pickFrom({ head, tail }: SetPositions, n: number): { picked: number[]; looked: number } {
  const fromEnd: number[] = [];
  let looked = 0;
  for (const p of tail) {
    looked++;
    if (p > n) break;
    fromEnd.push(n - p);
  }
  fromEnd.reverse();
  const picked: number[] = [];
  let j = 0;
  for (const i of head) {
    looked++;
    if (i >= n) break;
    while (j < fromEnd.length && fromEnd[j]! < i) picked.push(fromEnd[j++]!);
    if (j < fromEnd.length && fromEnd[j] === i) j++;
    picked.push(i);
  }
  while (j < fromEnd.length) picked.push(fromEnd[j++]!);
  return { picked, looked };
}

/** How many parts of a rule's times are listed: what listing them looks at. */
const timeValues = (rule: RecurrenceRule) => rule.byhour.length + rule.byminute.length + rule.bysecond.length;

/** The times of day a rule gives each of its days, in seconds, ascending; at most `work` of them. */
function timesOfDay(rule: RecurrenceRule, start: RuleStart, work: number): number[] {
  if (start.allDay) return [0];
  // Most rules give no time of their own: DTSTART's is the one.
  if (rule.byhour.length + rule.byminute.length + rule.bysecond.length === 0) return [start.h * 3600 + start.mi * 60 + start.s];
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
 * `walk.lastDay`, or the work runs out. BYSETPOS picks from the whole period,
 * before candidates earlier than DTSTART are dropped. A DTSTART the rule does
 * not produce is no occurrence. Periods before the window are skipped by
 * arithmetic: without COUNT all of them, with COUNT whole cycles whose number
 * of occurrences is known, so a long-running counted series costs little too.
 * False when the work ran out before the walk ended.
 */
export function walkRule(start: RuleStart, rule: RecurrenceRule, walk: RuleWalk, visit: (day: number, sec: number) => boolean): boolean {
  // The visitor may spend from the same budget: working out an instant costs more than a candidate.
  const budget = walk.work ?? { left: seriesWorkCap };
  let ended = true;
  try {
    ended = walkWithin();
  } finally {
    budget.left = Math.max(0, budget.left);
  }
  return ended;

  /**
   * The sizes of period shapes already worked out for rules like this one: what a
   * period holds depends only on the rule's parts, DTSTART's month, day and weekday,
   * and the number of times a day, so the series of one feed that share them share these.
   */
  function shapesOf(perDay: number): Map<number, number> {
    const shapes = walk.work?.shapes;
    if (!shapes) return new Map();
    const { freq, interval, byday, bymonthday, bymonth, byyearday, byweekno, bysetpos, wkst } = rule;
    const key = JSON.stringify([freq, interval, byday, bymonthday, bymonth, byyearday, byweekno, bysetpos, wkst, perDay, start.mo, start.d, weekdayOfDay(dayNumber(start.y, start.mo, start.d))]);
    let sizes = shapes.get(key);
    if (!sizes) shapes.set(key, (sizes = new Map()));
    return sizes;
  }

  /** False when the work ran out. */
  function walkWithin(): boolean {
    const startDay = dayNumber(start.y, start.mo, start.d);
    const startSec = start.allDay ? 0 : start.h * 3600 + start.mi * 60 + start.s;
    const periods = new Periods(rule, { y: start.y, mo: start.mo, d: start.d, day: startDay });
    // Listing a time of day, or looking once at a value of a part, costs far less than handing a candidate on.
    const times = timesOfDay(rule, start, budget.left * 8);
    budget.left -= Math.ceil((times.length + timeValues(rule) + periods.setup + rule.bysetpos.length) / 8);
    const count = rule.count ?? Infinity;
    const untilDay = rule.untilDay ?? Infinity;
    const positions = setPositions(rule.bysetpos);
    const picking = rule.bysetpos.length > 0;
    const perDay = times.length;
    let counter = 0;

    /** The positions BYSETPOS picks from a period of n candidates, ascending; paid for by what it looks at. */
    const pick = (n: number) => {
      const { picked, looked } = pickFrom(positions, n);
      budget.left -= looked;
      return picked;
    };
    /** How many candidates period k holds. */
    const size = (k: number) => {
      const days = periods.days(k);
      budget.left -= periods.cost;
      const n = days.length * perDay;
      return picking ? pick(n).length : n;
    };
    /** How many of a day's candidates, from the first, are occurrences that COUNT and UNTIL allow and are taken together. */
    const whole = (day: number) => {
      if (!(day > startDay && day <= untilDay && counter + perDay <= count)) return 0;
      if (day < walk.firstDay) return perDay;
      return perDay > 1 && walk.wholeDay !== undefined ? walk.wholeDay(day, times) : 0;
    };
    /** Periods of a counted rule that end before the window, counted by the calendar's shape of each. */
    const skipShapes = (k: number, before: number): number | true => {
      const bySize = shapesOf(perDay);
      for (; k < before; k++) {
        // Working out a period's shape costs about a quarter of a candidate.
        if (k % 4 === 0) budget.left--;
        if (budget.left <= 0) return k;
        const key = periods.shape(k)!;
        let n = bySize.get(key);
        if (n === undefined) bySize.set(key, (n = size(k)));
        counter += n;
        if (counter >= count) return true;
      }
      return k;
    };
    // `!(a <= b)` rather than `a > b`: a period that is not a number ends the walk too.
    const past = (k: number) => !(periods.first(k) - 7 <= walk.lastDay);
    const cycle = rule.count === undefined ? 0 : periods.cycle();

    // Monthly and yearly periods repeat in a few shapes of the calendar; the first two are walked as they are.
    const shaped = rule.count !== undefined && periods.shape(2) !== undefined;
    let k = rule.count === undefined ? periods.firstReaching(walk.firstDay) : 0;
    for (; !past(k); k++) {
      if (budget.left <= 0) return false;
      const before = k === 2 && shaped ? periods.firstReaching(walk.firstDay) : 0;
      if (before > 2) {
        const next = skipShapes(2, before);
        if (next === true) return true;
        k = next;
        if (budget.left <= 0) return false;
        if (past(k)) return true;
      }
      if (k === 1 && cycle > 0) {
        // Whole cycles that end before the window: count them without looking at their days.
        const cycles = Math.floor(Math.max(0, periods.firstReaching(walk.firstDay) - 1) / cycle);
        if (cycles > 0) {
          let perCycle = 0;
          for (let i = 0; i < cycle; i++) perCycle += size(1 + i);
          if (counter + cycles * perCycle >= count) return true;
          counter += cycles * perCycle;
          k = 1 + cycles * cycle;
          if (past(k)) return true;
        }
      }
      const days = periods.days(k);
      budget.left -= periods.cost;
      const n = days.length * perDay;
      const picked = picking ? pick(n) : null;
      const total = picked ? picked.length : n;
      for (let j = 0; j < total; j++) {
        // A period may hold more candidates than the work left.
        if (--budget.left < 0) return false;
        const i = picked ? picked[j]! : j;
        const day = days[Math.floor(i / perDay)]!;
        const taken = !picked && i % perDay === 0 ? whole(day) : 0;
        if (taken > 0) {
          counter += taken;
          j += taken - 1;
          continue;
        }
        const sec = times[i % perDay]!;
        if (day < startDay || (day === startDay && sec < startSec)) continue;
        if (day > untilDay || ++counter > count) return true;
        if (day < walk.firstDay) continue;
        if (!visit(day, sec)) return true;
      }
    }
    return true;
  }
}

/** The day numbers of the rule's dates from the start date on, ascending, up to `lastDay` (for tests). */
export function recurrenceDays(start: CalendarDate, rule: RecurrenceRule, lastDay = Infinity, firstDay = -Infinity): number[] {
  const days: number[] = [];
  const end = Math.min(lastDay, dayNumber(start.y, start.mo, start.d) + 400_000);
  walkRule({ ...start, allDay: true, h: 0, mi: 0, s: 0 }, rule, { firstDay, lastDay: end }, (day) => {
    if (day > end) return false;
    days.push(day);
    return true;
  });
  return days;
}

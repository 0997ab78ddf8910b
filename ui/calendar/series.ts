// One VEVENT into its occurrences: DTSTART alone, or its rule's candidates,
// its RDATEs, less its EXDATEs and the instants its overrides replace, with
// THISANDFUTURE moves applied. The rule is walked only where it can touch the
// window, at the work the caller allows.
import { dayMs } from './calendarDays';
import type { Content } from './eventContent';
import { first, type PropertyMap } from './icalLines';
import { parseRRule, type ICalTime } from './icalValues';
import { replacedKey, SeriesMoves, type Overrides } from './overrides';
import type { RecurrenceRule } from './periods';
import { walkRule, type Work } from './recurrence';
import { endOf, eventLength, exclusionsOf, extraDatesOf, longest, occurrenceStart, wallOfStart, type SeriesStart, type Wall } from './seriesDates';
import { formattedOffsets, type ZoneBook } from './zones';

export interface OccurrenceSink {
  /** Whether an occurrence starting at or after t could still be kept; a plain one that could not is only counted. */
  wants(t: number): boolean;
  /** Occurrences inside the window that `wants` turned down: counted only. */
  pass(n: number): void;
  /** An occurrence, kept when it touches the window. */
  emit(content: Content, start: number, end: number, allDay: boolean): void;
}

interface SeriesWindow {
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

/**
 * Hands the series' candidates that can touch the window to `take`, in order,
 * each instant once (two candidates a clock change puts on one instant are one
 * occurrence). A rule without COUNT is walked from the first period that can
 * reach the window, so an old series costs no more than a new one. False when
 * the work ran out first.
 */
function walkSeries(start: SeriesStart, rule: RecurrenceRule, w: SeriesWindow, sink: OccurrenceSink, work: Work, take: (day: number, sec: number, t: number) => void): boolean {
  const until = rule.until ?? Infinity;
  // An occurrence's instant is paid for: reading a wall time in a zone costs several
  // candidates, and formatting an offset the zone's memory lacks far more.
  const instantCost = start.floating && !start.allDay ? 10 : 3;
  const instant = (day: number, sec: number) => {
    const before = formattedOffsets();
    const t = occurrenceStart(day, sec, start);
    // Offsets, once formatted, serve every series of the zone: the feed's store pays first.
    const formatting = 20 * (formattedOffsets() - before);
    const paid = Math.min(formatting, Math.max(0, work.offsets?.left ?? 0));
    if (work.offsets) work.offsets.left -= paid;
    work.left -= instantCost + formatting - paid;
    return t;
  };
  // Two days of slack on each bound covers every zone's offset from UTC.
  const end = Math.min(w.to + w.ahead, until);
  const lastDay = Math.floor(end / dayMs) + 2;
  const firstUseful = Math.floor((w.from - w.reach) / dayMs) - 2;
  const sureFrom = Math.ceil(w.from / dayMs) + 2;
  const sureTo = Math.floor(Math.min(w.to, until) / dayMs) - 2;
  // The instants of the day walked and the one before it, for the candidates a gap moves onto another's instant.
  let today = NaN;
  let seen: Set<number> | undefined;
  let before: Set<number> | undefined;
  /** A day of many candidates left to one-by-one reading: each is worked out, so none is counted twice. */
  let oneByOne = NaN;
  /**
   * Such a day with no clock change whose candidates from `insideFrom` on lie inside the
   * window, and one on which the keeper already said no to one of those.
   */
  let inside = NaN;
  let insideFrom = Infinity;
  let refused = NaN;
  const wholeDay = (day: number, times: readonly number[]) => {
    oneByOne = day;
    const n = times.length;
    const firstSec = times[0]!;
    const lastSec = times[n - 1]!;
    const first = instant(day, firstSec);
    const last = instant(day, lastSec);
    // Not one of them can touch the window.
    if (last + w.reach < w.from) return n;
    // A clock change among them may merge two: each is worked out.
    if (last - first !== (lastSec - firstSec) * 1000) return 0;
    // Otherwise each lies its distance on the clock after the first, so those that end before
    // the window (a day the window begins in) are only counted, found by halving.
    const at = (i: number) => first + (times[i]! - firstSec) * 1000;
    const firstAt = (bound: number) => {
      let lo = 0;
      let hi = n;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (at(mid) < bound) lo = mid + 1;
        else hi = mid;
      }
      return lo;
    };
    const skipped = firstAt(w.from - w.reach);
    // Those inside the window, when nothing is taken out or moved: once one is not kept, none
    // after it is, and they are only counted; those after the window's end end the walk.
    if (!w.plain) return skipped;
    const within = firstAt(w.from);
    const limit = Math.min(w.to, until);
    const end = last > limit ? firstAt(limit + 1) : n;
    if (end === n) {
      inside = day;
      insideFrom = at(within);
    }
    if (within > skipped || within >= end || sink.wants(at(within))) return skipped;
    sink.pass(end - skipped);
    return end;
  };
  return walkRule(start, rule, { firstDay: firstUseful, lastDay, work, wholeDay }, (day, sec) => {
    if (day === refused || (w.plain && day !== oneByOne && day >= sureFrom && day <= sureTo && !sink.wants((day - 1) * dayMs))) {
      sink.pass(1);
      return true;
    }
    const t = instant(day, sec);
    if (t > until || t > w.to + w.ahead) return false;
    if (day !== today) {
      before = day === today + 1 ? seen : undefined;
      seen = undefined;
      today = day;
    }
    if (seen?.has(t) || before?.has(t)) return true;
    (seen ??= new Set()).add(t);
    take(day, sec, t);
    if (day === inside && t >= insideFrom && !sink.wants(t)) refused = day;
    return true;
  });
}

/** Reads one block into the sink; false when the work ran out before its series ended. */
export function readSeries(
  props: PropertyMap,
  dtstart: ICalTime,
  content: Content,
  overrides: Overrides,
  zones: ZoneBook,
  span: { from: number; to: number },
  sink: OccurrenceSink,
  work: Work,
): boolean {
  const start: SeriesStart & ICalTime = { ...dtstart, zones };
  const length = eventLength(props, dtstart, zones);
  const startWall = wallOfStart(start);

  // An override is one occurrence of its series, whatever else it carries.
  const single = first(props, 'RECURRENCE-ID') !== undefined;
  const ruleText = single ? undefined : first(props, 'RRULE')?.value;
  const rule = ruleText === undefined ? undefined : parseRRule(ruleText, start.tz, zones);
  const extras = single ? [] : extraDatesOf(props, start, zones);
  if (!rule && extras.length === 0) {
    sink.emit(content, start.utc, endOf(startWall, start.utc, length, start), start.allDay);
    return true;
  }
  const excluded = exclusionsOf(props, zones);
  const moves = new SeriesMoves(overrides.future.get(content.uid) ?? [], start);
  /** An occurrence of the series at t, unless excluded, overridden or moved away. */
  const occur = (wall: Wall, t: number, end: number) => {
    if (excluded.days.has(wall.day) || excluded.instants.has(t) || (start.allDay && excluded.instants.has(wall.day * dayMs))) return;
    if (overrides.replaced.has(replacedKey(content.uid, t))) return;
    const moved = moves.size > 0 ? moves.apply(wall, t) : undefined;
    if (moved === undefined) sink.emit(content, t, end, start.allDay);
    else if (moved) sink.emit(moved.content, moved.start, moved.end, moved.allDay);
  };
  const seen = new Set<number>();
  let ended = true;
  if (rule) {
    const window: SeriesWindow = {
      from: span.from,
      to: span.to,
      reach: Math.max(longest(length), moves.reach),
      ahead: moves.ahead,
      plain: length.days >= 0 && length.ms >= 0 && excluded.days.size + excluded.instants.size + extras.length === 0 && !overrides.overridden.has(content.uid),
    };
    ended = walkSeries(start, rule, window, sink, work, (day, sec, t) => {
      const wall = { day, sec };
      if (extras.length > 0) seen.add(t);
      occur(wall, t, endOf(wall, t, length, start));
    });
  } else {
    seen.add(start.utc);
    occur(startWall, start.utc, endOf(startWall, start.utc, length, start));
  }
  for (const extra of extras) {
    if (seen.has(extra.t)) continue;
    seen.add(extra.t);
    occur(extra.wall, extra.t, extra.end ?? endOf(extra.wall, extra.t, length, start));
  }
  return ended;
}

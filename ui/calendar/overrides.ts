// Overrides: blocks with a RECURRENCE-ID that replace one occurrence of their
// series, and those with RANGE=THISANDFUTURE that also move every later one.
// A move is kept as written and read in the series' own terms when the series
// is read: a change of day and time of day on its wall calendar, so every later
// occurrence keeps the moved one's wall time across a clock change, whatever
// the size of the move.
import { dayMs, dayNumber } from './calendarDays';
import { contentOf, isCancelled, type Content } from './eventContent';
import { first, type PropertyMap } from './icalLines';
import { parseICalDate, type ICalTime } from './icalValues';
import { changeRoom, endOf, eventLength, longest, occurrenceStart, wallOfInstant, type Length, type SeriesStart, type Wall } from './seriesDates';
import type { ZoneBook } from './zones';

/** An override with RANGE=THISANDFUTURE, as written. */
interface FutureOverride {
  rid: ICalTime;
  start: ICalTime;
  length: Length;
  /** Null for a cancelled one, which ends the series. */
  content: Content | null;
}

export interface Overrides {
  /** Uid and RECURRENCE-ID instant of every override, cancelled ones included. */
  replaced: Set<string>;
  /** Uids of series with at least one override. */
  overridden: Set<string>;
  /** THISANDFUTURE overrides by uid, by RECURRENCE-ID ascending. */
  future: Map<string, FutureOverride[]>;
}

export function replacedKey(uid: string, t: number): string {
  return `${uid}\n${t}`;
}

export function readOverrides(blocks: readonly PropertyMap[], zones: ZoneBook): Overrides {
  const out: Overrides = { replaced: new Set(), overridden: new Set(), future: new Map() };
  for (const props of blocks) {
    const uid = first(props, 'UID');
    const ridProp = first(props, 'RECURRENCE-ID');
    const rid = parseICalDate(ridProp, zones);
    if (!uid || !rid) continue;
    out.replaced.add(replacedKey(uid.value, rid.utc));
    out.overridden.add(uid.value);
    const start = parseICalDate(first(props, 'DTSTART'), zones);
    if (ridProp?.params.get('RANGE')?.toUpperCase() !== 'THISANDFUTURE' || !start) continue;
    const list = out.future.get(uid.value) ?? [];
    list.push({ rid, start, length: eventLength(props, start, zones), content: isCancelled(props) ? null : contentOf(props, start) });
    out.future.set(uid.value, list);
  }
  // Sorted once: a series may carry tens of thousands of them.
  for (const list of out.future.values()) list.sort((a, b) => a.rid.utc - b.rid.utc);
  return out;
}

/** A moved occurrence, or null where a cancelled move ended the series. */
export interface MovedOccurrence {
  content: Content;
  start: number;
  end: number;
  allDay: boolean;
}

/** One move in the series' terms. */
interface Move {
  from: number;
  /** An all-day move's whole days; a timed one's change of wall time, in seconds. */
  days: number;
  seconds: number;
  /** Exact ms added after the days: an all-day series' timed override only. */
  rest: number;
  length: Length;
  /** An all-day override of an all-day occurrence: moved and lasting in whole local days. */
  wholeDays: boolean;
  content: Content | null;
}

/** The THISANDFUTURE moves of one series, read in its own terms. */
export class SeriesMoves {
  private readonly moves: Move[];
  /** How long before the window an occurrence may start and still be moved into it, ms, at least 0. */
  readonly reach: number = 0;
  /** How far after the window an occurrence may start and still be moved into it, ms, at least 0. */
  readonly ahead: number = 0;

  constructor(
    overrides: readonly FutureOverride[],
    private readonly series: SeriesStart,
  ) {
    this.moves = overrides.map((o) => this.resolve(o));
    for (const m of this.moves) {
      // A wall time moves its own distance give or take the clock changes it crosses.
      const ms = m.seconds * 1000 + m.rest;
      const room = m.seconds !== 0 ? changeRoom : 0;
      this.reach = Math.max(this.reach, longest({ days: m.days, ms: ms + room }) + longest(m.length));
      this.ahead = Math.max(this.ahead, longest({ days: -m.days, ms: room - ms }));
    }
  }

  get size(): number {
    return this.moves.length;
  }

  private resolve(o: FutureOverride): Move {
    const base = { from: o.rid.utc, length: o.length, content: o.content };
    if (o.start.allDay && o.rid.allDay) {
      return { ...base, days: dayNumber(o.start.y, o.start.mo, o.start.d) - dayNumber(o.rid.y, o.rid.mo, o.rid.d), seconds: 0, rest: 0, wholeDays: true };
    }
    const rid = wallOfInstant(o.rid.utc, this.series);
    const to = wallOfInstant(o.start.utc, this.series);
    if (this.series.allDay) {
      // An all-day series has no time of day to keep: whole days, then the exact rest.
      const days = Math.trunc(((to.day - rid.day) * dayMs + (to.sec - rid.sec) * 1000) / dayMs);
      const landing = days === 0 ? o.rid.utc : occurrenceStart(rid.day + days, rid.sec, this.series);
      return { ...base, days, seconds: 0, rest: o.start.utc - landing, wholeDays: false };
    }
    return { ...base, days: 0, seconds: (to.day - rid.day) * 86_400 + to.sec - rid.sec, rest: 0, wholeDays: false };
  }

  /** The last move whose RECURRENCE-ID lies before t. */
  private before(t: number): Move | undefined {
    let lo = 0;
    let hi = this.moves.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.moves[mid]!.from < t) lo = mid + 1;
      else hi = mid;
    }
    return this.moves[lo - 1];
  }

  /** The occurrence at wall and t after the moves before it; undefined when none moves it, null when one ended the series. */
  apply(wall: Wall, t: number): MovedOccurrence | null | undefined {
    const move = this.before(t);
    if (!move) return undefined;
    if (!move.content) return null;
    const { series } = this;
    if (move.wholeDays) {
      const day = wall.day + move.days;
      return { content: move.content, start: occurrenceStart(day, 0, series), end: endOf({ day, sec: 0 }, 0, { days: move.length.days, ms: 0 }, series), allDay: true };
    }
    let start: number;
    if (series.allDay) start = (move.days === 0 ? t : occurrenceStart(wall.day + move.days, wall.sec, series)) + move.rest;
    else if (move.seconds === 0) start = t;
    else {
      // The same wall time as the moved occurrence: its day and time of day, moved on the clock.
      const at = wall.day * 86_400 + wall.sec + move.seconds;
      const day = Math.floor(at / 86_400);
      start = occurrenceStart(day, at - day * 86_400, series);
    }
    const end = move.length.days === 0 ? start + move.length.ms : endOf(wallOfInstant(start, series), start, move.length, series);
    return { content: move.content, start, end, allDay: series.allDay };
  }
}

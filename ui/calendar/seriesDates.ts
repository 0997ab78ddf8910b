// The dates of one series in its own terms: where DTSTART and an instant lie
// on the series' wall calendar, the instant of a day and time of day there, how
// long each occurrence lasts, and the dates EXDATE takes away and RDATE adds.
import { dateOfDay, dayMs, dayNumber, localFields, utcFields, validTime } from './calendarDays';
import { first, type PropertyMap } from './icalLines';
import { parseDuration, parseICalDate, type Duration, type ICalTime } from './icalValues';
import type { RuleStart } from './recurrence';
import { wallClockOf, wallTimeToInstant, type ZoneBook } from './zones';

/** A series' DTSTART as its occurrences need it. */
export interface SeriesStart extends RuleStart {
  /** True for a wall time (no trailing Z), read in `tz` or machine-local. */
  floating: boolean;
  tz: string | undefined;
  /** The feed's own zone definitions, for a `tz` the platform does not know. */
  zones?: ZoneBook | undefined;
}

/** An occurrence's day and time of day in the series' own terms. */
export interface Wall {
  day: number;
  sec: number;
}

/** How long each occurrence lasts: calendar days in the series' terms, then exact ms. */
export type Length = Duration;

const noLength: Length = { days: 0, ms: 0 };

/** Room for the clock changes a span of nominal days may cross: three hours a day. */
export const changeRoom = 3 * 3_600_000;

/** The longest a span of days and ms can take in exact time, and never less than none. */
export function longest(length: Length): number {
  return Math.max(0, length.days * dayMs + length.ms + Math.abs(length.days) * changeRoom);
}

/** A DTSTART's own day and time of day. */
export function wallOfStart(start: ICalTime): Wall {
  return { day: dayNumber(start.y, start.mo, start.d), sec: start.allDay ? 0 : start.h * 3600 + start.mi * 60 + start.s };
}

/** The series' own day and time of day of an instant. */
export function wallOfInstant(t: number, start: SeriesStart): Wall {
  const wall = start.allDay ? t - new Date(t).getTimezoneOffset() * 60_000 : start.floating ? wallClockOf(t, start.tz, start.zones) : t;
  const day = Math.floor(wall / dayMs);
  return { day, sec: Math.floor((wall - day * dayMs) / 1000) };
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

/** The end of an occurrence that starts at t: its days added to the wall date, then its exact part. */
export function endOf(wall: Wall, t: number, length: Length, start: SeriesStart): number {
  if (start.allDay) {
    const last = dateOfDay(wall.day + length.days);
    return localFields(last.y, last.mo, last.d) + length.ms;
  }
  if (length.days === 0) return t + length.ms;
  if (!start.floating) return t + length.days * dayMs + length.ms;
  return occurrenceStart(wall.day + length.days, wall.sec, start) + length.ms;
}

// A length that no date can hold from the start on is no length: every later occurrence's
// end lies past the last date too.
export function eventLength(props: PropertyMap, start: ICalTime, zones: ZoneBook): Length {
  const startDay = dayNumber(start.y, start.mo, start.d);
  const holds = (l: Length) => validTime((startDay + l.days) * dayMs) && validTime(start.utc + l.days * dayMs + l.ms);
  const end = parseICalDate(first(props, 'DTEND'), zones);
  if (end) {
    if (start.allDay && end.allDay) return { days: Math.max(0, dayNumber(end.y, end.mo, end.d) - startDay), ms: 0 };
    // A length given by DTEND is the same exact time for every occurrence.
    return { days: 0, ms: Math.max(0, end.utc - start.utc) };
  }
  const duration = first(props, 'DURATION')?.value;
  if (duration) {
    // A negative duration is kept as written: such an event ends before it starts.
    const length = parseDuration(duration);
    return holds(length) ? length : noLength;
  }
  return start.allDay ? { days: 1, ms: 0 } : noLength;
}

/** EXDATE: instants, and whole days in the series' own calendar. */
export interface Exclusions {
  instants: Set<number>;
  days: Set<number>;
}

const noExclusions: Exclusions = { instants: new Set(), days: new Set() };

export function exclusionsOf(props: PropertyMap, zones: ZoneBook): Exclusions {
  const lines = props.get('EXDATE');
  if (!lines) return noExclusions;
  const out: Exclusions = { instants: new Set(), days: new Set() };
  for (const line of lines) {
    for (const piece of line.value.split(',')) {
      const t = parseICalDate({ params: line.params, value: piece }, zones);
      if (t?.allDay) out.days.add(dayNumber(t.y, t.mo, t.d));
      else if (t) out.instants.add(t.utc);
    }
  }
  return out;
}

/** An RDATE: its start, and for a PERIOD its own end. */
export interface ExtraDate {
  t: number;
  wall: Wall;
  end?: number;
}

export function extraDatesOf(props: PropertyMap, start: SeriesStart & ICalTime, zones: ZoneBook): ExtraDate[] {
  const out: ExtraDate[] = [];
  const startSec = wallOfStart(start).sec;
  for (const line of props.get('RDATE') ?? []) {
    const params = new Map(line.params);
    params.delete('VALUE');
    for (const piece of line.value.split(',')) {
      const [head = '', tail] = piece.split('/');
      const value = parseICalDate({ params: tail === undefined ? line.params : params, value: head }, zones);
      if (!value) continue;
      // A date on a timed series is that day at the series' time of day.
      const day = dayNumber(value.y, value.mo, value.d);
      const wall = value.allDay ? { day, sec: startSec } : wallOfInstant(value.utc, start);
      const t = value.allDay ? occurrenceStart(day, startSec, start) : value.utc;
      const extra: ExtraDate = { t, wall };
      if (tail !== undefined) {
        const endValue = /^[+-]?P/.test(tail) ? undefined : parseICalDate({ params, value: tail }, zones);
        const length = endValue ? undefined : parseDuration(tail);
        if (endValue) extra.end = Math.max(t, endValue.utc);
        else if (length && (length.days !== 0 || length.ms !== 0)) extra.end = endOf(extra.wall, t, length, start);
      }
      out.push(extra);
    }
  }
  return out;
}

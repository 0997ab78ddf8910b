// Reads one iCalendar feed (RFC 5545) into the event occurrences of a time
// window: VEVENT blocks with RRULE (expanded in recurrence.ts), RDATE, EXDATE
// and overrides, in zones read as zones.ts says, the feed's own VTIMEZONE
// blocks included. Nothing here throws on bad input: unusable lines, values and
// blocks are skipped.
import type { CalEvent } from './records';
import { EarliestKept } from './earliest';
import { feedZone, type Observance } from './feedZones';
import { dateOfDay, dayMs, dayNumber, daysInMonth, occurrenceStart, walkSeries, weekdayCodes, type RecurrenceRule, type SeriesStart, type SeriesWindow } from './recurrence';
import { localFields, utcFields, validTime, wallClockOf, wallTimeToInstant, type Zone, type ZoneBook } from './zones';

export interface ICalProperty {
  /** Parameter names upper-cased; one pair of surrounding quotes removed from each value. */
  params: Map<string, string>;
  /** Everything after the first unquoted colon, as written. */
  value: string;
}

/** Upper-cased property name → its lines in file order. */
export type PropertyMap = Map<string, ICalProperty[]>;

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

/** One occurrence: a stored calendar event before it is tied to its source. */
export type ICalOccurrence = Omit<CalEvent, 'source'>;

/** At most this many occurrences of one feed are kept: the earliest in the window. */
export const occurrenceCap = 5000;

// The services' own domains: Zoom, Zoom for Government, Google Meet, Microsoft
// Teams (business and consumer), Webex, Whereby, GoToMeeting, Discord invites.
export const meetingDomains = [
  'zoom.us',
  'zoomgov.com',
  'meet.google.com',
  'teams.microsoft.com',
  'teams.live.com',
  'webex.com',
  'whereby.com',
  'gotomeeting.com',
  'discord.gg',
] as const;

export const meetingLinkPattern = new RegExp(
  `https?://(?:[a-z0-9_-]+\\.)*(?:${meetingDomains.map((d) => d.replace(/\./g, '\\.')).join('|')})/[^\\s"<>\\\\)]+`,
  'i',
);

// ---- Values ----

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

const escapes: Readonly<Record<string, string>> = { n: '\n', N: '\n', ',': ',', ';': ';', '\\': '\\' };

/** TEXT escapes in one pass, so an escaped backslash before "n" stays a backslash and an "n". */
export function unescapeText(text: string): string {
  return text.replace(/\\([nN,;\\])/g, (_, c: string) => escapes[c] ?? c);
}

function stripQuotes(v: string): string {
  let out = v;
  if (out.startsWith('"')) out = out.slice(1);
  if (out.endsWith('"')) out = out.slice(0, -1);
  return out;
}

export function parseProperties(lines: readonly string[]): PropertyMap {
  const props: PropertyMap = new Map();
  for (const line of lines) {
    let colon = -1;
    let quoted = false;
    for (let i = 0; i < line.length; i++) {
      const c = line.charCodeAt(i);
      if (c === 34) quoted = !quoted;
      else if (c === 58 && !quoted) {
        colon = i;
        break;
      }
    }
    if (colon < 0) continue;
    const [rawName = '', ...pieces] = line.slice(0, colon).split(';');
    const params = new Map<string, string>();
    for (const piece of pieces) {
      const eq = piece.indexOf('=');
      if (eq > 0) params.set(piece.slice(0, eq).toUpperCase(), stripQuotes(piece.slice(eq + 1)));
    }
    const name = rawName.toUpperCase();
    const list = props.get(name);
    const prop = { params, value: line.slice(colon + 1) };
    if (list) list.push(prop);
    else props.set(name, [prop]);
  }
  return props;
}

// ---- Rules ----

const freqs = new Set(['DAILY', 'WEEKLY', 'MONTHLY', 'YEARLY']);
const bydayPattern = /^([+-]?\d{1,2})?(SU|MO|TU|WE|TH|FR|SA)$/;

function integer(text: string | undefined): number | undefined {
  return text !== undefined && /^[+-]?\d+$/.test(text) ? Number(text) : undefined;
}

/** The comma-separated integers of a part within [lo, hi], 0 excluded unless `lo` is 0. */
function numberList(text: string | undefined, lo: number, hi: number): number[] {
  if (text === undefined) return [];
  const out: number[] = [];
  for (const piece of text.split(',')) {
    const n = integer(piece);
    if (n !== undefined && n >= lo && n <= hi && (n !== 0 || lo === 0)) out.push(n);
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
  for (const entry of (parts.get('BYDAY') ?? '').split(',')) {
    const m = bydayPattern.exec(entry);
    const n = m?.[1] ? Number(m[1]) : 0;
    if (m && Math.abs(n) <= 53) rule.byday.push({ n, wd: weekday(m[2])! });
  }
  return rule;
}

// ---- The feed ----

function unfold(text: string): string[] {
  return text.replace(/\r?\n[ \t]/g, '').split(/\r?\n/);
}

interface Blocks {
  events: string[][];
  /** Each VTIMEZONE's TZID lines and its STANDARD and DAYLIGHT parts. */
  zones: { lines: string[]; parts: string[][] }[];
}

function collectBlocks(lines: readonly string[]): Blocks {
  const events: string[][] = [];
  const zones: Blocks['zones'] = [];
  let open: string[] | null = null;
  let zone: Blocks['zones'][number] | null = null;
  let part: string[] | null = null;
  for (const line of lines) {
    if (line.startsWith('BEGIN:VEVENT')) open = [];
    else if (line.startsWith('END:VEVENT')) {
      if (open) events.push(open);
      open = null;
    } else if (open) open.push(line);
    else if (line.startsWith('BEGIN:VTIMEZONE')) zone = { lines: [], parts: [] };
    else if (!zone) continue;
    else if (line.startsWith('END:VTIMEZONE')) {
      zones.push(zone);
      zone = null;
      part = null;
    } else if (line.startsWith('BEGIN:STANDARD') || line.startsWith('BEGIN:DAYLIGHT')) part = [];
    else if (line.startsWith('END:STANDARD') || line.startsWith('END:DAYLIGHT')) {
      if (part) zone.parts.push(part);
      part = null;
    } else (part ?? zone.lines).push(line);
  }
  return { events, zones };
}

function first(props: PropertyMap, name: string): ICalProperty | undefined {
  return props.get(name)?.[0];
}

const offsetPattern = /^([+-])(\d{2})(\d{2})(\d{2})?$/;

/** A UTC offset such as +0545 or -0330, in ms. */
function parseOffset(text: string | undefined): number | undefined {
  const m = offsetPattern.exec(text?.trim() ?? '');
  if (!m) return undefined;
  return (m[1] === '-' ? -1 : 1) * (Number(m[2]) * 3600 + Number(m[3]) * 60 + Number(m[4] ?? 0)) * 1000;
}

/** The feed's own zones by TZID; a part without DTSTART or offsets is skipped. */
function readZones(blocks: Blocks['zones']): ZoneBook {
  const book = new Map<string, Zone>();
  for (const block of blocks) {
    const id = first(parseProperties(block.lines), 'TZID')?.value;
    if (id === undefined || book.has(id)) continue;
    const parts: Observance[] = [];
    for (const lines of block.parts) {
      const props = parseProperties(lines);
      const start = parseICalDate(first(props, 'DTSTART'));
      const from = parseOffset(first(props, 'TZOFFSETFROM')?.value);
      const to = parseOffset(first(props, 'TZOFFSETTO')?.value);
      if (!start || start.allDay || from === undefined || to === undefined) continue;
      const ruleText = first(props, 'RRULE')?.value;
      const part: Observance = { start, from, to, rule: ruleText === undefined ? undefined : parseRRule(ruleText), walls: [], instants: [] };
      for (const line of props.get('RDATE') ?? []) {
        for (const piece of line.value.split(',')) {
          const t = parseICalDate({ params: new Map(), value: piece });
          if (t && !t.allDay) (t.floating ? part.walls : part.instants).push(t.floating ? utcFields(t.y, t.mo, t.d, t.h, t.mi, t.s) : t.utc);
        }
      }
      parts.push(part);
    }
    const zone = feedZone(parts);
    if (zone) book.set(id, zone);
  }
  return book;
}

/** How long each occurrence lasts: calendar days in the series' terms, then exact ms. */
type Length = Duration;

const noLength: Length = { days: 0, ms: 0 };

// A length that no date can hold from the start on is no length: every later occurrence's
// end lies past the last date too.
function eventLength(props: PropertyMap, start: ICalTime, zones: ZoneBook): Length {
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

function findLink(texts: readonly (string | undefined)[]): string | undefined {
  for (const text of texts) {
    const m = text === undefined ? null : meetingLinkPattern.exec(text);
    if (m) return m[0];
  }
  return undefined;
}

/** An occurrence's day and time of day in the series' own terms. */
interface Wall {
  day: number;
  sec: number;
}

/** A DTSTART's own day and time of day. */
function wallOfStart(start: ICalTime): Wall {
  return { day: dayNumber(start.y, start.mo, start.d), sec: start.allDay ? 0 : start.h * 3600 + start.mi * 60 + start.s };
}

/** The series' own day and time of day of an instant. */
function wallOfInstant(t: number, start: SeriesStart): Wall {
  const wall = start.allDay ? t - new Date(t).getTimezoneOffset() * 60_000 : start.floating ? wallClockOf(t, start.tz, start.zones) : t;
  const day = Math.floor(wall / dayMs);
  return { day, sec: Math.floor((wall - day * dayMs) / 1000) };
}

/** EXDATE: instants, and whole days in the series' own calendar. */
interface Exclusions {
  instants: Set<number>;
  days: Set<number>;
}

const noExclusions: Exclusions = { instants: new Set(), days: new Set() };

function exclusionsOf(props: PropertyMap, zones: ZoneBook): Exclusions {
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
interface ExtraDate {
  t: number;
  wall: Wall;
  end?: number;
}

function extraDatesOf(props: PropertyMap, start: SeriesStart & ICalTime, zones: ZoneBook): ExtraDate[] {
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

/** The end of an occurrence that starts at t: its days added to the wall date, then its exact part. */
function endOf(wall: Wall, t: number, length: Length, start: SeriesStart): number {
  if (start.allDay) {
    const last = dateOfDay(wall.day + length.days);
    return localFields(last.y, last.mo, last.d) + length.ms;
  }
  if (length.days === 0) return t + length.ms;
  if (!start.floating) return t + length.days * dayMs + length.ms;
  return occurrenceStart(wall.day + length.days, wall.sec, start) + length.ms;
}

/** What an occurrence shows. */
interface Content {
  uid: string;
  title: string;
  location: string | undefined;
  link: string | undefined;
}

function contentOf(props: PropertyMap, start: ICalTime): Content {
  const summary = first(props, 'SUMMARY');
  const title = summary ? unescapeText(summary.value) : '(tanpa judul)';
  const location = unescapeText(first(props, 'LOCATION')?.value ?? '') || undefined;
  const description = unescapeText(first(props, 'DESCRIPTION')?.value ?? '');
  const link = findLink([first(props, 'X-GOOGLE-CONFERENCE')?.value, first(props, 'URL')?.value, location, description]);
  const uid = first(props, 'UID')?.value ?? `${title}-${start.utc}`;
  return { uid, title, location, link };
}

/**
 * An override with RANGE=THISANDFUTURE: every later occurrence of its series
 * moves by its change of start and takes its length and content; a cancelled one
 * ends the series.
 */
interface Moved {
  from: number;
  shift: number;
  length: number;
  /** For an all-day override: the move and the length in days, so each occurrence still covers whole local days. */
  days?: { shift: number; length: number };
  content: Content | null;
}

function isCancelled(props: PropertyMap): boolean {
  return first(props, 'STATUS')?.value.toUpperCase() === 'CANCELLED';
}

export interface FeedReading {
  /** Sorted by start; equal starts in the order they were produced. */
  occurrences: ICalOccurrence[];
  /** Occurrences in the window that were left out because `limit` were kept. */
  omitted: number;
}

/**
 * The earliest `limit` occurrences that overlap [from, to] (both ends included),
 * and how many more there were. An all-day occurrence ends at the local midnight
 * its number of days after its start, so it covers its own days whatever their
 * length; a timed one keeps its wall time across a clock change for the days of
 * its length and is exact for the rest.
 */
export function readFeed(text: string, from: number, to: number, limit = occurrenceCap): FeedReading {
  const collected = collectBlocks(unfold(text));
  const zones = readZones(collected.zones);
  const blocks = collected.events.map(parseProperties);
  const overrides = new Set<string>();
  const overridden = new Set<string>();
  const moved = new Map<string, Moved[]>();
  for (const props of blocks) {
    const uid = first(props, 'UID');
    const ridProp = first(props, 'RECURRENCE-ID');
    const rid = parseICalDate(ridProp, zones);
    if (!uid || !rid) continue;
    overrides.add(`${uid.value}\n${rid.utc}`);
    overridden.add(uid.value);
    const start = parseICalDate(first(props, 'DTSTART'), zones);
    if (ridProp?.params.get('RANGE')?.toUpperCase() !== 'THISANDFUTURE' || !start) continue;
    const length = eventLength(props, start, zones);
    const startSeries = { ...start, zones };
    const end = endOf(wallOfStart(start), start.utc, length, startSeries);
    const list = moved.get(uid.value) ?? [];
    const move: Moved = { from: rid.utc, shift: start.utc - rid.utc, length: end - start.utc, content: isCancelled(props) ? null : contentOf(props, start) };
    if (start.allDay && rid.allDay) move.days = { shift: dayNumber(start.y, start.mo, start.d) - dayNumber(rid.y, rid.mo, rid.d), length: length.days };
    list.push(move);
    moved.set(uid.value, list.sort((a, b) => a.from - b.from));
  }

  const kept = new EarliestKept<ICalOccurrence>(limit);
  /** Keeps an occurrence that touches the window. */
  const emit = (content: Content, t: number, end: number, allDay: boolean) => {
    if (!validTime(t)) return;
    // An end that no date can hold would show as NaN and never pass: read it as no length.
    if (!validTime(end)) end = t;
    if (end < from || t > to) return;
    if (!kept.keeps(t)) {
      kept.pass();
      return;
    }
    const occ: ICalOccurrence = { id: `${content.uid}@${t}`, title: content.title, start: t, end, allDay };
    if (content.location !== undefined) occ.location = content.location;
    if (content.link !== undefined) occ.link = content.link;
    kept.offer(occ);
  };

  for (const props of blocks) {
    if (isCancelled(props)) continue;
    const dtstart = parseICalDate(first(props, 'DTSTART'), zones);
    if (!dtstart) continue;
    const start: SeriesStart & ICalTime = { ...dtstart, zones };
    const length = eventLength(props, dtstart, zones);
    const content = contentOf(props, dtstart);
    const startWall = wallOfStart(start);

    // An override is one occurrence of its series, whatever else it carries.
    const single = first(props, 'RECURRENCE-ID') !== undefined;
    const ruleText = single ? undefined : first(props, 'RRULE')?.value;
    const rule = ruleText === undefined ? undefined : parseRRule(ruleText, start.tz, zones);
    const extras = single ? [] : extraDatesOf(props, start, zones);
    if (!rule && extras.length === 0) {
      emit(content, start.utc, endOf(startWall, start.utc, length, start), start.allDay);
      continue;
    }
    const excluded = exclusionsOf(props, zones);
    const moves = moved.get(content.uid) ?? [];
    /** An occurrence of the series at t, unless excluded, overridden or moved away. */
    const occur = (wall: Wall, t: number, end: number) => {
      if (excluded.days.has(wall.day) || excluded.instants.has(t) || (start.allDay && excluded.instants.has(wall.day * dayMs))) return;
      if (overrides.has(`${content.uid}\n${t}`)) return;
      let move: Moved | undefined;
      for (const m of moves) if (m.from < t) move = m;
      if (!move) emit(content, t, end, start.allDay);
      else if (move.content && move.days) {
        const day = wall.day + move.days.shift;
        emit(move.content, occurrenceStart(day, 0, start), endOf({ day, sec: 0 }, 0, { days: move.days.length, ms: 0 }, start), true);
      } else if (move.content) emit(move.content, t + move.shift, t + move.shift + move.length, start.allDay);
    };
    const seen = new Set<number>();
    if (rule) {
      let reach = Math.max(0, (length.days + 1) * dayMs + length.ms);
      let ahead = 0;
      for (const m of moves) {
        reach = Math.max(reach, m.shift + m.length);
        ahead = Math.max(ahead, -m.shift);
      }
      const window: SeriesWindow = {
        from,
        to,
        reach,
        ahead,
        plain: length.days >= 0 && length.ms >= 0 && excluded.days.size + excluded.instants.size + extras.length === 0 && !overridden.has(content.uid),
      };
      walkSeries(start, rule, window, {
        wants: (day) => kept.keeps((day - 1) * dayMs),
        pass: () => kept.pass(),
        take: (day, sec, t) => {
          const wall = { day, sec };
          if (extras.length > 0) seen.add(t);
          occur(wall, t, endOf(wall, t, length, start));
        },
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
  }
  return { occurrences: kept.sorted(), omitted: kept.omitted };
}

/** Every occurrence that overlaps [from, to] (both ends included), sorted by start: the earliest `occurrenceCap`. */
export function parseICal(text: string, from: number, to: number): ICalOccurrence[] {
  return readFeed(text, from, to).occurrences;
}

// Reads one iCalendar feed (RFC 5545) into the event occurrences of a time
// window. Only VEVENT blocks are read, with a subset of RRULE (expanded in
// recurrence.ts); zones are read as zones.ts says, never from the feed's
// VTIMEZONE blocks. Nothing here throws on bad input: unusable lines, values and
// blocks are skipped.
import type { CalEvent } from './records';
import { EarliestKept } from './earliest';
import { dateOfDay, dayMs, dayNumber, daysInMonth, walkSeries, weekdayCodes, type RecurrenceRule, type SeriesWindow } from './recurrence';
import { localFields, utcFields, validTime, wallTimeToInstant } from './zones';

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

/** A DATE or DATE-TIME value; undefined when it does not match or names a day or time that does not exist. */
export function parseICalDate(prop: ICalProperty | undefined): ICalTime | undefined {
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
  const utc = utcMark ? utcFields(y, mo, d, h, mi, s) : wallTimeToInstant(y, mo, d, h, mi, s, tz);
  return { utc, allDay, tz, floating: !utcMark, y, mo, d, h, mi, s };
}

const durationPattern = /^([+-])?P(?:(\d+)W)?(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?(?:(\d+)S)?)?$/;

/** A DURATION value in ms; 0 when it does not match. */
export function parseDuration(text: string): number {
  const m = durationPattern.exec(text);
  if (!m) return 0;
  const n = (i: number) => Number(m[i] ?? 0);
  const seconds = n(2) * 604_800 + n(3) * 86_400 + n(4) * 3_600 + n(5) * 60 + n(6);
  return (m[1] === '-' ? -1 : 1) * seconds * 1000;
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
const bydayPattern = /^([+-]?\d+)?(SU|MO|TU|WE|TH|FR|SA)$/;

function integer(text: string | undefined): number | undefined {
  return text !== undefined && /^[+-]?\d+$/.test(text) ? Number(text) : undefined;
}

function numberList(text: string | undefined): number[] {
  if (text === undefined) return [];
  const out: number[] = [];
  for (const piece of text.split(',')) {
    const n = integer(piece);
    if (n !== undefined) out.push(n);
  }
  return out;
}

/** An RRULE value; undefined for a frequency outside DAILY…YEARLY, which leaves a single occurrence. */
export function parseRRule(text: string, zone?: string): RecurrenceRule | undefined {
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
    bymonthday: numberList(parts.get('BYMONTHDAY')),
    bymonth: numberList(parts.get('BYMONTH')),
  };
  const count = integer(parts.get('COUNT'));
  if (count !== undefined) rule.count = count;
  const untilText = parts.get('UNTIL');
  if (untilText !== undefined) {
    const params = new Map<string, string>();
    if (zone !== undefined) params.set('TZID', zone);
    const until = parseICalDate({ params, value: untilText });
    if (until) rule.until = until.allDay ? until.utc + dayMs - 1 : until.utc;
  }
  for (const entry of (parts.get('BYDAY') ?? '').split(',')) {
    const m = bydayPattern.exec(entry);
    if (m) rule.byday.push({ n: m[1] ? Number(m[1]) : 0, wd: weekdayCodes.indexOf(m[2] as (typeof weekdayCodes)[number]) });
  }
  return rule;
}

// ---- The feed ----

function unfold(text: string): string[] {
  return text.replace(/\r?\n[ \t]/g, '').split(/\r?\n/);
}

function collectBlocks(lines: readonly string[]): string[][] {
  const blocks: string[][] = [];
  let open: string[] | null = null;
  for (const line of lines) {
    if (line.startsWith('BEGIN:VEVENT')) open = [];
    else if (line.startsWith('END:VEVENT')) {
      if (open) blocks.push(open);
      open = null;
    } else if (open) open.push(line);
  }
  return blocks;
}

function first(props: PropertyMap, name: string): ICalProperty | undefined {
  return props.get(name)?.[0];
}

/** How long each occurrence lasts: exact ms for a timed event, calendar days for an all-day one. */
type Length = { ms: number } | { days: number };

// A length that no date can hold from the start on is no length: every later occurrence's
// end lies past the last date too.
function eventLength(props: PropertyMap, start: ICalTime): Length {
  const startDay = dayNumber(start.y, start.mo, start.d);
  const inDays = (days: number): Length => (validTime((startDay + days) * dayMs) ? { days } : { ms: 0 });
  const end = parseICalDate(first(props, 'DTEND'));
  if (end) {
    if (start.allDay && end.allDay) return inDays(Math.max(0, dayNumber(end.y, end.mo, end.d) - startDay));
    return { ms: Math.max(0, end.utc - start.utc) };
  }
  const duration = first(props, 'DURATION')?.value;
  if (duration) {
    const ms = parseDuration(duration);
    // P1D is a calendar day, not 24 hours, when it is added to a date.
    if (start.allDay && ms >= 0 && ms % dayMs === 0) return inDays(ms / dayMs);
    // A negative duration is kept as written: such an event ends before it starts.
    return { ms: ms > 0 && !validTime(start.utc + ms) ? 0 : ms };
  }
  return start.allDay ? { days: 1 } : { ms: 0 };
}

function findLink(texts: readonly (string | undefined)[]): string | undefined {
  for (const text of texts) {
    const m = text === undefined ? null : meetingLinkPattern.exec(text);
    if (m) return m[0];
  }
  return undefined;
}

/** The exclusion key of an all-day date: its UTC midnight. */
function dateKey(date: { y: number; mo: number; d: number }): number {
  return utcFields(date.y, date.mo, date.d);
}

function exclusionsOf(props: PropertyMap): Set<number> {
  const out = new Set<number>();
  for (const line of props.get('EXDATE') ?? []) {
    for (const piece of line.value.split(',')) {
      const t = parseICalDate({ params: line.params, value: piece });
      if (t) out.add(t.allDay ? dateKey(t) : t.utc);
    }
  }
  return out;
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
 * length; a timed one lasts exactly as long as its event.
 */
export function readFeed(text: string, from: number, to: number, limit = occurrenceCap): FeedReading {
  const blocks = collectBlocks(unfold(text)).map(parseProperties);
  const overrides = new Set<string>();
  const overridden = new Set<string>();
  for (const props of blocks) {
    const uid = first(props, 'UID');
    const rid = parseICalDate(first(props, 'RECURRENCE-ID'));
    if (uid && rid) {
      overrides.add(`${uid.value}\n${rid.utc}`);
      overridden.add(uid.value);
    }
  }

  const kept = new EarliestKept<ICalOccurrence>(limit);
  for (const props of blocks) {
    if (first(props, 'STATUS')?.value.toUpperCase() === 'CANCELLED') continue;
    const start = parseICalDate(first(props, 'DTSTART'));
    if (!start) continue;
    const length = eventLength(props, start);
    const summary = first(props, 'SUMMARY');
    const title = summary ? unescapeText(summary.value) : '(tanpa judul)';
    const location = unescapeText(first(props, 'LOCATION')?.value ?? '') || undefined;
    const description = unescapeText(first(props, 'DESCRIPTION')?.value ?? '');
    const link = findLink([
      first(props, 'X-GOOGLE-CONFERENCE')?.value,
      first(props, 'URL')?.value,
      location,
      description,
    ]);
    const uid = first(props, 'UID')?.value ?? `${title}-${start.utc}`;

    /** The occurrence starting at t on the given UTC day number. */
    const emit = (day: number, t: number) => {
      if (!validTime(t)) return;
      let end: number;
      if ('days' in length) {
        const last = dateOfDay(day + length.days);
        end = localFields(last.y, last.mo, last.d);
      } else {
        end = t + length.ms;
      }
      // An end that no date can hold would show as NaN and never pass: read it as no length.
      if (!validTime(end)) end = t;
      if (end < from || t > to) return;
      if (!kept.keeps(t)) {
        kept.pass();
        return;
      }
      const occ: ICalOccurrence = { id: `${uid}@${t}`, title, start: t, end, allDay: start.allDay };
      if (location !== undefined) occ.location = location;
      if (link !== undefined) occ.link = link;
      kept.offer(occ);
    };

    const ruleText = first(props, 'RRULE')?.value;
    const rule = ruleText === undefined ? undefined : parseRRule(ruleText, start.tz);
    if (!rule) {
      emit(dayNumber(start.y, start.mo, start.d), start.utc);
      continue;
    }
    const excluded = exclusionsOf(props);
    const window: SeriesWindow = {
      from,
      to,
      reach: 'days' in length ? (length.days + 1) * dayMs : Math.max(0, length.ms),
      plain: ('days' in length || length.ms >= 0) && excluded.size === 0 && !overridden.has(uid),
    };
    walkSeries(start, rule, window, {
      wants: (day) => kept.keeps((day - 1) * dayMs),
      pass: () => kept.pass(),
      take: (day, t) => {
        const key = start.allDay ? day * dayMs : t;
        if (!excluded.has(key) && !overrides.has(`${uid}\n${t}`)) emit(day, t);
      },
    });
  }
  return { occurrences: kept.sorted(), omitted: kept.omitted };
}

/** Every occurrence that overlaps [from, to] (both ends included), sorted by start: the earliest `occurrenceCap`. */
export function parseICal(text: string, from: number, to: number): ICalOccurrence[] {
  return readFeed(text, from, to).occurrences;
}

// Reads one iCalendar feed (RFC 5545) into the event occurrences of a time
// window. Only VEVENT blocks are read, with a subset of RRULE; zones come from
// the platform's own zone database, never from the feed's VTIMEZONE blocks.
// Nothing here throws on bad input: unusable lines, values and blocks are skipped.
import type { CalEvent } from './records';

const dayMs = 86_400_000;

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

export interface CalendarDate {
  y: number;
  mo: number;
  d: number;
}

/** One occurrence: a stored calendar event before it is tied to its source. */
export type ICalOccurrence = Omit<CalEvent, 'source'>;

export const weekdayCodes = ['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA'] as const;

/** At most this many candidates of one rule are looked at, counted from its start. */
export const candidateCap = 5000;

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

// ---- Calendar arithmetic on plain UTC day numbers ----

/** Date.UTC, without its habit of reading years 0–99 as 1900–1999. */
function utcFields(y: number, mo: number, d: number, h = 0, mi = 0, s = 0): number {
  const t = Date.UTC(y, mo - 1, d, h, mi, s);
  if (y >= 0 && y < 100) {
    const date = new Date(t);
    date.setUTCFullYear(y);
    return date.getTime();
  }
  return t;
}

function localFields(y: number, mo: number, d: number, h = 0, mi = 0, s = 0): number {
  const date = new Date(y, mo - 1, d, h, mi, s);
  if (y >= 0 && y < 100) date.setFullYear(y);
  return date.getTime();
}

function dayNumber(y: number, mo: number, d: number): number {
  return utcFields(y, mo, d) / dayMs;
}

function dateOfDay(n: number): CalendarDate {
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

// ---- Zones ----

const zoneFormats = new Map<string, Intl.DateTimeFormat | null>();

function zoneFormat(zone: string): Intl.DateTimeFormat | null {
  let f = zoneFormats.get(zone);
  if (f === undefined) {
    try {
      // h23, not hour12: false, which may write midnight as 24 and land a day off.
      f = new Intl.DateTimeFormat('en-US', {
        timeZone: zone,
        hourCycle: 'h23',
        year: 'numeric',
        month: 'numeric',
        day: 'numeric',
        hour: 'numeric',
        minute: 'numeric',
        second: 'numeric',
      });
    } catch {
      f = null;
    }
    zoneFormats.set(zone, f);
  }
  return f;
}

/** The zone's offset from UTC at an instant, in ms; throws for a zone the platform does not know. */
export function zoneOffsetAt(instant: number, zone: string): number {
  const f = zoneFormat(zone);
  if (!f) throw new RangeError(`unknown time zone: ${zone}`);
  const whole = Math.floor(instant / 1000) * 1000;
  const fields: Record<string, number> = {};
  for (const part of f.formatToParts(whole)) {
    if (part.type !== 'literal') fields[part.type] = Number(part.value);
  }
  const { year = NaN, month = NaN, day = NaN, hour = NaN, minute = NaN, second = NaN } = fields;
  return utcFields(year, month, day, hour, minute, second) - whole;
}

/**
 * The instant of a wall time in a zone; without a zone, or with one the platform
 * does not know (Windows names), machine-local. In the spring gap the offset from
 * before the change applies; in the autumn overlap the later instant wins.
 */
export function wallTimeToInstant(
  y: number,
  mo: number,
  d: number,
  h: number,
  mi: number,
  s: number,
  zone?: string,
): number {
  if (zone === undefined || !zoneFormat(zone)) return localFields(y, mo, d, h, mi, s);
  const u = utcFields(y, mo, d, h, mi, s);
  const guess = u - zoneOffsetAt(u, zone);
  return u - zoneOffsetAt(guess, zone);
}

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

function monthDay(v: number, length: number): number {
  return v > 0 ? v : length + v + 1;
}

/**
 * The rule's dates from the start date on, ascending. Ends once a period (day,
 * week, month or year) begins after `lastDay`, so a rule that never produces a
 * date (30 February, say) still ends.
 */
export function* recurrenceDates(start: CalendarDate, rule: RecurrenceRule, lastDay = Infinity): Generator<CalendarDate> {
  const first = dayNumber(start.y, start.mo, start.d);
  const step = rule.interval;
  // `!(a <= b)` rather than `a > b`: a period that is not a number ends the walk too.
  const past = (day: number) => !(day <= lastDay);
  switch (rule.freq) {
    case 'DAILY':
      for (let n = first; !past(n); n += step) yield dateOfDay(n);
      return;
    case 'WEEKLY': {
      const days = [...new Set(rule.byday.map((b) => b.wd))].sort((a, b) => a - b);
      if (days.length === 0) days.push(weekdayOfDay(first));
      for (let week = first - weekdayOfDay(first); !past(week); week += step * 7) {
        for (const wd of days) if (week + wd >= first) yield dateOfDay(week + wd);
      }
      return;
    }
    case 'MONTHLY':
      for (let k = 0; ; k += step) {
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
          if (day >= 1 && day <= length && monthStart + day - 1 >= first) yield { y, mo, d: day };
        }
      }
    case 'YEARLY': {
      const months = rule.bymonth.length > 0 ? [...new Set(rule.bymonth)].sort((a, b) => a - b) : [start.mo];
      for (let k = 0; ; k += step) {
        const y = start.y + k;
        if (past(dayNumber(y, 1, 1))) return;
        for (const mo of months) {
          if (mo < 1 || mo > 12) continue;
          const length = daysInMonth(y, mo);
          const v = rule.bymonthday[0];
          const day = v !== undefined ? monthDay(v, length) : start.d;
          if (day >= 1 && day <= length && dayNumber(y, mo, day) >= first) yield { y, mo, d: day };
        }
      }
    }
  }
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

function eventLength(props: PropertyMap, start: ICalTime): number {
  const end = parseICalDate(first(props, 'DTEND'));
  if (end) return Math.max(0, end.utc - start.utc);
  const duration = first(props, 'DURATION')?.value;
  // A negative duration is kept as written: such an event ends before it starts.
  if (duration) return parseDuration(duration);
  return start.allDay ? dayMs : 0;
}

function findLink(texts: readonly (string | undefined)[]): string | undefined {
  for (const text of texts) {
    const m = text === undefined ? null : meetingLinkPattern.exec(text);
    if (m) return m[0];
  }
  return undefined;
}

/** The exclusion key of an all-day date: its UTC midnight. */
function dateKey(date: CalendarDate): number {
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

function candidateStart(date: CalendarDate, start: ICalTime): number {
  if (start.allDay) return localFields(date.y, date.mo, date.d);
  if (start.floating) return wallTimeToInstant(date.y, date.mo, date.d, start.h, start.mi, start.s, start.tz);
  return utcFields(date.y, date.mo, date.d, start.h, start.mi, start.s);
}

/** Every occurrence that overlaps [from, to] (both ends included), sorted by start. */
export function parseICal(text: string, from: number, to: number): ICalOccurrence[] {
  const blocks = collectBlocks(unfold(text)).map(parseProperties);
  const overrides = new Set<string>();
  for (const props of blocks) {
    const uid = first(props, 'UID');
    const rid = parseICalDate(first(props, 'RECURRENCE-ID'));
    if (uid && rid) overrides.add(`${uid.value}\n${rid.utc}`);
  }

  const out: ICalOccurrence[] = [];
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

    const emit = (t: number) => {
      const end = t + length;
      if (!Number.isFinite(t) || !Number.isFinite(end) || end < from || t > to) return;
      const occ: ICalOccurrence = { id: `${uid}@${t}`, title, start: t, end, allDay: start.allDay };
      if (location !== undefined) occ.location = location;
      if (link !== undefined) occ.link = link;
      out.push(occ);
    };

    const ruleText = first(props, 'RRULE')?.value;
    const rule = ruleText === undefined ? undefined : parseRRule(ruleText, start.tz);
    if (!rule) {
      emit(start.utc);
      continue;
    }
    const excluded = exclusionsOf(props);
    // Two days of slack on each bound covers every zone's offset from UTC.
    const lastDay = Math.floor(Math.min(to, rule.until ?? Infinity) / dayMs) + 2;
    // A candidate on a day well before both the window and UNTIL can be neither emitted nor the
    // last: it is only counted, which spares working out its instant in its zone.
    const countOnlyBefore = Math.min(Math.floor((from - Math.max(0, length)) / dayMs), Math.floor((rule.until ?? Infinity) / dayMs)) - 2;
    let counter = 0;
    for (const date of recurrenceDates(start, rule, lastDay)) {
      if (dayNumber(date.y, date.mo, date.d) < countOnlyBefore) {
        counter++;
        if ((rule.count !== undefined && counter > rule.count) || counter > candidateCap) break;
        continue;
      }
      const t = candidateStart(date, start);
      if (rule.until !== undefined && t > rule.until) break;
      counter++;
      if (rule.count !== undefined && counter > rule.count) break;
      if (t > to || counter > candidateCap) break;
      const key = start.allDay ? dateKey(date) : t;
      if (excluded.has(key) || overrides.has(`${uid}\n${t}`)) continue;
      emit(t);
    }
  }
  // Array sort is stable, so equal starts keep the order they were produced in.
  return out.sort((a, b) => a.start - b.start);
}

// Wall times and instants. Zones come from the platform's own zone database;
// a Windows zone name (as Outlook and Exchange write TZID) is read as the zone
// CLDR gives it for the world; a name neither knows is looked up in the feed's
// own VTIMEZONE definitions (feedZones.ts), and failing that is machine-local time.
import { dayMs, localFields, utcFields } from './calendarDays';
import { windowsZones } from './windowsZones';

/** A zone as the reader needs it: its offset from UTC at any instant. */
export interface Zone {
  offsetAt(instant: number): number;
}

/** A feed's own zones by TZID. */
export type ZoneBook = ReadonlyMap<string, Zone>;

const zoneFormats = new Map<string, Intl.DateTimeFormat | null>();

function formatFor(zone: string): Intl.DateTimeFormat | null {
  try {
    // h23, not hour12: false, which may write midnight as 24 and land a day off.
    return new Intl.DateTimeFormat('en-US', {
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
    return null;
  }
}

function zoneFormat(zone: string): Intl.DateTimeFormat | null {
  let f = zoneFormats.get(zone);
  if (f === undefined) {
    // A name the platform knows wins, so "UTC" stays itself.
    f = formatFor(zone);
    const mapped = windowsZones.get(zone);
    if (!f && mapped !== undefined) f = formatFor(mapped);
    zoneFormats.set(zone, f);
  }
  return f;
}

/** Whether the zone is one that wall times can be read in (a platform zone or a Windows name). */
export function knownZone(zone: string): boolean {
  return zoneFormat(zone) !== null;
}

// Formatting an instant in a zone is the slow part of reading a feed, and a feed
// asks for the same instants over and over (every series at 09:00 in one zone).
// The memory is bounded: it is emptied when it grows past this many entries.
const offsetMemoryLimit = 50_000;
const offsetMemory = new Map<string, Map<number, number>>();
let remembered = 0;
let formatted = 0;

/** How many offsets have been worked out by formatting so far: a reader's bound counts them as work. */
export function formattedOffsets(): number {
  return formatted;
}

function formattedOffset(whole: number, f: Intl.DateTimeFormat): number {
  const fields: Record<string, number> = {};
  for (const part of f.formatToParts(whole)) {
    if (part.type !== 'literal') fields[part.type] = Number(part.value);
  }
  const { year = NaN, month = NaN, day = NaN, hour = NaN, minute = NaN, second = NaN } = fields;
  return utcFields(year, month, day, hour, minute, second) - whole;
}

/** The zone's offset from UTC at an instant, in ms; throws for a zone that cannot be read. */
export function zoneOffsetAt(instant: number, zone: string): number {
  const f = zoneFormat(zone);
  if (!f) throw new RangeError(`unknown time zone: ${zone}`);
  const whole = Math.floor(instant / 1000) * 1000;
  let known = offsetMemory.get(zone);
  const hit = known?.get(whole);
  if (hit !== undefined) return hit;
  const offset = formattedOffset(whole, f);
  formatted++;
  if (remembered >= offsetMemoryLimit) {
    offsetMemory.clear();
    remembered = 0;
    known = undefined;
  }
  if (!known) offsetMemory.set(zone, (known = new Map()));
  known.set(whole, offset);
  remembered++;
  return offset;
}

const platformZones = new Map<string, Zone>();

/** The zone a TZID names: the platform's, a Windows name's, else the feed's own; undefined for machine-local. */
export function resolveZone(name: string | undefined, book?: ZoneBook): Zone | undefined {
  if (name === undefined) return undefined;
  let zone = platformZones.get(name);
  if (zone) return zone;
  if (knownZone(name)) {
    zone = { offsetAt: (t) => zoneOffsetAt(t, name) };
    platformZones.set(name, zone);
    return zone;
  }
  return book?.get(name);
}

/**
 * The instant of a wall time, given as its fields read as if they were UTC, in a
 * zone. A time that a clock change skips takes the offset from before the change,
 * so it lands as far after the gap as it was into it (02:30 in a gap from 02:00 to
 * 03:00 is 03:30); a time that comes twice takes its first instant. That is how
 * RFC 5545 reads such a time, east and west of UTC alike.
 */
export function wallInstant(u: number, zone: Zone): number {
  // No zone changes its clock twice within two days, so the offsets a day either
  // side are those before and after any change around the time.
  const before = zone.offsetAt(u - dayMs);
  const after = zone.offsetAt(u + dayMs);
  if (before === after) return u - before;
  const early = u - before;
  const late = u - after;
  const earlyHolds = zone.offsetAt(early) === before;
  const lateHolds = zone.offsetAt(late) === after;
  if (earlyHolds && lateHolds) return Math.min(early, late);
  if (lateHolds) return late;
  return early;
}

/**
 * The instant of a wall time in a zone; without a zone, or with one that can be
 * read neither from the platform nor from the feed, machine-local (whose gaps
 * and repeated hours the platform resolves the same way).
 */
export function wallTimeToInstant(
  y: number,
  mo: number,
  d: number,
  h: number,
  mi: number,
  s: number,
  zone?: string,
  book?: ZoneBook,
): number {
  const z = resolveZone(zone, book);
  if (!z) return localFields(y, mo, d, h, mi, s);
  return wallInstant(utcFields(y, mo, d, h, mi, s), z);
}

/** The wall clock of an instant in a zone (machine-local without one), as ms of fields read as if UTC. */
export function wallClockOf(t: number, zone: string | undefined, book?: ZoneBook): number {
  const z = resolveZone(zone, book);
  if (z) return t + z.offsetAt(t);
  return t - new Date(t).getTimezoneOffset() * 60_000;
}

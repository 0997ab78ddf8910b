// Wall times and instants. Zones come from the platform's own zone database;
// a Windows zone name (as Outlook and Exchange write TZID) is read as the zone
// CLDR gives it for the world. A name neither knows is machine-local time.
import { windowsZones } from './windowsZones';

/** The largest distance from 1970 that a Date can hold, in ms. */
const maxTime = 8.64e15;

/** Whether the instant is one a Date can hold. */
export function validTime(t: number): boolean {
  return Math.abs(t) <= maxTime;
}

/** Date.UTC, without its habit of reading years 0–99 as 1900–1999. */
export function utcFields(y: number, mo: number, d: number, h = 0, mi = 0, s = 0): number {
  const t = Date.UTC(y, mo - 1, d, h, mi, s);
  if (y >= 0 && y < 100) {
    const date = new Date(t);
    date.setUTCFullYear(y);
    return date.getTime();
  }
  return t;
}

/** The machine-local instant of the fields; a midnight that a change skips becomes the first hour after it. */
export function localFields(y: number, mo: number, d: number, h = 0, mi = 0, s = 0): number {
  const date = new Date(y, mo - 1, d, h, mi, s);
  if (y >= 0 && y < 100) date.setFullYear(y);
  return date.getTime();
}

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

/**
 * The instant of a wall time in a zone; without a zone, or with one that cannot
 * be read, machine-local.
 *
 * Around a clock change the answer depends on the side of UTC the zone lies on,
 * because the first offset is looked up at the wall time read as if it were UTC,
 * which is later than the real instant east of UTC and earlier west of it:
 * - east of UTC and at it (Berlin, London, Sydney), a time in the spring gap takes
 *   the offset from before the change (02:30 is read as 03:30) and a time in the
 *   autumn overlap the later of its two instants;
 * - west of UTC (New York, Santiago, the Azores), a time in the spring gap takes
 *   the offset from after the change (02:30 is read as 01:30) and a time in the
 *   autumn overlap the earlier of its two instants.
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
  if (zone === undefined || !knownZone(zone)) return localFields(y, mo, d, h, mi, s);
  const u = utcFields(y, mo, d, h, mi, s);
  const guess = u - zoneOffsetAt(u, zone);
  return u - zoneOffsetAt(guess, zone);
}

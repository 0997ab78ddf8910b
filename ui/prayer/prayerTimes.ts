// Prayer times computed on the machine from a place, a method and the local
// calendar day, and the Umm al-Qura date. No network and no state.
import { localeTag, localize } from '../i18n/language';
import type { PrayerMethod as MethodId } from './records';

export interface PrayerMethod {
  id: MethodId;
  /** Shown unchanged in both languages. */
  name: string;
  fajr: number;
  /** A depression angle, or a fixed interval after maghrib. */
  isha: number | { minAfterMaghrib: number };
  /** Minutes of precaution added to every time and taken off sunrise. */
  ihtiyat: number;
}

export const prayerMethods: readonly PrayerMethod[] = [
  { id: 'kemenag', name: 'Kemenag RI', fajr: 20, isha: 18, ihtiyat: 2 },
  { id: 'mwl', name: 'Muslim World League', fajr: 18, isha: 17, ihtiyat: 0 },
  { id: 'isna', name: 'ISNA', fajr: 15, isha: 15, ihtiyat: 0 },
  { id: 'makkah', name: 'Umm al-Qura (Makkah)', fajr: 18.5, isha: { minAfterMaghrib: 90 }, ihtiyat: 0 },
];

/** A stored id outside the table (only a hand-edited record has one) computes as the first method. */
export function methodById(id: string | undefined): PrayerMethod {
  return prayerMethods.find((m) => m.id === id) ?? (prayerMethods[0] as PrayerMethod);
}

export const prayerKeys = ['fajr', 'sunrise', 'dhuhr', 'asr', 'maghrib', 'isha'] as const;
export type PrayerKey = (typeof prayerKeys)[number];
export const dailyPrayers = ['fajr', 'dhuhr', 'asr', 'maghrib', 'isha'] as const;
export type DailyPrayer = (typeof dailyPrayers)[number];

let names: Readonly<Record<PrayerKey, string>> | undefined;

/** The six names in the page language, translated on first use (the language is fixed per page). */
export function prayerNames(): Readonly<Record<PrayerKey, string>> {
  names ??= {
    fajr: localize('Subuh'),
    sunrise: localize('Terbit'),
    dhuhr: localize('Dzuhur'),
    asr: localize('Ashar'),
    maghrib: 'Maghrib',
    isha: localize('Isya'),
  };
  return names;
}

/** Epoch milliseconds of each time of one local calendar day; NaN for a time the sun does not give that day. */
export type PrayerTimes = Record<PrayerKey, number>;

export interface NextPrayer {
  key: DailyPrayer;
  at: number;
  msLeft: number;
  prev?: { key: DailyPrayer; at: number };
}

const rad = Math.PI / 180;
const sin = (d: number) => Math.sin(d * rad);
const cos = (d: number) => Math.cos(d * rad);
const tan = (d: number) => Math.tan(d * rad);
const asin = (x: number) => Math.asin(x) / rad;
const acos = (x: number) => Math.acos(x) / rad;
const atan = (x: number) => Math.atan(x) / rad;
const atan2 = (y: number, x: number) => Math.atan2(y, x) / rad;

/** Always in [0, m), also for negative x. */
export function mod(x: number, m: number): number {
  return x - m * Math.floor(x / m);
}

/** Meeus, Astronomical Algorithms, ch. 7 (Gregorian calendar). */
export function julianDay(year: number, month: number, day: number): number {
  let y = year;
  let m = month;
  if (m <= 2) {
    y -= 1;
    m += 12;
  }
  const a = Math.floor(y / 100);
  const b = 2 - a + Math.floor(a / 4);
  return Math.floor(365.25 * (y + 4716)) + Math.floor(30.6001 * (m + 1)) + day + b - 1524.5;
}

/**
 * Declination (degrees) and equation of time (hours) of the sun after the U.S.
 * Naval Observatory's low-precision formulas ("Approximate Solar Coordinates"),
 * good to about a minute of time within two centuries of 2000.
 */
export function sunPosition(jd: number): { declination: number; equationOfTime: number } {
  const n = jd - 2451545;
  const g = mod(357.529 + 0.98560028 * n, 360);
  const q = mod(280.459 + 0.98564736 * n, 360);
  const l = mod(q + 1.915 * sin(g) + 0.02 * sin(2 * g), 360);
  const e = 23.439 - 0.00000036 * n;
  const ra = mod(atan2(cos(e) * sin(l), cos(l)) / 15, 24);
  return { declination: asin(sin(e) * sin(l)), equationOfTime: q / 15 - ra };
}

const hourMs = 3_600_000;

/**
 * The six times for the local calendar day of `date`. Each time is solved in
 * UTC hours and placed on the UTC midnight of the sun's day, so a day on which
 * the clocks change keeps every time on its true instant. Near the date line
 * (Apia at UTC+13, west of 180°) the sun's day is the one before the calendar's,
 * so today's prayers still fall on today.
 */
export function prayerTimes(
  date: Date | number,
  lat: number,
  lon: number,
  method: string = 'kemenag',
  hanafi = false,
): PrayerTimes {
  const local = new Date(date);
  // A clock about a day ahead of the sun's time at the place (or behind it) keeps the sun's
  // day before (or after) its own date; a city merely far from the machine's zone does not.
  const ahead = Math.round((-local.getTimezoneOffset() / 60 - lon / 15) / 24) || 0;
  const sunDay = new Date(Date.UTC(local.getFullYear(), local.getMonth(), local.getDate() - ahead));
  return solarDay(sunDay.getUTCFullYear(), sunDay.getUTCMonth() + 1, sunDay.getUTCDate(), lat, lon, method, hanafi);
}

/** The six times of one solar day at the place, placed on that date's UTC midnight. */
function solarDay(year: number, month: number, day: number, lat: number, lon: number, method: string, hanafi: boolean): PrayerTimes {
  const m = methodById(method);
  const s = julianDay(year, month, day) - lon / 360;

  // Five moments of the day are looked at, most of them more than once.
  const positions = new Map<number, ReturnType<typeof sunPosition>>();
  const sun = (f: number) => {
    let p = positions.get(f);
    if (!p) positions.set(f, (p = sunPosition(s + f)));
    return p;
  };
  const noon = (f: number) => mod(12 - sun(f).equationOfTime, 24);
  // Hours from noon until the sun stands at `altitude`: NaN when it never climbs that high that day
  // (polar night for sunrise, a low winter sun for Asr), Infinity when it never sinks that low.
  const hourAngle = (altitude: number, f: number) => {
    const { declination: d } = sun(f);
    const x = (sin(altitude) - sin(d) * sin(lat)) / (cos(d) * cos(lat));
    if (x > 1) return NaN;
    return x < -1 ? Infinity : acos(x) / 15;
  };
  // A sun that never rises or never sets gives no sunrise and no Maghrib (and no Isha counted from
  // Maghrib); a twilight that never gets as dark as the method's angle (summer far from the
  // equator) puts Fajr and Isha at solar midnight, a time of convention, not of the sun.
  const atMidnight = new Set<PrayerKey>();
  const sunGiven = (h: number) => (Number.isFinite(h) ? h : NaN);
  const twilight = (key: PrayerKey, depression: number, f: number) => {
    const h = hourAngle(-depression, f);
    if (h !== Infinity) return h;
    atMidnight.add(key);
    return 12;
  };

  const asrDeclination = sun(13 / 24).declination;
  const shadow = hanafi ? 2 : 1;
  // Asr is read from a shadow at noon; a sun that stays below the horizon at noon casts none.
  const noonZenith = Math.abs(lat - asrDeclination);
  const asrAltitude = noonZenith < 90 ? atan(1 / (shadow + tan(noonZenith))) : NaN;

  const toUtc = -lon / 15;
  const ih = m.ihtiyat / 60;
  const maghrib = noon(18 / 24) + sunGiven(hourAngle(-0.833, 18 / 24)) + toUtc + ih;
  const hours: Record<PrayerKey, number> = {
    fajr: noon(5 / 24) - twilight('fajr', m.fajr, 5 / 24) + toUtc + ih,
    sunrise: noon(6 / 24) - sunGiven(hourAngle(-0.833, 6 / 24)) + toUtc - ih,
    dhuhr: noon(12 / 24) + toUtc + ih,
    asr: noon(13 / 24) + sunGiven(hourAngle(asrAltitude, 13 / 24)) + toUtc + ih,
    maghrib,
    isha: typeof m.isha === 'number' ? noon(18 / 24) + twilight('isha', m.isha, 18 / 24) + toUtc + ih : maghrib + m.isha.minAfterMaghrib / 60,
  };
  keepInOrder(hours, atMidnight);

  const midnightUtc = Date.UTC(year, month - 1, day);
  const out = {} as PrayerTimes;
  for (const key of prayerKeys) out[key] = Math.round(midnightUtc + hours[key] * hourMs);
  return out;
}

/**
 * Drops a time that would stand before the one listed ahead of it: of the two, the one put at
 * solar midnight by convention (Fajr a few minutes after a sunrise near midnight, where the
 * precaution minutes push them across); otherwise the later one in the list.
 */
function keepInOrder(hours: Record<PrayerKey, number>, byConvention: ReadonlySet<PrayerKey>): void {
  let last: PrayerKey | undefined;
  for (const key of prayerKeys) {
    if (Number.isNaN(hours[key])) continue;
    if (last && hours[key] <= hours[last]) {
      if (byConvention.has(last) && !byConvention.has(key)) hours[last] = NaN;
      else {
        hours[key] = NaN;
        continue;
      }
    }
    last = key;
  }
}

/**
 * The lists of the local days before, of and after the one holding `now`. A
 * prayer of yesterday's list can still lie ahead (isha after local midnight in
 * a high-latitude summer, or for a city far west of the machine's zone), and
 * one of tomorrow's can already have come (a city far east of it).
 */
export function prayerDays(now: number, lat: number, lon: number, method?: string, hanafi?: boolean): PrayerTimes[] {
  const d = new Date(now);
  return [-1, 0, 1].map((n) => prayerTimes(new Date(d.getFullYear(), d.getMonth(), d.getDate() + n, 12), lat, lon, method, hanafi));
}

/**
 * The first daily prayer strictly after `now`, looked for in yesterday's,
 * today's and tomorrow's lists; after isha, tomorrow's fajr. The ring starts
 * at the prayer before it in its own list; today's fajr has none, tomorrow's
 * starts at today's isha.
 */
export function nextPrayer(now: number, lat: number, lon: number, method?: string, hanafi?: boolean): NextPrayer {
  const days = prayerDays(now, lat, lon, method, hanafi);
  const [, today, tomorrow] = days as [PrayerTimes, PrayerTimes, PrayerTimes];
  let best: NextPrayer | undefined;
  days.forEach((times, day) => {
    dailyPrayers.forEach((key, i) => {
      const at = times[key];
      // Near the pole isha and the next fajr both sit at solar midnight, a few seconds apart in either order.
      if (!Number.isFinite(at) || at <= now || (best && best.at <= at)) return;
      // The ring starts at the nearest prayer before it that the sun gives.
      const before = dailyPrayers
        .slice(0, i)
        .filter((k) => Number.isFinite(times[k]))
        .pop();
      let prev: NextPrayer['prev'];
      if (before) prev = { key: before, at: times[before] };
      else if (day === 2 && Number.isFinite(today.isha)) prev = { key: 'isha', at: today.isha };
      best = { key, at, msLeft: at - now, ...(prev ? { prev } : {}) };
    });
  });
  return best ?? { key: 'fajr', at: tomorrow.fajr, msLeft: tomorrow.fajr - now, prev: { key: 'isha', at: today.isha } };
}

/** How far the wait for the next prayer has run: from `prev`, or four hours before when there is none. */
export function prayerProgress(next: NextPrayer, now: number): number {
  const start = next.prev?.at ?? next.at - 4 * hourMs;
  const span = next.at - start;
  if (span <= 0) return 1;
  return Math.min(1, Math.max(0, (now - start) / span));
}

const calendarFormats = new Map<string, Intl.DateTimeFormat | null>();

/** The formatted date, or null when the platform lacks the calendar or the date is invalid. */
function formatIslamic(date: Date | number, locale: string, options: Intl.DateTimeFormatOptions): string | null {
  const tag = `${locale}-u-ca-islamic-umalqura`;
  const id = `${tag}|${JSON.stringify(options)}`;
  let f = calendarFormats.get(id);
  if (f === undefined) {
    try {
      f = new Intl.DateTimeFormat(tag, options);
    } catch {
      f = null;
    }
    calendarFormats.set(id, f);
  }
  try {
    return f ? f.format(date) : null;
  } catch {
    return null;
  }
}

/** The Umm al-Qura date in the page language; empty when the platform cannot format it. */
export function hijriDate(date: Date | number): string {
  return formatIslamic(date, localeTag(), { day: 'numeric', month: 'long', year: 'numeric' }) ?? '';
}

export function isRamadan(date: Date | number): boolean {
  return formatIslamic(date, 'en', { month: 'numeric' }) === '9';
}

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { setPageLanguage } from '../i18n/language';
import reference from './fixtures/adhan-reference.json' with { type: 'json' };
import kemenag from './fixtures/kemenag-jakarta.json' with { type: 'json' };
import {
  hijriDate,
  isRamadan,
  methodById,
  nextPrayer,
  prayerKeys,
  prayerMethods,
  prayerProgress,
  prayerTimes,
  type PrayerKey,
} from './prayerTimes';
import { referenceParameters, referenceTimes, withoutPrecaution } from './reference';

const jakarta = { lat: -6.2088, lon: 106.8456 };
const berlin = { lat: 52.52, lon: 13.405 };
/** Local noon of a calendar date in whichever zone the run uses. */
const localNoon = (y: number, m: number, d: number) => new Date(y, m - 1, d, 12);
/** Wall-clock seconds at a fixed offset, e.g. at('2025-03-01', '04:42:12', '+07:00'). */
const at = (date: string, time: string, offset: string) => Date.parse(`${date}T${time}${offset}`);
const toSecond = (t: number) => Math.floor(t / 1000) * 1000;

describe('prayerTimes', () => {
  // 1 March 2025, Jakarta, shown at UTC+7; the seconds are the instant's whole seconds.
  it.each([
    ['kemenag', false, ['04:42:12', '05:56:17', '12:06:56', '15:10:45', '18:13:30', '19:23:22']],
    ['mwl', false, ['04:48:22', '05:58:17', '12:04:56', '15:08:45', '18:11:30', '19:17:17']],
    ['makkah', false, ['04:46:20', '05:58:17', '12:04:56', '15:08:45', '18:11:30', '19:41:30']],
    ['isna', false, ['05:00:37', '05:58:17', '12:04:56', '15:08:45', '18:11:30', '19:09:08']],
    ['kemenag', true, ['04:42:12', '05:56:17', '12:06:56', '16:23:40', '18:13:30', '19:23:22']],
  ] as const)('Jakarta 1 March 2025, %s, hanafi %s', (method, hanafi, clock) => {
    const times = prayerTimes(localNoon(2025, 3, 1), jakarta.lat, jakarta.lon, method, hanafi);
    expect(prayerKeys.map((k) => toSecond(times[k]))).toEqual(clock.map((c) => at('2025-03-01', c, '+07:00')));
  });

  it('puts makkah isha exactly 90 minutes after maghrib', () => {
    const times = prayerTimes(localNoon(2025, 3, 1), jakarta.lat, jakarta.lon, 'makkah');
    expect(times.isha - times.maghrib).toBe(90 * 60_000);
  });

  it('computes an unknown stored method as kemenag', () => {
    const day = localNoon(2025, 3, 1);
    expect(prayerTimes(day, jakarta.lat, jakarta.lon, 'foo')).toEqual(prayerTimes(day, jakarta.lat, jakarta.lon));
    expect(methodById('foo').id).toBe('kemenag');
  });

  // Berlin changes its clocks on these two days; whatever the hour asked, every time stays on its true instant.
  it.each([
    ['2025-03-30', '+01:00', '+02:00', '13:10:46'],
    ['2025-10-26', '+02:00', '+01:00', '11:50:19'],
  ])('keeps the instants on the clock change of %s', (date, before, after, dhuhr) => {
    const early = prayerTimes(at(date, '00:30:00', before), berlin.lat, berlin.lon, 'mwl');
    const midday = prayerTimes(at(date, '12:30:00', after), berlin.lat, berlin.lon, 'mwl');
    expect(toSecond(midday.dhuhr)).toBe(at(date, dhuhr, after));
    expect(early).toEqual(midday);
  });

  it('stays within two minutes of the published Kemenag timetable for Jakarta', () => {
    for (const day of kemenag.days) {
      const [y, m, d] = day.date.split('-').map(Number) as [number, number, number];
      const times = prayerTimes(localNoon(y, m, d), kemenag.place.lat, kemenag.place.lon, kemenag.method);
      for (const [key, clock] of Object.entries(day.times)) {
        const published = at(day.date, `${clock}:00`, '+07:00');
        const minutesOff = Math.abs(times[key as PrayerKey] - published) / 60_000;
        expect(minutesOff, `${day.date} ${key}`).toBeLessThanOrEqual(kemenag.toleranceMinutes);
      }
    }
  });

  it('agrees with the reference library on every day of a year', () => {
    const installed = JSON.parse(readFileSync(join(process.cwd(), 'node_modules/adhan/package.json'), 'utf8'));
    expect(installed.version).toBe(reference.reference.version);
    const tolerance = reference.toleranceSeconds as Record<PrayerKey, number>;
    const worst: Partial<Record<PrayerKey, number>> = {};
    for (const city of reference.cities) {
      for (const method of prayerMethods) {
        for (const hanafi of [false, true]) {
          const params = referenceParameters(method, hanafi);
          for (let day = 0; day < 365; day++) {
            const date = new Date(reference.year, 0, 1 + day, 12);
            const ours = prayerTimes(date, city.lat, city.lon, method.id, hanafi);
            const theirs = referenceTimes(city.lat, city.lon, date, params);
            for (const key of city.keys as PrayerKey[]) {
              const off = Math.abs(withoutPrecaution(ours[key], key, method) - theirs[key].getTime()) / 1000;
              if (off > tolerance[key]) {
                expect.fail(`${city.name} ${method.id} hanafi=${hanafi} ${date.toDateString()} ${key}: ${off} s`);
              }
              worst[key] = Math.max(worst[key] ?? 0, off);
            }
          }
        }
      }
    }
    // Every key was compared somewhere, so a fixture that drops one is noticed.
    expect(Object.keys(worst).sort()).toEqual([...prayerKeys].sort());
  });
});

describe('far from the equator', () => {
  const polar = [
    { name: 'Tromsø', lat: 69.65, lon: 18.96 },
    { name: 'Murmansk', lat: 68.97, lon: 33.08 },
    { name: 'Utqiaġvik', lat: 71.29, lon: -156.79 },
  ];

  it.each(prayerMethods.map((m) => [m.id]))('gives no sunrise, Asr or Maghrib in Tromsø on 1 January (%s), and the rest in order', (method) => {
    const times = prayerTimes(localNoon(2027, 1, 1), 69.65, 18.96, method);
    expect([times.sunrise, times.asr, times.maghrib]).toEqual([NaN, NaN, NaN]);
    expect(times.dhuhr).toBeGreaterThan(times.fajr);
    // Isha counted from a Maghrib that does not come is not given either.
    if (method === 'makkah') expect(times.isha).toBeNaN();
    else expect(times.isha).toBeGreaterThan(times.dhuhr);
  });

  it('keeps every time the sun gives in the order of the day, on every day of a year', () => {
    const found: string[] = [];
    for (const city of polar) {
      for (const method of prayerMethods) {
        for (const hanafi of [false, true]) {
          for (let day = 0; day < 365; day++) {
            const times = prayerTimes(new Date(2027, 0, 1 + day, 12), city.lat, city.lon, method.id, hanafi);
            const given = prayerKeys.filter((k) => !Number.isNaN(times[k]));
            const order = given.every((k, i) => i === 0 || times[k] > times[given[i - 1]!]);
            if (!order || !given.includes('dhuhr')) found.push(`${city.name} ${method.id} ${hanafi} day ${day}: ${given.join(' ')}`);
          }
        }
      }
    }
    expect(found.slice(0, 5)).toEqual([]);
  });

  it('points the slot at the next time the sun gives, never back from Maghrib to Asr', () => {
    const day = prayerTimes(localNoon(2027, 1, 1), 69.65, 18.96, 'mwl');
    const next = nextPrayer(day.dhuhr, 69.65, 18.96, 'mwl');
    expect(next).toEqual({ key: 'isha', at: day.isha, msLeft: day.isha - day.dhuhr, prev: { key: 'dhuhr', at: day.dhuhr } });
  });
});

describe('nextPrayer', () => {
  // A place whose prayers fall on the run's own local day.
  const home = Intl.DateTimeFormat().resolvedOptions().timeZone === 'Asia/Jakarta' ? jakarta : berlin;
  const today = prayerTimes(localNoon(2025, 3, 1), home.lat, home.lon);

  it('at the exact instant of a prayer already points at the following one', () => {
    const next = nextPrayer(today.dhuhr, home.lat, home.lon);
    expect(next).toEqual({ key: 'asr', at: today.asr, msLeft: today.asr - today.dhuhr, prev: { key: 'dhuhr', at: today.dhuhr } });
  });

  it('after isha points at the next local day’s fajr', () => {
    const now = today.isha + 1;
    const next = nextPrayer(now, home.lat, home.lon);
    const tomorrow = prayerTimes(localNoon(2025, 3, 2), home.lat, home.lon);
    expect(next).toEqual({ key: 'fajr', at: tomorrow.fajr, msLeft: tomorrow.fajr - now, prev: { key: 'isha', at: today.isha } });
    // The home ring fills from isha towards that fajr.
    expect(prayerProgress(next, (today.isha + tomorrow.fajr) / 2)).toBeCloseTo(0.5, 6);
  });

  it('never points into the past for a city far east of the machine’s zone', () => {
    // Six hours east of the zone: late in the evening, tomorrow's fajr there has already come.
    const evening = new Date(2025, 2, 1, 23, 50).getTime();
    const offsetHours = -new Date(evening).getTimezoneOffset() / 60;
    const east = { lat: 0, lon: offsetHours * 15 + 90 };
    const tomorrow = prayerTimes(new Date(2025, 2, 2, 12), east.lat, east.lon);
    expect(tomorrow.fajr).toBeLessThan(evening);
    const next = nextPrayer(evening, east.lat, east.lon);
    expect(next).toEqual({ key: 'dhuhr', at: tomorrow.dhuhr, msLeft: tomorrow.dhuhr - evening, prev: { key: 'fajr', at: tomorrow.fajr } });
  });

  it('before fajr has no previous prayer and the ring starts four hours ahead', () => {
    const now = today.fajr - 3_600_000;
    const next = nextPrayer(now, home.lat, home.lon);
    expect(next.key).toBe('fajr');
    expect(next.prev).toBeUndefined();
    expect(prayerProgress(next, now)).toBeCloseTo(0.75, 6);
    expect(prayerProgress(next, today.fajr - 5 * 3_600_000)).toBe(0);
  });
});

describe('Umm al-Qura date', () => {
  it.each([
    [localNoon(2025, 2, 28), false, 'Shaʻban 29, 1446'],
    [localNoon(2025, 3, 1), true, 'Ramadan 1, 1446'],
    [localNoon(2025, 3, 30), false, 'Shawwal 1, 1446'],
  ])('%s', (date, ramadan, english) => {
    setPageLanguage('en');
    expect(isRamadan(date)).toBe(ramadan);
    expect(hijriDate(date)).toContain(english);
  });

  it('answers empty and false for a date the platform cannot format', () => {
    expect(hijriDate(Number.NaN)).toBe('');
    expect(isRamadan(Number.NaN)).toBe(false);
  });

  it('speaks Indonesian in an Indonesian page', () => {
    setPageLanguage('id');
    expect(hijriDate(localNoon(2025, 3, 1))).toContain('1 Ramadan 1446');
    setPageLanguage('en');
  });
});

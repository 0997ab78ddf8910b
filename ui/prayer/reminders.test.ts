import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NewAlert } from '../state/alerts';
import { freshPage } from '../app/testSupport';
import { nextPrayer, prayerTimes } from './prayerTimes';
import type { PrayerSettings } from './records';
import { createPrayerReminders } from './reminders';

const city = { name: 'Jakarta', lat: -6.2088, lon: 106.8456 };
const defaults: PrayerSettings = { method: 'kemenag', hanafi: false, notify: true, autoPause: true, preMinutes: 10 };

function bench(prayer: Partial<PrayerSettings> = {}, place = city) {
  const log = { alerts: [] as NewAlert[], sounds: [] as string[], pauses: 0 };
  let now = 0;
  let playing = true;
  const check = createPrayerReminders({
    now: () => now,
    settings: () => ({ city: place, prayer: { ...defaults, ...prayer } }),
    playing: () => playing,
    alert: (a) => log.alerts.push(a),
    sound: (s) => log.sounds.push(s),
    pauseMedia: () => (log.pauses += 1),
  });
  /** Runs the check at each instant in turn. */
  const runAt = (...instants: number[]) => {
    for (const t of instants) {
      now = t;
      check();
    }
  };
  return { log, runAt, setPlaying: (p: boolean) => (playing = p) };
}

/** Every 15 s from `from` up to and including `to`. */
const ticks = (from: number, to: number) => Array.from({ length: Math.floor((to - from) / 15_000) + 1 }, (_, i) => from + i * 15_000);

const dhuhr = prayerTimes(new Date(2025, 2, 1, 12), city.lat, city.lon).dhuhr;

beforeEach(() => freshPage('en'));

describe('prayer reminders', () => {
  it('fires the at-time alert once, with the adhan, for a check 60 s after the prayer', () => {
    const { log, runAt } = bench({ preMinutes: 0 });
    runAt(dhuhr + 60_000, dhuhr + 75_000, dhuhr + 89_000);
    expect(log.alerts).toEqual([
      {
        key: 'prayer',
        icon: 'moon',
        title: 'Dhuhr time',
        text: `${new Date(dhuhr).getHours().toString().padStart(2, '0')}:${new Date(dhuhr).getMinutes().toString().padStart(2, '0')} · Jakarta`,
        tone: 'gold',
        ttl: 12_000,
        action: { label: 'Open', kind: 'view', value: 'prayer' },
      },
    ]);
    expect(log.sounds).toEqual(['adhan']);
    expect(log.pauses).toBe(1);
  });

  it('announces only the prayers the sun gives in a polar night, in their order', () => {
    const tromso = { name: 'Tromsø', lat: 69.65, lon: 18.96 };
    const day = prayerTimes(new Date(2027, 0, 1, 12), tromso.lat, tromso.lon, 'mwl');
    const { log, runAt } = bench({ method: 'mwl', preMinutes: 0 }, tromso);
    runAt(...ticks(day.fajr - 60_000, day.isha + 60_000));
    expect(log.alerts.map((a) => a.title)).toEqual(['Fajr time', 'Dhuhr time', 'Isha time']);
  });

  it('stays quiet when the first check comes 100 s after the prayer', () => {
    const { log, runAt } = bench();
    runAt(dhuhr + 100_000);
    expect(log.alerts).toEqual([]);
    expect(log.pauses).toBe(0);
  });

  it('gives the pre-reminder while the prayer is 8.5 to 10 minutes away', () => {
    const { log, runAt } = bench({ preMinutes: 10 });
    runAt(...ticks(dhuhr - 12 * 60_000, dhuhr - 60_000));
    expect(log.alerts.map((a) => [a.key, a.title, a.ttl])).toEqual([['prayer-pre', '10 min until Dhuhr', 7000]]);
    expect(log.sounds).toEqual(['soft']);
  });

  it('gives no pre-reminder to a page started 5 minutes before the prayer', () => {
    const { log, runAt } = bench({ preMinutes: 10 });
    runAt(...ticks(dhuhr - 5 * 60_000, dhuhr - 1000));
    expect(log.alerts).toEqual([]);
  });

  it('with notifications off still pauses playing music at prayer time, and only then', () => {
    const { log, runAt, setPlaying } = bench({ notify: false, autoPause: true });
    runAt(...ticks(dhuhr - 11 * 60_000, dhuhr + 80_000));
    expect(log.alerts).toEqual([]);
    expect(log.sounds).toEqual([]);
    expect(log.pauses).toBe(1);

    const quiet = bench({ notify: false, autoPause: true });
    quiet.setPlaying(false);
    quiet.runAt(dhuhr + 30_000);
    expect(quiet.log.pauses).toBe(0);
    setPlaying(true);
  });

  it('fires once for a prayer whose window crosses UTC midnight', () => {
    // Solve for the longitude whose dhuhr falls 30 s before a UTC midnight.
    const midnight = Date.UTC(2025, 5, 16);
    let lon = 179;
    for (let i = 0; i < 4; i++) {
      const t = prayerTimes(midnight, 0, lon, 'mwl').dhuhr;
      lon += (t - (midnight - 30_000)) / 240_000;
    }
    const place = { name: 'Pacific', lat: 0, lon };
    const t = prayerTimes(midnight, place.lat, place.lon, 'mwl').dhuhr;
    expect(Math.abs(t - (midnight - 30_000))).toBeLessThan(1000);

    const { log, runAt } = bench({ method: 'mwl', preMinutes: 0 }, place);
    runAt(t + 5000, t + 20_000, t + 35_000, t + 50_000, t + 65_000, t + 80_000);
    expect(log.alerts.map((a) => a.key)).toEqual(['prayer']);
    expect(log.sounds).toEqual(['adhan']);
    expect(log.pauses).toBe(1);
  });
});

it('reminds of tomorrow’s fajr when, for a city far east of the machine’s zone, it comes before local midnight', () => {
  const evening = new Date(2025, 2, 1, 23, 50).getTime();
  const east = { name: 'East', lat: 0, lon: (-new Date(evening).getTimezoneOffset() / 60) * 15 + 90 };
  const fajr = prayerTimes(new Date(2025, 2, 2, 12), east.lat, east.lon).fajr;
  expect(new Date(fajr).getDate()).toBe(1);
  const { log, runAt } = bench({}, east);
  runAt(...ticks(fajr - 11 * 60_000, fajr + 80_000));
  expect(log.alerts.map((a) => a.title)).toEqual(['10 min until Fajr', 'Fajr time']);
});

describe('summer nights in the north, the machine on Oslo time', () => {
  // The sun stays within 18° of the horizon: isha falls after local midnight, a few seconds before fajr.
  const oslo = { name: 'Oslo', lat: 59.9139, lon: 10.7522 };
  const hms = (t: number) => new Date(t).toTimeString().slice(0, 8);
  beforeEach(() => vi.stubEnv('TZ', 'Europe/Oslo'));
  afterEach(() => vi.unstubAllEnvs());

  const night = () => ticks(new Date(2025, 5, 21, 20).getTime(), new Date(2025, 5, 22, 2).getTime());

  // Prayers that fall due in one check are announced once, the latest of them, with one sound;
  // prayers seconds apart that fall in checks of their own are each announced.
  it.each([
    [
      'Oslo: isha after midnight and fajr six seconds later, in checks of their own',
      oslo,
      [
        ['10 min until Maghrib', '22:45'],
        ['Maghrib time', '22:45 · Oslo'],
        ['10 min until Isha', '01:20'],
        ['10 min until Fajr', '01:21'],
        ['Isha time', '01:20 · Oslo'],
        ['Fajr time', '01:21 · Oslo'],
      ],
    ],
    [
      'Tromsø under the midnight sun: maghrib, isha and fajr within six seconds',
      { name: 'Tromsø', lat: 69.6492, lon: 18.9553 },
      [
        ['10 min until Fajr', '00:48'],
        ['Fajr time', '00:48 · Tromsø'],
      ],
    ],
  ])('%s', (_, place, alerts) => {
    const { log, runAt } = bench({}, place);
    runAt(...night());
    expect(log.alerts.map((a) => [a.title, a.text])).toEqual(alerts);
    expect(log.sounds).toEqual(alerts.map(([title]) => (title!.startsWith('10 min') ? 'soft' : 'adhan')));
    expect(log.pauses).toBe(alerts.filter(([title]) => title!.endsWith('time')).length);
  });

  it('sounds once in a check that holds a prayer and the reminder before the next, and the announcement names both', () => {
    // 23 January at Tromsø: asr comes ten minutes and seven seconds after dhuhr.
    const tromso = { name: 'Tromsø', lat: 69.6492, lon: 18.9553 };
    const { log, runAt } = bench({}, tromso);
    runAt(...ticks(new Date(2025, 0, 23, 11, 50).getTime(), new Date(2025, 0, 23, 12, 0).getTime()));
    expect(log.alerts.map((a) => [a.key, a.title, a.text])).toEqual([['prayer', 'Dhuhr time', '11:58 · Tromsø · 10 min until Asr']]);
    expect(log.sounds).toEqual(['adhan']);
  });

  it('counts down to isha until its instant, then to fajr', () => {
    const named: string[] = [];
    for (const t of night()) {
      const next = nextPrayer(t, oslo.lat, oslo.lon);
      const entry = `${next.key} ${hms(next.at)}`;
      if (named[named.length - 1] !== entry) named.push(entry);
    }
    expect(named).toEqual(['maghrib 22:45:52', 'isha 01:20:54', 'fajr 01:21:00', 'dhuhr 13:21:04']);
    // Yesterday's isha fills the ring from yesterday's maghrib; today's fajr has no prayer before it.
    const isha = nextPrayer(new Date(2025, 5, 22, 0).getTime(), oslo.lat, oslo.lon);
    expect(nextPrayer(isha.at, oslo.lat, oslo.lon).prev).toBeUndefined();
    expect(isha.prev?.key).toBe('maghrib');
  });
});

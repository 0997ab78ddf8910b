import windowsIana from 'windows-iana';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { parseICalDate } from './icalValues';
import { windowsZones } from './windowsZones';
import { wallTimeToInstant, zoneOffsetAt } from './zones';

const hour = 3_600_000;
const local = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();

/** The wall clock of an instant in a zone, as YYYY-MM-DD HH:MM. */
function wallIn(zone: string, t: number): string {
  const f = new Intl.DateTimeFormat('en-CA', { timeZone: zone, hourCycle: 'h23', dateStyle: 'short', timeStyle: 'short' });
  return f.format(t).replace(',', '');
}

describe('wall times around clock changes', () => {
  afterEach(() => vi.unstubAllEnvs());

  // A time in a gap takes the offset from before it and lands after the gap; a time
  // that comes twice takes its first instant; east and west of UTC alike, and for
  // half-hour changes too.
  it.each([
    ['Europe/Berlin', 'spring gap', [2025, 3, 30, 2, 30], '2025-03-30T01:30Z', '2025-03-30 03:30'],
    ['Europe/Berlin', 'autumn overlap', [2025, 10, 26, 2, 30], '2025-10-26T00:30Z', '2025-10-26 02:30'],
    ['Europe/London', 'spring gap', [2025, 3, 30, 1, 30], '2025-03-30T01:30Z', '2025-03-30 02:30'],
    ['Australia/Sydney', 'spring gap', [2025, 10, 5, 2, 30], '2025-10-04T16:30Z', '2025-10-05 03:30'],
    ['Australia/Lord_Howe', 'spring gap', [2025, 10, 5, 2, 15], '2025-10-04T15:45Z', '2025-10-05 02:45'],
    ['Australia/Lord_Howe', 'autumn overlap', [2025, 4, 6, 1, 45], '2025-04-05T14:45Z', '2025-04-06 01:45'],
    ['America/New_York', 'spring gap', [2025, 3, 9, 2, 30], '2025-03-09T07:30Z', '2025-03-09 03:30'],
    ['America/New_York', 'autumn overlap', [2025, 11, 2, 1, 30], '2025-11-02T05:30Z', '2025-11-02 01:30'],
    ['America/Santiago', 'spring gap', [2025, 9, 7, 0, 30], '2025-09-07T04:30Z', '2025-09-07 01:30'],
    ['America/Santiago', 'autumn overlap', [2025, 4, 5, 23, 30], '2025-04-06T02:30Z', '2025-04-05 23:30'],
  ] as const)('%s, %s: %j is %s', (zone, _, [y, mo, d, h, mi], utc, wall) => {
    const t = wallTimeToInstant(y, mo, d, h, mi, 0, zone);
    expect(new Date(t).toISOString().replace(':00.000', '')).toBe(utc);
    expect(wallIn(zone, t)).toBe(wall);
  });

  it.each(['America/Santiago', 'Australia/Lord_Howe', 'Europe/Berlin', 'America/New_York'])(
    'reads floating times on a machine in %s as it reads that zone’s times',
    (zone) => {
      vi.stubEnv('TZ', zone);
      const times = [
        [2025, 9, 7, 0, 30],
        [2025, 4, 5, 23, 30],
        [2025, 10, 5, 2, 15],
        [2025, 4, 6, 1, 45],
        [2025, 3, 30, 2, 30],
        [2025, 10, 26, 2, 30],
        [2025, 3, 9, 2, 30],
        [2025, 11, 2, 1, 30],
      ] as const;
      for (const [y, mo, d, h, mi] of times) expect(wallTimeToInstant(y, mo, d, h, mi, 0), `${y}-${mo}-${d} ${h}:${mi}`).toBe(wallTimeToInstant(y, mo, d, h, mi, 0, zone));
    },
  );

  it('takes the zone offset with hours 0–23, so local midnight stays on its day', () => {
    // 17:00 UTC is 00:00 the next day in Jakarta: a clock that writes "24" would be a day off.
    expect(zoneOffsetAt(Date.UTC(2025, 0, 1, 17), 'Asia/Jakarta')).toBe(7 * hour);
    expect(zoneOffsetAt(Date.UTC(2025, 6, 1, 22), 'Europe/Berlin')).toBe(2 * hour);
    expect(() => zoneOffsetAt(0, 'Mars Standard Time')).toThrow();
  });

  it('answers the same offsets when asked again for many instants', () => {
    // The offsets are remembered, and the memory is emptied when full: neither may change an answer.
    const zones = ['America/New_York', 'Europe/Berlin', 'Asia/Jakarta'];
    // Three zones of 17,000 instants pass the 50,000 entries the memory holds.
    const instants = Array.from({ length: 17_000 }, (_, i) => Date.UTC(2024, 0, 1) + i * 1_234_567);
    const first = zones.flatMap((z) => instants.map((t) => zoneOffsetAt(t, z)));
    const again = zones.flatMap((z) => instants.map((t) => zoneOffsetAt(t, z)));
    expect(again).toEqual(first);
    expect(zoneOffsetAt(Date.UTC(2025, 0, 15), 'America/New_York')).toBe(-5 * hour);
    expect(zoneOffsetAt(Date.UTC(2025, 6, 15), 'America/New_York')).toBe(-4 * hour);
  });
});

describe('Windows zone names', () => {
  it.each([
    ['W. Europe Standard Time', '20250110T090000', '2025-01-10T08:00Z'],
    ['W. Europe Standard Time', '20250710T090000', '2025-07-10T07:00Z'],
    ['Eastern Standard Time', '20250710T090000', '2025-07-10T13:00Z'],
    ['SE Asia Standard Time', '20250710T090000', '2025-07-10T02:00Z'],
    ['AUS Eastern Standard Time', '20250110T090000', '2025-01-09T22:00Z'],
    ['UTC', '20250110T090000', '2025-01-10T09:00Z'],
  ])('%s at %s is read in its zone for the world', (zone, value, utc) => {
    const t = parseICalDate({ params: new Map([['TZID', zone]]), value });
    expect(new Date(t!.utc).toISOString().replace(':00.000', '')).toBe(utc);
    expect(t!.tz).toBe(zone);
  });

  it.each(['(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna', 'w. europe standard time', '/mozilla.org/20050126_1/Europe/Berlin', ''])(
    'reads the unknown zone %j as machine-local time',
    (zone) => {
      const t = parseICalDate({ params: new Map([['TZID', zone]]), value: '20250110T090000' });
      expect(t?.utc).toBe(local(2025, 1, 10, 9));
    },
  );

  it('keeps the written table in step with CLDR’s, every zone one the platform knows', () => {
    // After an update of windows-iana: node scripts/windows-zones.mjs
    const world = windowsIana.WINDOWS_TO_IANA_MAP.filter((row) => row.territory === '001').map((row) => [row.windowsName, row.iana[0]]);
    expect([...windowsZones].sort()).toEqual(world.sort());
    for (const zone of windowsZones.values()) expect(() => new Intl.DateTimeFormat('en', { timeZone: zone })).not.toThrow();
  });
});

import { afterEach, describe, expect, it } from 'vitest';
import { fmtClock, fmtCountdown, fmtDuration, fmtGB, fmtNumber, fmtRate, fmtRelativeDay, pad2 } from './format';
import { setPageLanguage } from './language';

afterEach(() => setPageLanguage('en'));

const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;

it('runs in a pinned time zone', () => {
  expect(['Asia/Jakarta', 'Europe/Berlin']).toContain(zone);
  expect(zone).toBe(process.env.TZ);
});

describe('pad2', () => {
  it.each([
    [7, '07'],
    [12, '12'],
    [0, '00'],
    [7.9, '07'],
    [123, '123'],
  ])('%s → %s', (n, out) => expect(pad2(n)).toBe(out));
});

describe('fmtDuration', () => {
  it.each([
    [59.6, '01:00'],
    [3725, '1:02:05'],
    [3600, '1:00:00'],
    [-5, '00:00'],
    [0, '00:00'],
    [59.4, '00:59'],
    [36000, '10:00:00'],
    [Number.NaN, '00:00'],
  ])('%s s → %s', (s, out) => expect(fmtDuration(s)).toBe(out));
});

describe('fmtCountdown', () => {
  const min = 60_000;
  it.each([
    ['id', 65 * min, '1j 5m'],
    ['en', 65 * min, '1h 5m'],
    ['en', 45 * min, '45m'],
    ['id', 59 * min + 40_000, '1j 0m'],
    ['en', 29_000, '0m'],
    ['en', 30_000, '1m'],
    ['en', -5 * min, '0m'],
    ['en', 125 * min, '2h 5m'],
  ] as const)('%s page: %s ms → %s', (lang, ms, out) => {
    setPageLanguage(lang);
    expect(fmtCountdown(ms)).toBe(out);
  });
});

describe('fmtNumber', () => {
  it.each([
    ['en', 1234.5, undefined, '1,234.50'],
    ['id', 1234.5, undefined, '1.234,50'],
    ['en', 1234.5, 0, '1,235'],
    ['id', 0.125, 3, '0,125'],
    ['en', -1000000, 1, '-1,000,000.0'],
  ] as const)('%s page: %s (%s decimals) → %s', (lang, n, d, out) => {
    setPageLanguage(lang);
    expect(fmtNumber(n, d)).toBe(out);
  });
});

describe('fmtRate and fmtGB', () => {
  it.each([
    [1023, '1023 B/s'],
    [1024, '1 KB/s'],
    [1536, '2 KB/s'],
    [1_048_576, '1.0 MB/s'],
    [5_500_000, '5.2 MB/s'],
    [0, '0 B/s'],
  ])('rate %s → %s', (n, out) => expect(fmtRate(n)).toBe(out));

  it('keeps "." as the decimal sign in an Indonesian page', () => {
    setPageLanguage('id');
    expect(fmtRate(1_572_864)).toBe('1.5 MB/s');
    expect(fmtGB(8 * 1_073_741_824 + 107_374_183)).toBe('8.1 GB');
  });
});

describe('fmtClock', () => {
  it.each([
    [new Date(2025, 0, 11, 7, 5), '07:05'],
    [new Date(2025, 0, 11, 23, 59, 59), '23:59'],
    [new Date(2025, 0, 11, 0, 0), '00:00'],
  ])('%s → %s', (d, out) => expect(fmtClock(d.getTime())).toBe(out));
});

describe('instants no calendar holds', () => {
  it.each([1e300, 8.64e18, -8.64e15 - 1, NaN, Infinity, -Infinity])('%s shows as a dash', (instant) => {
    expect(fmtRelativeDay(instant, Date.parse('2025-01-11T12:00Z'))).toBe('—');
    expect(fmtClock(instant)).toBe('—');
  });

  it('shows the edges of the range', () => {
    expect(fmtRelativeDay(8.64e15, 8.64e15)).toMatch(/^Today \d\d:\d\d$/);
    expect(fmtClock(-8.64e15)).toMatch(/^\d\d:\d\d$/);
  });
});

describe('fmtRelativeDay', () => {
  const at = (y: number, m: number, d: number, h: number, mi: number) => new Date(y, m - 1, d, h, mi).getTime();
  const now = at(2025, 1, 11, 21, 0);

  it.each([
    ['en', at(2025, 1, 11, 7, 5), 'Today 07:05'],
    ['en', at(2025, 1, 12, 0, 30), 'Tomorrow 00:30'],
    ['en', at(2025, 1, 10, 23, 59), 'Yesterday 23:59'],
    ['id', at(2025, 1, 12, 0, 30), 'Besok 00:30'],
    ['id', at(2025, 1, 10, 8, 0), 'Kemarin 08:00'],
    ['en', at(2025, 1, 19, 9, 30), 'Sun, Jan 19 09:30'],
    ['id', at(2025, 1, 19, 9, 30), 'Min, 19 Jan 09:30'],
    ['en', at(2025, 1, 13, 0, 0), 'Mon, Jan 13 00:00'],
  ] as const)('%s page: %s → %s', (lang, instant, out) => {
    setPageLanguage(lang);
    expect(fmtRelativeDay(instant, now)).toBe(out);
  });

  // Around daylight-saving changes a day lasts 23 or 25 hours; it still counts as one.
  it.each([
    ['spring forward', at(2025, 3, 29, 23, 0), at(2025, 3, 30, 23, 30), 'Tomorrow 23:30'],
    ['spring forward, next day', at(2025, 3, 30, 12, 0), at(2025, 3, 31, 0, 30), 'Tomorrow 00:30'],
    ['fall back', at(2025, 10, 26, 0, 30), at(2025, 10, 27, 0, 10), 'Tomorrow 00:10'],
    ['fall back, backwards', at(2025, 10, 27, 0, 10), at(2025, 10, 26, 0, 30), 'Yesterday 00:30'],
  ])('%s', (_, nowAt, instant, out) => {
    expect(fmtRelativeDay(instant, nowAt)).toBe(out);
  });
});

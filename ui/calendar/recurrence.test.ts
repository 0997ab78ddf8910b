import { describe, expect, it } from 'vitest';
import { feed } from './fixtures/feed';
import { parseICal, parseRRule, readFeed } from './ical';
import { dayNumber, recurrenceDays, seriesWorkCap } from './recurrence';

const day = 86_400_000;

describe('skipping whole periods before the window', () => {
  const rules: [string, { y: number; mo: number; d: number }][] = [
    ['FREQ=DAILY;INTERVAL=3', { y: 2001, mo: 1, d: 1 }],
    ['FREQ=WEEKLY', { y: 2004, mo: 2, d: 29 }],
    ['FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR', { y: 2003, mo: 1, d: 8 }],
    ['FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,SA', { y: 1999, mo: 12, d: 31 }],
    ['FREQ=MONTHLY;INTERVAL=5;BYDAY=-1FR', { y: 1990, mo: 11, d: 30 }],
    ['FREQ=MONTHLY;BYMONTHDAY=31,-3', { y: 2010, mo: 1, d: 31 }],
    ['FREQ=MONTHLY;INTERVAL=2;BYDAY=TU', { y: 2012, mo: 3, d: 13 }],
    ['FREQ=MONTHLY;INTERVAL=7', { y: 2015, mo: 8, d: 31 }],
    ['FREQ=YEARLY', { y: 2000, mo: 2, d: 29 }],
    ['FREQ=YEARLY;INTERVAL=3;BYMONTH=1,7;BYMONTHDAY=-1', { y: 1970, mo: 5, d: 2 }],
  ];
  const firstDays = ['1960-01-01', '2016-02-29', '2025-01-01', '2025-03-17', '2026-12-31'].map((d) => Date.parse(d) / day);

  it.each(rules)('%s from %j yields the same days from the window on, and at most one period before it', (text, start) => {
    const rule = parseRRule(text)!;
    for (const firstDay of firstDays) {
      const lastDay = Math.max(firstDay, dayNumber(start.y, start.mo, start.d)) + 800;
      const whole = recurrenceDays(start, rule, lastDay);
      const skipped = recurrenceDays(start, rule, lastDay, firstDay);
      expect(skipped.filter((d) => d >= firstDay), `from day ${firstDay}`).toEqual(whole.filter((d) => d >= firstDay));
      expect(skipped.filter((d) => d < firstDay).length).toBeLessThanOrEqual(31);
    }
  });
});

describe('old series in today’s window', () => {
  const from = Date.UTC(2026, 0, 1);
  const to = Date.UTC(2026, 1, 1) - 1;
  const january = Array.from({ length: 31 }, (_, i) => i + 1);
  const weekday = (d: number) => new Date(Date.UTC(2026, 0, d)).getUTCDay();

  it.each([
    ['a daily standup since 2010, in Berlin', 'DTSTART;TZID=Europe/Berlin:20100104T090000', 'FREQ=DAILY', january, 8],
    ['a weekday series since 2006', 'DTSTART:20060102T080000Z', 'FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR', january.filter((d) => weekday(d) % 6 !== 0), 8],
    ['every third day since 2001', 'DTSTART:20010101T120000Z', 'FREQ=DAILY;INTERVAL=3', january.filter((d) => (Date.UTC(2026, 0, d) / day - Date.UTC(2001, 0, 1) / day) % 3 === 0), 12],
    // Weeks are counted from the Sunday on or before 6 January 2003, the series' first day.
    ['every other week on Monday and Thursday since 2003', 'DTSTART:20030106T070000Z', 'FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH', january.filter((d) => [1, 4].includes(weekday(d)) && Math.floor((Date.UTC(2026, 0, d) / day - Date.UTC(2003, 0, 5) / day) / 7) % 2 === 0), 7],
    ['the last Friday of each month since 1980', 'DTSTART:19800125T150000Z', 'FREQ=MONTHLY;BYDAY=-1FR', [30], 15],
    ['a daily series since 2008 that ends on 10 January', 'DTSTART:20080101T090000Z', 'FREQ=DAILY;UNTIL=20260110T090000Z', january.slice(0, 10), 9],
    // Its evening of 31 December is already 1 January in UTC.
    ['a daily evening series in Honolulu since 2010', 'DTSTART;TZID=Pacific/Honolulu:20100101T200000;PT0S', 'FREQ=DAILY', january, 6],
    // The one that starts on 29 December is still running on 1 January.
    ['a four-day retreat every ten days since 2004', 'DTSTART:20040104T100000Z;P4D', 'FREQ=DAILY;INTERVAL=10', [-2, 8, 18, 28], 10],
  ])('%s is there every time', (_, start, rule, days, utcHour) => {
    const [dtstart, duration = 'T30M'] = start.split(';P');
    const got = parseICal(feed(['UID:old', dtstart!, `DURATION:P${duration}`, `RRULE:${rule}`]), from, to).map((o) => o.start);
    expect(got).toEqual(days.map((d) => Date.UTC(2026, 0, d, utcHour)));
  });

  it('counts COUNT from the start however long ago it was', () => {
    const short = feed(['UID:c', 'DTSTART:20251228T090000Z', 'RRULE:FREQ=DAILY;COUNT=10']);
    expect(parseICal(short, from, to).map((o) => o.start)).toEqual(january.slice(0, 6).map((d) => Date.UTC(2026, 0, d, 9)));
  });

  /** The day of the n-th date from `start` (YYYY-MM-DD) on which `is` holds, counted by hand one day at a time. */
  const nth = (start: string, n: number, is: (d: Date) => boolean) => {
    let t = Date.parse(`${start}T00:00:00Z`);
    for (let seen = 0; ; t += day) if (is(new Date(t)) && ++seen === n) return t;
  };
  const lastFriday = (d: Date) => d.getUTCDay() === 5 && new Date(d.getTime() + 7 * day).getUTCMonth() !== d.getUTCMonth();
  it.each([
    ['daily, 6,000 from 2010', '20100101', 'FREQ=DAILY;COUNT=6000', nth('2010-01-01', 6000, () => true)],
    ['weekdays as a daily rule, 5,000 from 2008', '20080101', 'FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;COUNT=5000', nth('2008-01-01', 5000, (d) => d.getUTCDay() % 6 !== 0)],
    ['three days a week, 2,500 from 2006', '20060102', 'FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=2500', nth('2006-01-02', 2500, (d) => [1, 3, 5].includes(d.getUTCDay()))],
    ['the last Friday, 560 from 1980', '19800125', 'FREQ=MONTHLY;BYDAY=-1FR;COUNT=560', nth('1980-01-25', 560, lastFriday)],
  ])('%s ends on its last occurrence', (_, start, rule, last) => {
    const text = feed(['UID:c', `DTSTART:${start}T090000Z`, `RRULE:${rule}`]);
    const got = parseICal(text, last - 100 * day, last + 100 * day).map((o) => o.start);
    expect(got.length).toBeGreaterThan(2);
    expect(got.at(-1)).toBe(last + 9 * 3_600_000);
  });
});

describe('the work one series may cost', () => {
  it('walks a long window whole, past what one feed keeps', () => {
    const text = feed(['UID:long', 'DTSTART:20000101T090000Z', 'RRULE:FREQ=DAILY']);
    const { occurrences } = readFeed(text, Date.UTC(2010, 0, 1), Date.UTC(2040, 0, 1), Infinity);
    expect(occurrences[0]?.start).toBe(Date.UTC(2010, 0, 1, 9));
    expect(occurrences).toHaveLength((Date.UTC(2040, 0, 1) - Date.UTC(2010, 0, 1)) / day);
  });

  it.each([
    ['a counted rule that never produces, walked from the year 1', '00010101T090000Z', 'FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT=5'],
    ['every second of every day', '20250101T000000Z', `FREQ=DAILY;BYHOUR=${[...Array(24).keys()]};BYMINUTE=${[...Array(60).keys()]};BYSECOND=${[...Array(60).keys()]}`],
    ['every second, the last of each year picked from the whole year', '20250101T000000Z', `FREQ=YEARLY;BYDAY=MO,TU,WE,TH,FR,SA,SU;BYMINUTE=${[...Array(60).keys()]};BYSECOND=${[...Array(60).keys()]};BYSETPOS=-1`],
  ])('ends %s within the bound', (_, start, rule) => {
    const text = feed(['UID:h', `DTSTART:${start}`, `RRULE:${rule}`]);
    const { occurrences, omitted } = readFeed(text, Date.UTC(2025, 0, 1), Date.UTC(2025, 2, 16), Infinity);
    expect(occurrences.length + omitted).toBeLessThanOrEqual(seriesWorkCap);
  });
});

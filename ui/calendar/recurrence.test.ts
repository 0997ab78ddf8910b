import { describe, expect, it } from 'vitest';
import { feed } from './fixtures/feed';
import { dayNumber } from './calendarDays';
import { occurrenceCap, parseICal, readFeed } from './ical';
import { parseRRule } from './icalValues';
import { recurrenceDays, seriesWorkCap } from './recurrence';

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

  // The page's window begins at the time of day of the sync, inside a day of the rule.
  it.each([
    ['at midnight', Date.UTC(2025, 0, 1)],
    ['at mid-day', Date.UTC(2025, 0, 1, 12, 34, 56)],
  ])('keeps the earliest occurrences of a rule of 86,400 a day begun long before a window starting %s, and counts the rest', (_, from) => {
    const every = (n: number) => [...Array(n).keys()].join(',');
    const text = feed(['UID:s', 'DTSTART:20241201T000000Z', `RRULE:FREQ=DAILY;BYHOUR=${every(24)};BYMINUTE=${every(60)};BYSECOND=${every(60)}`]);
    const to = from + 74 * day;
    const { occurrences, omitted, cut } = readFeed(text, from, to);
    expect(occurrences).toHaveLength(5000);
    expect(occurrences[0]!.start).toBe(from);
    expect(occurrences.at(-1)!.start).toBe(from + 4999_000);
    expect(omitted).toBe((to - from) / 1000 + 1 - 5000);
    expect(cut).toEqual([]);
  });

  it('reads a feed of costly series within its bound, and a plain series after them whole', () => {
    const costly = Array.from({ length: 1000 }, (_, i) =>
      i % 2 === 0
        ? [`UID:c${i}`, 'DTSTART:19000101T090000Z', 'RRULE:FREQ=DAILY;COUNT=100000;BYMONTH=2;BYMONTHDAY=30']
        : [`UID:c${i}`, 'DTSTART:10000101T090000Z', 'RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT=5'],
    );
    const text = feed(...costly, ['UID:plain', 'DTSTART:20250106T090000Z', 'RRULE:FREQ=WEEKLY']);
    // A smaller bound than a feed's own, so the test costs little; the benchmark times the real one.
    const { occurrences, cut } = readFeed(text, Date.UTC(2025, 0, 1), Date.UTC(2025, 2, 16), occurrenceCap, 400_000);
    expect(occurrences.map((o) => o.start)).toEqual(Array.from({ length: 10 }, (_, i) => Date.UTC(2025, 0, 6 + 7 * i, 9)));
    // Walked from the year 1000 each would cost several times what one series may; the first few from 1900 can end.
    expect(cut).toEqual(expect.arrayContaining(costly.filter((_, i) => i % 2 === 1).map((lines) => lines[0]!.slice(4))));
    expect(cut).not.toContain('plain');
  });
});

describe('feeds that are costly in their lists or in their number of series', () => {
  const from = Date.UTC(2026, 0, 1, 10, 30);
  const to = from + 75 * day;

  it('pays for every BYSETPOS position it looks at, and reads a long list of repeats as one value', () => {
    const positions = [...Array(366).keys()].flatMap((i) => [i + 1, -(i + 1)]).join(',');
    const everyDay = (setpos: string) => feed(['UID:y', 'DTSTART:19000101T090000Z', `RRULE:FREQ=YEARLY;BYDAY=SU,MO,TU,WE,TH,FR,SA${setpos}`]);
    const span = [Date.UTC(1900, 0, 1), Date.UTC(2100, 0, 1), Infinity] as const;
    const plain = readFeed(everyDay(''), ...span);
    const picked = readFeed(everyDay(`;BYSETPOS=${positions}`), ...span);
    // Both pick every day of every year; the positions are paid for, so the bound ends that walk sooner.
    expect([plain.cut, picked.cut]).toEqual([['y'], ['y']]);
    expect(picked.occurrences.length).toBeLessThan(plain.occurrences.length);
    expect(picked.occurrences).toEqual(plain.occurrences.slice(0, picked.occurrences.length));
    const repeated = `FREQ=DAILY;COUNT=1000000;BYDAY=MO,${Array(5000).fill('MO').join(',')};BYMONTHDAY=${Array(10_000).fill(31).join(',')}`;
    expect(parseRRule(repeated)).toEqual(parseRRule('FREQ=DAILY;COUNT=1000000;BYDAY=MO;BYMONTHDAY=31'));
  });

  it('reads ordinary series whole after thousands of costly ones, a counted monthly one begun long ago too', () => {
    const costly = Array.from({ length: 2000 }, (_, i) => [`UID:c${i}`, 'DTSTART:10000101T090000Z', 'RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT=5']);
    const ordinary = [
      ['UID:monthly', 'DTSTART;TZID=Europe/Berlin:20100129T090000', 'RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=500'],
      ['UID:weekly', 'DTSTART;TZID=America/New_York:20250106T090000', 'RRULE:FREQ=WEEKLY'],
    ];
    // A smaller bound than a feed's own, so the test costs little; the benchmark reads 5,000 at the real one.
    const { occurrences, cut } = readFeed(feed(...costly, ...ordinary), from, to, occurrenceCap, 2_000_000);
    const uids = occurrences.map((o) => o.id.split('@')[0]);
    expect([uids.filter((u) => u === 'monthly').length, uids.filter((u) => u === 'weekly').length]).toEqual([2, 11]);
    expect(cut).not.toContain('monthly');
    expect(cut).toHaveLength(2000);
  });

  it('keeps 10,000 counted monthly series begun from 2000 to 2019 whole', () => {
    const lastFriday = (y: number, m: number) => {
      const d = new Date(Date.UTC(y, m, 0));
      while (d.getUTCDay() !== 5) d.setUTCDate(d.getUTCDate() - 1);
      return d.toISOString().slice(0, 10).replace(/-/g, '');
    };
    const series = Array.from({ length: 10_000 }, (_, i) => [`UID:m${i}`, `DTSTART;TZID=Europe/Berlin:${lastFriday(2000 + (i % 20), 1 + (i % 12))}T100000`, 'RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=400']);
    const { occurrences, omitted, cut } = readFeed(feed(...series), from, to);
    // 30 January and 27 February 2026 of each.
    expect(cut).toEqual([]);
    expect(occurrences.length + omitted).toBe(20_000);
    expect(occurrences.at(-1)!.start).toBe(Date.UTC(2026, 0, 30, 9));
    // A feed of 1.2 MB: reading it takes a second or so, more on a busy machine.
  }, 60_000);
});

describe('rules worked out by hand from RFC 5545', () => {
  // Each row's dates were counted on a calendar from the rule's text; all at 12:00 UTC unless a time is given.
  it.each([
    ['the last Monday of May (yearly BYDAY ordinal in a month)', '20250526', 'FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO', ['2025-05-26', '2026-05-25', '2027-05-31']],
    ['the fourth Thursday of November', '20251127', 'FREQ=YEARLY;BYMONTH=11;BYDAY=4TH', ['2025-11-27', '2026-11-26', '2027-11-25']],
    ['the 20th Monday of the year (ordinal in the year)', '20250519', 'FREQ=YEARLY;BYDAY=20MO', ['2025-05-19', '2026-05-18', '2027-05-17']],
    ['Friday the 13th (BYDAY limits BYMONTHDAY)', '20250613', 'FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=13', ['2025-06-13', '2026-02-13', '2026-03-13', '2026-11-13']],
    ['the last weekday of the month (BYSETPOS)', '20250131', 'FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1', ['2025-01-31', '2025-02-28', '2025-03-31', '2025-04-30']],
    ['weekdays as a daily rule (BYDAY limits DAILY)', '20250103', 'FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR', ['2025-01-03', '2025-01-06', '2025-01-07', '2025-01-08']],
    ['quarterly on the 15th (BYMONTH limits MONTHLY)', '20250115', 'FREQ=MONTHLY;BYMONTH=1,4,7,10;BYMONTHDAY=15', ['2025-01-15', '2025-04-15', '2025-07-15', '2025-10-15', '2026-01-15']],
    ['Mondays in June and July (BYMONTH limits WEEKLY)', '20250602', 'FREQ=WEEKLY;BYDAY=MO;BYMONTH=6,7', ['2025-06-02', '2025-06-09', '2025-06-16', '2025-06-23', '2025-06-30', '2025-07-07', '2025-07-14', '2025-07-21', '2025-07-28', '2026-06-01']],
    ['twice a day (BYHOUR expands DAILY)', '20250101T090000Z', 'FREQ=DAILY;BYHOUR=9,15;COUNT=4', ['2025-01-01 09:00', '2025-01-01 15:00', '2025-01-02 09:00', '2025-01-02 15:00']],
    ['days 1, 100 and the last of each year', '20250101', 'FREQ=YEARLY;BYYEARDAY=1,100,-1', ['2025-01-01', '2025-04-10', '2025-12-31', '2026-01-01', '2026-04-10']],
    ['Monday of week 20, weeks from Monday with four days in the year', '20250512', 'FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO', ['2025-05-12', '2026-05-11', '2027-05-17']],
    ['every other weekend, weeks from Monday', '20251220', 'FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU', ['2025-12-20', '2025-12-21', '2026-01-03', '2026-01-04']],
    ['every other weekend, weeks from Sunday (WKST=SU)', '20251220', 'FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU;WKST=SU', ['2025-12-20', '2025-12-28', '2026-01-03', '2026-01-11']],
    // What the rule does not give comes from DTSTART: its month, as libical and ical.js read it.
    ['15 March each year (yearly BYMONTHDAY without BYMONTH)', '20250315', 'FREQ=YEARLY;BYMONTHDAY=15', ['2025-03-15', '2026-03-15', '2027-03-15', '2028-03-15']],
    ['the second-to-last day of February, leap years too', '20240228', 'FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-2', ['2024-02-28', '2025-02-27', '2026-02-27', '2027-02-27', '2028-02-28']],
  ])('%s', (_, start, rule, expected) => {
    const dtstart = start.includes('T') ? start : `${start}T120000Z`;
    const text = feed(['UID:h', `DTSTART:${dtstart}`, `RRULE:${rule}`]);
    const got = parseICal(text, Date.UTC(2024, 0, 1), Date.UTC(2028, 11, 31))
      .slice(0, expected.length)
      .map((o) => new Date(o.start).toISOString().slice(0, 16).replace('T', ' '));
    expect(got).toEqual(expected.map((d) => (d.includes(' ') ? d : `${d} 12:00`)));
  });
});

import { describe, expect, it } from 'vitest';
import { feed, local } from './fixtures/feed';
import { parseICal } from './ical';

const everything = [Date.UTC(1990, 0, 1), Date.UTC(2040, 0, 1)] as const;

function starts(text: string, from: number = everything[0], to: number = everything[1]): number[] {
  return parseICal(text, from, to).map((o) => o.start);
}

describe('extra dates, moved futures and excluded days', () => {
  const iso = (t: number) => new Date(t).toISOString().slice(0, 16);
  const read = (...lines: string[]) => parseICal(feed(['UID:r', 'SUMMARY:S', ...lines]), ...everything).map((o) => [o.title, iso(o.start), iso(o.end)]);

  it.each([
    ['in a zone, beside a rule, one of them already the rule’s', ['DTSTART;TZID=Europe/Berlin:20250106T090000', 'DURATION:PT1H', 'RRULE:FREQ=WEEKLY;COUNT=2', 'RDATE;TZID=Europe/Berlin:20250108T140000,20250113T090000'], [['2025-01-06T08:00', '2025-01-06T09:00'], ['2025-01-08T13:00', '2025-01-08T14:00'], ['2025-01-13T08:00', '2025-01-13T09:00']]],
    ['in UTC, without a rule (DTSTART stays)', ['DTSTART:20250106T090000Z', 'DURATION:PT30M', 'RDATE:20250110T120000Z'], [['2025-01-06T09:00', '2025-01-06T09:30'], ['2025-01-10T12:00', '2025-01-10T12:30']]],
    ['as periods, with an end and with a duration', ['DTSTART:20250106T090000Z', 'DURATION:PT30M', 'RDATE;VALUE=PERIOD:20250107T100000Z/20250107T130000Z,20250108T100000Z/PT2H'], [['2025-01-06T09:00', '2025-01-06T09:30'], ['2025-01-07T10:00', '2025-01-07T13:00'], ['2025-01-08T10:00', '2025-01-08T12:00']]],
    ['one of them excluded', ['DTSTART:20250106T090000Z', 'RDATE:20250107T090000Z,20250108T090000Z', 'EXDATE:20250107T090000Z'], [['2025-01-06T09:00', '2025-01-06T09:00'], ['2025-01-08T09:00', '2025-01-08T09:00']]],
  ])('RDATE %s', (_, lines, expected) => {
    expect(read(...lines)).toEqual(expected.map(([s, e]) => ['S', s, e]));
  });

  it('reads RDATE dates on an all-day series as its days', () => {
    const out = parseICal(feed(['UID:d', 'DTSTART;VALUE=DATE:20250101', 'RDATE;VALUE=DATE:20250105,20250109']), ...everything);
    expect(out.map((o) => [o.start, o.end, o.allDay])).toEqual([1, 5, 9].map((d) => [local(2025, 1, d), local(2025, 1, d + 1), true]));
  });

  /** Wall times in a zone, as YYYY-MM-DD HH:MM. */
  const wallIn = (zone: string) => {
    const f = new Intl.DateTimeFormat('en-CA', { timeZone: zone, hourCycle: 'h23', year: 'numeric', month: '2-digit', day: '2-digit', hour: '2-digit', minute: '2-digit' });
    return (t: number) => f.format(t).replace(',', '');
  };
  // A move keeps its wall time across a clock change, as a duration does: whole days, then the exact rest.
  it.each([
    [
      'moves by a THISANDFUTURE override, which a later override still replaces',
      'America/New_York',
      ['DTSTART;TZID=America/New_York:20250106T090000', 'DURATION:PT1H', 'RRULE:FREQ=WEEKLY;COUNT=5'],
      ['RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=America/New_York:20250113T090000', 'DTSTART;TZID=America/New_York:20250114T100000', 'DURATION:PT30M'],
      ['RECURRENCE-ID;TZID=America/New_York:20250127T090000', 'DTSTART;TZID=America/New_York:20250127T160000', 'DURATION:PT1H'],
      [['S', '2025-01-06 09:00', '2025-01-06 10:00'], ['Later', '2025-01-14 10:00', '2025-01-14 10:30'], ['Later', '2025-01-21 10:00', '2025-01-21 10:30'], ['Once', '2025-01-27 16:00', '2025-01-27 17:00'], ['Later', '2025-02-04 10:00', '2025-02-04 10:30']],
    ],
    [
      'moved a week on across the spring change keeps 09:00 in New York',
      'America/New_York',
      ['DTSTART;TZID=America/New_York:20240226T090000', 'DURATION:PT1H', 'RRULE:FREQ=WEEKLY;COUNT=4'],
      ['RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=America/New_York:20240304T090000', 'DTSTART;TZID=America/New_York:20240311T090000', 'DURATION:PT1H'],
      [],
      [['S', '2024-02-26 09:00', '2024-02-26 10:00'], ['Later', '2024-03-11 09:00', '2024-03-11 10:00'], ['Later', '2024-03-18 09:00', '2024-03-18 10:00'], ['Later', '2024-03-25 09:00', '2024-03-25 10:00']],
    ],
    [
      'moved a week on across the autumn change keeps 10:00 in Berlin',
      'Europe/Berlin',
      ['DTSTART;TZID=Europe/Berlin:20251013T100000', 'DURATION:PT1H', 'RRULE:FREQ=WEEKLY;COUNT=3'],
      ['RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20251020T100000', 'DTSTART;TZID=Europe/Berlin:20251027T100000', 'DURATION:PT1H'],
      [],
      [['S', '2025-10-13 10:00', '2025-10-13 11:00'], ['Later', '2025-10-27 10:00', '2025-10-27 11:00'], ['Later', '2025-11-03 10:00', '2025-11-03 11:00']],
    ],
    [
      'an hour earlier and a nominal day long across the autumn change in New York',
      'America/New_York',
      ['DTSTART;TZID=America/New_York:20251030T220000', 'DURATION:PT1H', 'RRULE:FREQ=DAILY;COUNT=5'],
      ['RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=America/New_York:20251101T220000', 'DTSTART;TZID=America/New_York:20251101T210000', 'DURATION:P1D'],
      [],
      [['S', '2025-10-30 22:00', '2025-10-30 23:00'], ['S', '2025-10-31 22:00', '2025-10-31 23:00'], ['Later', '2025-11-01 21:00', '2025-11-02 21:00'], ['Later', '2025-11-02 21:00', '2025-11-03 21:00'], ['Later', '2025-11-03 21:00', '2025-11-04 21:00']],
    ],
    // Later occurrences keep the moved one's wall time, whatever the size of the move.
    [
      'moved 23 hours earlier (Sundays 09:00 to Saturdays 10:00) across the spring change in Berlin',
      'Europe/Berlin',
      ['DTSTART;TZID=Europe/Berlin:20250316T090000', 'DURATION:PT1H', 'RRULE:FREQ=WEEKLY;COUNT=4'],
      ['RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=Europe/Berlin:20250323T090000', 'DTSTART;TZID=Europe/Berlin:20250322T100000', 'DURATION:PT1H'],
      [],
      [['S', '2025-03-16 09:00', '2025-03-16 10:00'], ['Later', '2025-03-22 10:00', '2025-03-22 11:00'], ['Later', '2025-03-29 10:00', '2025-03-29 11:00'], ['Later', '2025-04-05 10:00', '2025-04-05 11:00']],
    ],
    [
      'moved an hour later, from 01:30 to 02:30, across the autumn change in New York',
      'America/New_York',
      ['DTSTART;TZID=America/New_York:20251031T013000', 'DURATION:PT30M', 'RRULE:FREQ=DAILY;COUNT=4'],
      ['RECURRENCE-ID;RANGE=THISANDFUTURE;TZID=America/New_York:20251101T013000', 'DTSTART;TZID=America/New_York:20251101T023000', 'DURATION:PT30M'],
      [],
      [['S', '2025-10-31 01:30', '2025-10-31 02:00'], ['Later', '2025-11-01 02:30', '2025-11-01 03:00'], ['Later', '2025-11-02 02:30', '2025-11-02 03:00'], ['Later', '2025-11-03 02:30', '2025-11-03 03:00']],
    ],
  ])('a series %s', (_, zone, master, future, once, expected) => {
    const blocks = [['UID:f', 'SUMMARY:S', ...master], ['UID:f', 'SUMMARY:Later', ...future], ...(once.length > 0 ? [['UID:f', 'SUMMARY:Once', ...once]] : [])];
    const out = parseICal(feed(...blocks), ...everything);
    const wall = wallIn(zone);
    expect(out.map((o) => [o.title, wall(o.start), wall(o.end)])).toEqual(expected);
  });

  it('moves an all-day series by whole local days, across a clock change too', () => {
    const master = ['UID:a', 'SUMMARY:Day', 'DTSTART;VALUE=DATE:20250320', 'RRULE:FREQ=WEEKLY;COUNT=4'];
    const future = ['UID:a', 'SUMMARY:Next day', 'RECURRENCE-ID;RANGE=THISANDFUTURE;VALUE=DATE:20250327', 'DTSTART;VALUE=DATE:20250328', 'DTEND;VALUE=DATE:20250330'];
    const out = parseICal(feed(master, future), ...everything);
    expect(out.map((o) => [o.title, o.start, o.end, o.allDay])).toEqual([
      ['Day', local(2025, 3, 20), local(2025, 3, 21), true],
      ['Next day', local(2025, 3, 28), local(2025, 3, 30), true],
      ['Next day', local(2025, 4, 4), local(2025, 4, 6), true],
      ['Next day', local(2025, 4, 11), local(2025, 4, 13), true],
    ]);
  });

  it('ends a series at a cancelled THISANDFUTURE override', () => {
    const master = ['UID:c', 'DTSTART:20250106T090000Z', 'RRULE:FREQ=DAILY;COUNT=5'];
    const end = ['UID:c', 'RECURRENCE-ID;RANGE=THISANDFUTURE:20250108T090000Z', 'DTSTART:20250108T090000Z', 'STATUS:CANCELLED'];
    expect(starts(feed(master, end))).toEqual([Date.UTC(2025, 0, 6, 9), Date.UTC(2025, 0, 7, 9)]);
  });

  it('removes the day of a date-only EXDATE from a timed series, in the series’ zone', () => {
    // 20:00 in New York on 8 January is already 9 January in UTC.
    const text = feed(['UID:x', 'DTSTART;TZID=America/New_York:20250107T200000', 'RRULE:FREQ=DAILY;COUNT=3', 'EXDATE;VALUE=DATE:20250108']);
    expect(starts(text)).toEqual([Date.UTC(2025, 0, 8, 1), Date.UTC(2025, 0, 10, 1)]);
  });
});

describe('wall times and lengths around clock changes', () => {
  it('puts a daily midnight in Santiago at 01:00 on the day midnight is skipped, and on no other day', () => {
    const text = feed(['UID:s', 'DTSTART;TZID=America/Santiago:20250905T000000', 'RRULE:FREQ=DAILY;COUNT=4']);
    expect(starts(text)).toEqual([Date.UTC(2025, 8, 5, 4), Date.UTC(2025, 8, 6, 4), Date.UTC(2025, 8, 7, 4), Date.UTC(2025, 8, 8, 3)]);
  });

  it('matches a RECURRENCE-ID written in UTC for the first of a repeated hour', () => {
    const master = ['UID:b', 'SUMMARY:Night', 'DTSTART;TZID=Europe/Berlin:20251025T023000', 'DURATION:PT15M', 'RRULE:FREQ=DAILY;COUNT=3'];
    const moved = ['UID:b', 'SUMMARY:Moved', 'RECURRENCE-ID:20251026T003000Z', 'DTSTART:20251026T050000Z', 'DURATION:PT15M'];
    const out = parseICal(feed(master, moved), ...everything);
    expect(out.map((o) => [o.title, new Date(o.start).toISOString()])).toEqual([
      ['Night', '2025-10-25T00:30:00.000Z'],
      ['Moved', '2025-10-26T05:00:00.000Z'],
      ['Night', '2025-10-27T01:30:00.000Z'],
    ]);
  });

  // A recurrence set is a set: two candidates that a gap puts on one instant are one occurrence.
  it.each([
    ['Berlin, 02:30 and 03:30 on the spring day', 'Europe/Berlin:20250328T023000', 'FREQ=DAILY;BYHOUR=2,3;BYMINUTE=30', [2025, 2, 28], ['03-28T01:30', '03-28T02:30', '03-29T01:30', '03-29T02:30', '03-30T01:30']],
    ['Lord Howe, 02:15 and 02:45 in its half-hour gap', 'Australia/Lord_Howe:20251004T021500', 'FREQ=DAILY;BYHOUR=2;BYMINUTE=15,45', [2025, 9, 3], ['10-03T15:45', '10-03T16:15', '10-04T15:45', '10-05T15:15', '10-05T15:45']],
  ])('lists an instant once: %s', (_, start, rule, [y, mo, d], expected) => {
    const out = parseICal(feed(['UID:g', `DTSTART;TZID=${start}`, `RRULE:${rule}`]), Date.UTC(y!, mo!, d!), Date.UTC(y!, mo!, d! + 2, 20));
    expect(out.map((o) => new Date(o.start).toISOString().slice(5, 16))).toEqual(expected);
    expect(new Set(out.map((o) => o.id)).size).toBe(out.length);
  });

  it.each([
    ['P1D keeps the wall time', 'P1D', Date.UTC(2025, 2, 9, 13)],
    ['PT24H is exact', 'PT24H', Date.UTC(2025, 2, 9, 14)],
    ['P1DT1H adds the day, then the hour', 'P1DT1H', Date.UTC(2025, 2, 9, 14)],
  ])('a day in New York before the spring change: %s', (_, duration, end) => {
    const [o] = parseICal(feed(['UID:d', 'DTSTART;TZID=America/New_York:20250308T090000', `DURATION:${duration}`]), ...everything);
    expect(o?.end).toBe(end);
  });
});

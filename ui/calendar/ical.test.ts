import { describe, expect, it } from 'vitest';
import { feed, local } from './fixtures/feed';
import { ruleExamples } from './fixtures/rfc5545-rules';
import { parseICal, readFeed } from './ical';
import { parseRRule } from './icalValues';
import { dayEvents } from './calendar';

const hour = 3_600_000;

const everything = [Date.UTC(1990, 0, 1), Date.UTC(2040, 0, 1)] as const;

function starts(text: string, from: number = everything[0], to: number = everything[1]): number[] {
  return parseICal(text, from, to).map((o) => o.start);
}

const newYork = new Intl.DateTimeFormat('en-US', {
  timeZone: 'America/New_York',
  hourCycle: 'h23',
  year: 'numeric',
  month: '2-digit',
  day: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
});

function newYorkWall(t: number): string {
  const p = Object.fromEntries(newYork.formatToParts(t).map((x) => [x.type, x.value]));
  return `${p.year}-${p.month}-${p.day} ${p.hour}:${p.minute}`;
}

describe('the recurrence examples of RFC 5545 (section 3.8.5.3), at 09:00 in America/New_York', () => {
  it.each(ruleExamples)('$source', ({ start, rrule, dates, differs }) => {
    const text = feed([
      'UID:rfc-example',
      'SUMMARY:Example',
      `DTSTART;TZID=America/New_York:${start}T090000`,
      'DURATION:PT1H',
      `RRULE:${rrule}`,
    ]);
    const last = (dates[dates.length - 1] ?? '').slice(0, 10);
    const walls = starts(text, Date.UTC(1996, 0, 1), Date.parse(`${last}T23:59:00Z`)).map(newYorkWall);
    expect(walls).toEqual(dates.map((d) => (d.includes(' ') ? d : `${d} 09:00`)));
    if (differs) expect(walls).not.toEqual(differs.rfc.map((d) => (d.includes(' ') ? d : `${d} 09:00`)));
  });

  it('moves the UTC instant across the autumn change, keeping the wall time', () => {
    const text = feed(['UID:w', 'DTSTART;TZID=America/New_York:19971021T090000', 'RRULE:FREQ=WEEKLY;COUNT=2']);
    expect(starts(text)).toEqual([Date.UTC(1997, 9, 21, 13), Date.UTC(1997, 9, 28, 14)]);
  });
});

describe('other examples of RFC 5545', () => {
  it('unfolds lines before reading them (3.1) and reads the section 4 meeting', () => {
    const text = [
      'BEGIN:VCALENDAR',
      'BEGIN:VEVENT',
      'DTSTAMP:19960704T120000Z',
      'UID:uid1@example.com',
      'DTSTART:19960918T143000Z',
      'DTEND:19960920T220000Z',
      'SUMMARY:Networld+Interop Conference',
      'LOCATION:This is a lo',
      ' ng description',
      '  that exists on a long line.',
      'DESCRIPTION:Networld+Interop Conference',
      '  and Exhibit\\nAtlanta World Congress Center\\n',
      ' Atlanta\\, Georgia',
      'END:VEVENT',
      'END:VCALENDAR',
    ].join('\r\n');
    expect(parseICal(text, ...everything)).toEqual([
      {
        id: `uid1@example.com@${Date.UTC(1996, 8, 18, 14, 30)}`,
        title: 'Networld+Interop Conference',
        start: Date.UTC(1996, 8, 18, 14, 30),
        end: Date.UTC(1996, 8, 20, 22),
        allDay: false,
        location: 'This is a long description that exists on a long line.',
      },
    ]);
  });

  it('keeps a yearly all-day anniversary and a multi-day all-day festival (3.6.1)', () => {
    const text = feed(
      ['UID:19970901T130000Z-123403@example.com', 'DTSTART;VALUE=DATE:19971102', 'SUMMARY:Our Blissful Anniversary', 'RRULE:FREQ=YEARLY'],
      [
        'UID:20070423T123432Z-541111@example.com',
        'DTSTART;VALUE=DATE:20070628',
        'DTEND;VALUE=DATE:20070709',
        'SUMMARY:Festival International de Jazz de Montreal',
      ],
    );
    const out = parseICal(text, local(2006, 1, 1), local(2008, 1, 1));
    expect(out.map((o) => [o.title, o.start, o.end, o.allDay])).toEqual([
      ['Our Blissful Anniversary', local(2006, 11, 2), local(2006, 11, 3), true],
      ['Festival International de Jazz de Montreal', local(2007, 6, 28), local(2007, 7, 9), true],
      ['Our Blissful Anniversary', local(2007, 11, 2), local(2007, 11, 3), true],
    ]);
  });

  it('drops the instants of a comma-separated EXDATE list (3.8.5.1)', () => {
    const text = feed([
      'UID:x',
      'DTSTART:19960401T010000Z',
      'RRULE:FREQ=DAILY;COUNT=5',
      'EXDATE:19960402T010000Z,19960403T010000Z,19960404T010000Z',
    ]);
    expect(starts(text)).toEqual([Date.UTC(1996, 3, 1, 1), Date.UTC(1996, 3, 5, 1)]);
  });
});

describe('the reader on the cases that are easy to get wrong', () => {
  it('finds a meeting address that was folded onto a continuation line', () => {
    const text = feed([
      'UID:m',
      'DTSTART:20250110T090000Z',
      'SUMMARY:Standup',
      'DESCRIPTION:Join at https://us02web.zoom.us/j/8123',
      ' 4567?pwd=abc\\nsee you',
    ]);
    expect(parseICal(text, ...everything)[0]?.link).toBe('https://us02web.zoom.us/j/81234567?pwd=abc');
  });

  const jakartaWeekly = ['UID:w', 'DTSTART;TZID=Asia/Jakarta:20250106T090000', 'RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4'];
  it.each([
    ['without EXDATE', [], [6, 8, 13, 15]],
    ['with EXDATE on the 8th (still counted)', ['EXDATE;TZID=Asia/Jakarta:20250108T090000'], [6, 13, 15]],
  ])('weekly MO,WE COUNT=4 in Asia/Jakarta %s', (_, extra, days) => {
    expect(starts(feed([...jakartaWeekly, ...extra]))).toEqual(days.map((d) => Date.UTC(2025, 0, d, 2)));
  });

  it.each([
    ['monthly on the last Friday', 'FREQ=MONTHLY;BYDAY=-1FR', '20250131', ['2025-01-31', '2025-02-28', '2025-03-28', '2025-04-25']],
    ['monthly on the 31st skips short months', 'FREQ=MONTHLY;BYMONTHDAY=31', '20250131', ['2025-01-31', '2025-03-31', '2025-05-31', '2025-07-31']],
    ['yearly on the last day of March', 'FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=-1', '20250301', ['2025-03-31', '2026-03-31', '2027-03-31', '2028-03-31']],
    ['weekly whose start is not one of its days begins on the next one', 'FREQ=WEEKLY;BYDAY=MO,WE', '20250107', ['2025-01-08', '2025-01-13', '2025-01-15', '2025-01-20']],
    ['yearly on 29 February only in leap years', 'FREQ=YEARLY', '20240229', ['2024-02-29', '2028-02-29', '2032-02-29', '2036-02-29']],
  ])('%s', (_, rule, start, dates) => {
    const text = feed(['UID:r', `DTSTART:${start}T120000Z`, `RRULE:${rule}`]);
    const got = starts(text).slice(0, 4).map((t) => new Date(t).toISOString().slice(0, 10));
    expect(got).toEqual(dates);
  });

  it.each([
    ['without DTEND', [], 1],
    ['with DTEND on the 13th', ['DTEND;VALUE=DATE:20250113'], 3],
  ])('an all-day 10 January %s', (_, extra, days) => {
    const [o] = parseICal(feed(['UID:a', 'DTSTART;VALUE=DATE:20250110', ...extra]), ...everything);
    expect(o).toMatchObject({ start: local(2025, 1, 10), allDay: true });
    expect(o!.end).toBe(local(2025, 1, 10 + days));
  });

  const master = ['UID:s', 'SUMMARY:Series', 'DTSTART:20250106T090000Z', 'DURATION:PT1H', 'RRULE:FREQ=DAILY;COUNT=3'];
  it.each([
    ['moves an instant to its own DTSTART', [], ['Series', 'Moved', 'Series']],
    ['with STATUS:CANCELLED drops the instant', ['STATUS:CANCELLED'], ['Series', 'Series']],
  ])('an override %s', (_, extra, titles) => {
    const override = ['UID:s', 'SUMMARY:Moved', 'RECURRENCE-ID:20250107T090000Z', 'DTSTART:20250107T150000Z', ...extra];
    const out = parseICal(feed(master, override), ...everything);
    expect(out.map((o) => o.title)).toEqual(titles);
    expect(out.some((o) => o.start === Date.UTC(2025, 0, 7, 9))).toBe(false);
  });

  it('prefers X-GOOGLE-CONFERENCE over the description, and a room name is no link', () => {
    const out = parseICal(
      feed(
        [
          'UID:g',
          'DTSTART:20250110T090000Z',
          'X-GOOGLE-CONFERENCE:https://meet.google.com/abc-defg-hij',
          'DESCRIPTION:Or dial in: https://zoom.us/j/1',
        ],
        ['UID:r', 'DTSTART:20250110T100000Z', 'LOCATION:Ruang Rapat 3\\, Lantai 2'],
      ),
      ...everything,
    );
    expect(out.map((o) => [o.link, o.location])).toEqual([
      ['https://meet.google.com/abc-defg-hij', undefined],
      [undefined, 'Ruang Rapat 3, Lantai 2'],
    ]);
  });

  it('reads alarm lines as the event’s own, so an alarm’s description can carry the link', () => {
    const text = feed([
      'UID:al',
      'DTSTART:20250110T090000Z',
      'BEGIN:VALARM',
      'ACTION:DISPLAY',
      'DESCRIPTION:https://teams.microsoft.com/l/meetup-join/19abc',
      'TRIGGER:-PT15M',
      'END:VALARM',
    ]);
    expect(parseICal(text, ...everything)[0]?.link).toBe('https://teams.microsoft.com/l/meetup-join/19abc');
  });

  it('gives an hourly rule its first occurrence only', () => {
    expect(starts(feed(['UID:h', 'DTSTART:20250110T090000Z', 'RRULE:FREQ=HOURLY;COUNT=5']))).toEqual([
      Date.UTC(2025, 0, 10, 9),
    ]);
  });

  it('discards a block left open by a second BEGIN, and ignores lines outside blocks', () => {
    const text = [
      'BEGIN:VCALENDAR',
      'DTSTART:20250101T000000Z',
      'BEGIN:VEVENT',
      'UID:lost',
      'DTSTART:20250110T090000Z',
      'BEGIN:VEVENT',
      'UID:kept',
      'DTSTART:20250111T090000Z',
      'END:VEVENT',
      'END:VEVENT',
      'END:VCALENDAR',
    ].join('\n');
    expect(parseICal(text, ...everything).map((o) => o.id)).toEqual([`kept@${Date.UTC(2025, 0, 11, 9)}`]);
  });

  it('keeps a negative duration, names a missing SUMMARY, and builds an id without UID', () => {
    const [o] = parseICal(feed(['DTSTART:20250110T090000Z', 'DURATION:-PT1H']), ...everything);
    const t = Date.UTC(2025, 0, 10, 9);
    expect(o).toEqual({ id: `(tanpa judul)-${t}@${t}`, title: '(tanpa judul)', start: t, end: t - hour, allDay: false });
  });

  it('includes both ends of the window and keeps equal starts in file order', () => {
    const t = Date.UTC(2025, 0, 10, 9);
    const text = feed(
      ['UID:ends-at-from', `DTSTART:20250110T080000Z`, 'DTEND:20250110T090000Z'],
      ['UID:ends-before-from', `DTSTART:20250110T080000Z`, 'DTEND:20250110T085959Z'],
      ['UID:b', 'DTSTART:20250110T100000Z'],
      ['UID:a', 'DTSTART:20250110T100000Z'],
      ['UID:starts-at-to', 'DTSTART:20250110T110000Z'],
      ['UID:after-to', 'DTSTART:20250110T110001Z'],
    );
    const ids = parseICal(text, t, t + 2 * hour).map((o) => o.id.split('@')[0]);
    expect(ids).toEqual(['ends-at-from', 'b', 'a', 'starts-at-to']);
  });

});

describe('values that do not exist', () => {
  it('drops a block whose DTSTART does not exist, and only the bad piece of an EXDATE or UNTIL', () => {
    const text = feed(
      ['UID:bad', 'DTSTART:20250230T090000Z'],
      ['UID:ok', 'DTSTART:20250101T090000Z', 'RRULE:FREQ=DAILY;COUNT=4;UNTIL=20251340T000000Z', 'EXDATE:20250230T090000Z,20250102T090000Z'],
    );
    expect(starts(text)).toEqual([1, 3, 4].map((d) => Date.UTC(2025, 0, d, 9)));
  });

});

describe('rules that are malformed or never produce a date', () => {
  it.each([
    ['yearly on 30 February', '20250130', 'FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30'],
    ['monthly every 12 months from February on the 31st', '20250210', 'FREQ=MONTHLY;INTERVAL=12;BYMONTHDAY=31'],
    ['the fifth Monday of four-Monday months', '20250203', 'FREQ=MONTHLY;INTERVAL=12;BYDAY=5MO'],
  ])('%s ends with nothing', (_, start, rule) => {
    expect(starts(feed(['UID:n', `DTSTART:${start}T090000Z`, `RRULE:${rule}`]), Date.UTC(2025, 0, 1), Date.UTC(2025, 3, 1))).toEqual([]);
  });

  it('reads a non-numeric INTERVAL as 1 and a non-numeric COUNT as absent, and drops values outside a part’s range', () => {
    expect(parseRRule('FREQ=DAILY;INTERVAL=abc;COUNT=x;BYMONTH=0,13,2;BYMONTHDAY=0,-32,32,-31;BYHOUR=24,9;WKST=XX')).toMatchObject({
      freq: 'DAILY',
      interval: 1,
      bymonth: [2],
      bymonthday: [-31],
      byhour: [9],
      wkst: 1,
    });
    expect(parseRRule('FREQ=DAILY;COUNT=x')?.count).toBeUndefined();
    const text = feed(['UID:i', 'DTSTART:20250101T090000Z', 'RRULE:FREQ=DAILY;INTERVAL=abc;COUNT=3']);
    expect(starts(text)).toEqual([1, 2, 3].map((d) => Date.UTC(2025, 0, d, 9)));
  });

  it('ends a huge interval instead of walking into dates that are not numbers', () => {
    const text = feed(['UID:i', 'DTSTART:20250101T090000Z', 'RRULE:FREQ=YEARLY;INTERVAL=99999999999999999999']);
    expect(starts(text)).toEqual([Date.UTC(2025, 0, 1, 9)]);
  });

  it('reads a date-only UNTIL as that calendar day in the series’ zone, whatever the machine’s', () => {
    // 20:00 in New York on 10 March is already 11 March in UTC and everywhere east of it.
    const text = feed(['UID:u', 'DTSTART;TZID=America/New_York:20250307T200000', 'RRULE:FREQ=DAILY;UNTIL=20250310']);
    expect(starts(text)).toEqual([Date.UTC(2025, 2, 8, 1), Date.UTC(2025, 2, 9, 1), Date.UTC(2025, 2, 10, 0), Date.UTC(2025, 2, 11, 0)]);
  });
});

describe('all-day occurrences across clock changes', () => {
  // Every day of 2025 is its own local day here, whether it has 23, 24 or 25 hours.
  const days2025 = Array.from({ length: 365 }, (_, i) => [2025, 1, 1 + i] as const);

  it('a daily all-day series covers each day once and only that day', () => {
    const text = feed(['UID:daily', 'DTSTART;VALUE=DATE:20250101', 'RRULE:FREQ=DAILY']);
    const out = parseICal(text, local(2025, 1, 1), local(2025, 12, 31, 12));
    expect(out.map((o) => [o.start, o.end])).toEqual(days2025.map(([y, mo, d]) => [local(y, mo, d), local(y, mo, d + 1)]));
    for (const [y, mo, d] of days2025) expect(dayEvents(out.map((o) => ({ ...o, source: 'x' })), local(y, mo, d))).toHaveLength(1);
  });

  it.each([
    ['a weekly Sunday from 16 March (no DTEND)', ['DTSTART;VALUE=DATE:20250316', 'RRULE:FREQ=WEEKLY;COUNT=34'], 1],
    ['a weekly two-day weekend from 1 March (DTEND)', ['DTSTART;VALUE=DATE:20250301', 'DTEND;VALUE=DATE:20250303', 'RRULE:FREQ=WEEKLY;COUNT=40'], 2],
    ['a weekly Sunday from 2 March (DURATION:P1D)', ['DTSTART;VALUE=DATE:20250302', 'DURATION:P1D', 'RRULE:FREQ=WEEKLY;COUNT=40'], 1],
  ])('%s ends at the local midnight after its last day', (_, lines, days) => {
    const out = parseICal(feed(['UID:w', ...lines]), ...everything);
    expect(out.length).toBeGreaterThan(30);
    for (const o of out) {
      const start = new Date(o.start);
      expect(o.start).toBe(local(start.getFullYear(), start.getMonth() + 1, start.getDate()));
      expect(o.end).toBe(local(start.getFullYear(), start.getMonth() + 1, start.getDate() + days));
    }
  });

  it('keeps the exact length of a timed event across the change', () => {
    const text = feed(['UID:t', 'DTSTART;TZID=Europe/Berlin:20250329T120000', 'DURATION:PT24H', 'RRULE:FREQ=DAILY;COUNT=2']);
    expect(parseICal(text, ...everything).map((o) => o.end - o.start)).toEqual([24 * hour, 24 * hour]);
  });
});

describe('huge feeds', () => {
  /** `series` endless daily series at 09:00 UTC from 1 January 2025 (74 of them in the window), then single events. */
  function crowd(series: number, ...singles: string[][]): string {
    const blocks = Array.from({ length: series }, (_, i) => [`UID:s${i}`, 'DTSTART:20250101T090000Z', 'DURATION:PT30M', 'RRULE:FREQ=DAILY']);
    return feed(...blocks, ...singles);
  }
  const from = Date.UTC(2025, 0, 1);
  const to = Date.UTC(2025, 2, 16);

  it('keeps the earliest occurrences, equal starts in file order, and counts the rest', () => {
    const text = crowd(3, ['UID:early', 'DTSTART:20250102T080000Z'], ['UID:late', 'DTSTART:20250301T080000Z']);
    const { occurrences, omitted } = readFeed(text, from, to, 5);
    expect(occurrences.map((o) => o.id.split('@')[0])).toEqual(['s0', 's1', 's2', 'early', 's0']);
    expect(omitted).toBe(3 * 74 + 2 - 5);
  });

  it('stops at 5,000 per feed and counts exactly what it left out', () => {
    // 100 series of 74 days, some with an exclusion or in a zone, so both ways of counting are used.
    const blocks = Array.from({ length: 100 }, (_, i) => [
      `UID:b${i}`,
      i % 3 === 0 ? 'DTSTART;TZID=America/New_York:20250101T090000' : 'DTSTART:20250101T090000Z',
      'RRULE:FREQ=DAILY',
      ...(i % 7 === 0 ? ['EXDATE:20250110T090000Z,20250111T140000Z'] : []),
    ]);
    const text = feed(...blocks);
    const all = readFeed(text, from, to, Infinity).occurrences;
    const capped = readFeed(text, from, to);
    expect(all.length).toBeGreaterThan(7000);
    expect(capped.occurrences).toEqual(all.slice(0, 5000));
    expect(capped.omitted).toBe(all.length - 5000);
    expect(parseICal(text, from, to)).toHaveLength(5000);
  });

  it('answers 25,000 daily series with 5,000 occurrences', () => {
    const { occurrences, omitted } = readFeed(crowd(25_000), from, to);
    expect(occurrences).toHaveLength(5000);
    expect(occurrences.at(-1)!.start).toBe(Date.UTC(2025, 0, 1, 9));
    expect(omitted).toBe(25_000 * 74 - 5000);
  });
});

describe('impossible lengths', () => {
  it.each([
    ['a single event', 'DTSTART:20250110T090000Z', 'P99999999999999999999W', []],
    ['a series from 2010', 'DTSTART:20100110T090000Z', 'P99999999999999999999W', ['RRULE:FREQ=DAILY']],
    ['an all-day series from 2010', 'DTSTART;VALUE=DATE:20100110', 'P99999999D', ['RRULE:FREQ=DAILY']],
  ])('%s whose end no date can hold lasts no time', (_, dtstart, duration, rule) => {
    const text = feed(['UID:x', dtstart, `DURATION:${duration}`, ...rule]);
    const out = parseICal(text, Date.UTC(2025, 0, 10), Date.UTC(2025, 0, 12));
    expect(out.length).toBeGreaterThan(0);
    for (const o of out) expect(o.end).toBe(o.start);
  });
});

describe('Windows zone names in a feed', () => {
  it('reads DTSTART, UNTIL and EXDATE in the named zone', () => {
    const text = feed([
      'UID:win',
      'DTSTART;TZID=W. Europe Standard Time:20250328T090000',
      'DTEND;TZID=W. Europe Standard Time:20250328T100000',
      'RRULE:FREQ=DAILY;UNTIL=20250401T090000',
      'EXDATE;TZID="W. Europe Standard Time":20250330T090000',
    ]);
    // Berlin changes to summer time on 30 March.
    expect(parseICal(text, ...everything).map((o) => [new Date(o.start).toISOString(), o.end - o.start])).toEqual([
      ['2025-03-28T08:00:00.000Z', hour],
      ['2025-03-29T08:00:00.000Z', hour],
      ['2025-03-31T07:00:00.000Z', hour],
      ['2025-04-01T07:00:00.000Z', hour],
    ]);
  });
});



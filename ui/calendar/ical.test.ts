import { describe, expect, it } from 'vitest';
import { feed, local } from './fixtures/feed';
import { ruleExamples } from './fixtures/rfc5545-rules';
import { meetingDomains, meetingLinkPattern } from './eventContent';
import { parseICal, readFeed } from './ical';
import { parseProperties, unescapeText } from './icalLines';
import { parseDuration, parseICalDate, parseRRule } from './icalValues';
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

  it('reads a quoted ALTREP parameter holding a colon (3.2.1)', () => {
    const [prop] = parseProperties([
      'DESCRIPTION;ALTREP="cid:part1.0001@example.org":The Fall\'98 Wild Wizards Conference - - Las Vegas\\, NV\\, USA',
    ]).get('DESCRIPTION')!;
    expect(prop!.params.get('ALTREP')).toBe('cid:part1.0001@example.org');
    expect(unescapeText(prop!.value)).toBe("The Fall'98 Wild Wizards Conference - - Las Vegas, NV, USA");
  });

  it('reads a TZID value as wall time in that zone (3.2.19)', () => {
    const t = parseICalDate(parseProperties(['DTSTART;TZID=America/New_York:19980119T020000']).get('DTSTART')![0]);
    expect(t).toMatchObject({ utc: Date.UTC(1998, 0, 19, 7), tz: 'America/New_York', floating: true, allDay: false });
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

  it('turns an escaped backslash before n into a backslash and an n', () => {
    expect(unescapeText('C:\\\\new\\nline\\, here\\; \\x')).toBe('C:\\new\nline, here; \\x');
    expect(unescapeText('A\\NB')).toBe('A\nB');
  });
});

describe('values', () => {
  it.each([
    ['PT1H30M', 0, 90 * 60_000],
    ['-P1D', -1, 0],
    ['+PT15M', 0, 15 * 60_000],
    ['P15DT5H0M20S', 15, (5 * 3_600 + 20) * 1000],
    ['P7W', 49, 0],
    ['-P1DT2H', -1, -2 * hour],
    ['pt1h', 0, 0],
    ['PT1H junk', 0, 0],
    ['1H', 0, 0],
  ])('parseDuration %j: days are calendar days, the rest exact', (text, days, ms) => expect(parseDuration(text)).toEqual({ days, ms }));

  it.each([
    ['20250230', 'no 30 February'],
    ['20251301', 'no month 13'],
    ['20250110T250000', 'no hour 25'],
    ['20250110T096000Z', 'no minute 60'],
    ['2025-01-10', 'not the basic form'],
    ['20250110T0900', undefined],
  ])('parseICalDate %j', (value, why) => {
    const t = parseICalDate({ params: new Map(), value });
    if (why) expect(t, why).toBeUndefined();
    else expect(t).toMatchObject({ utc: local(2025, 1, 10, 9), floating: true, allDay: false });
  });

  it('drops a block whose DTSTART does not exist, and only the bad piece of an EXDATE or UNTIL', () => {
    const text = feed(
      ['UID:bad', 'DTSTART:20250230T090000Z'],
      ['UID:ok', 'DTSTART:20250101T090000Z', 'RRULE:FREQ=DAILY;COUNT=4;UNTIL=20251340T000000Z', 'EXDATE:20250230T090000Z,20250102T090000Z'],
    );
    expect(starts(text)).toEqual([1, 3, 4].map((d) => Date.UTC(2025, 0, d, 9)));
  });

  it('skips lines without a colon and empty parameter names; upper-cases names; strips quotes', () => {
    const props = parseProperties(['no colon here', 'summary;x-a="q";=bad;LANG=id:Rapat:jam 9', 'X-;']);
    expect([...props.keys()]).toEqual(['SUMMARY']);
    const [p] = props.get('SUMMARY')!;
    expect([...p!.params]).toEqual([
      ['X-A', 'q'],
      ['LANG', 'id'],
    ]);
    expect(p!.value).toBe('Rapat:jam 9');
  });

  it.each(meetingDomains.map((d, i) => [d, [
    'https://us02web.zoom.us/j/8123?pwd=x',
    'https://company.zoomgov.com/j/161',
    'https://meet.google.com/abc-defg-hij',
    'https://teams.microsoft.com/l/meetup-join/19%3ameeting',
    'https://teams.live.com/meet/9312',
    'https://acme.my.webex.com/meet/pr123',
    'https://whereby.com/standup',
    'https://global.gotomeeting.com/join/123456789',
    'https://discord.gg/AbCd12',
  ][i]!]))('meetingLinkPattern finds %s', (_, url) => {
    expect(`Agenda (${url}) "next"`.match(meetingLinkPattern)?.[0]).toBe(url);
    expect(url.toUpperCase().match(meetingLinkPattern)?.[0]).toBe(url.toUpperCase());
  });

  it.each(['https://zoom.us', 'https://notzoom.us/j/1', 'https://zoom.us.example.test/j/1', 'ftp://zoom.us/j/1'])(
    'meetingLinkPattern leaves %s alone',
    (text) => expect(meetingLinkPattern.test(text)).toBe(false),
  );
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

import { describe, expect, it } from 'vitest';
import { feed } from './fixtures/feed';
import { parseICal } from './ical';

const everything = [Date.UTC(1990, 0, 1), Date.UTC(2040, 0, 1)] as const;
const starts = (text: string) => parseICal(text, ...everything).map((o) => o.start);

describe('zones defined by the feed', () => {
  const vtimezone = (id: string, ...parts: string[][]) => [`BEGIN:VTIMEZONE`, `TZID:${id}`, ...parts.flat(), 'END:VTIMEZONE'];
  const withZones = (zones: string[][], ...events: string[][]) => feed(...events).replace('BEGIN:VEVENT', [...zones.flat(), 'BEGIN:VEVENT'].join('\r\n'));
  const part = (kind: string, start: string, from: string, to: string, ...extra: string[]) => [`BEGIN:${kind}`, `DTSTART:${start}`, `TZOFFSETFROM:${from}`, `TZOFFSETTO:${to}`, ...extra, `END:${kind}`];

  it('reads a zone the platform does not know from its VTIMEZONE: fixed, with yearly rules, and with RDATEs', () => {
    const nepal = vtimezone('Customized Time Zone', part('STANDARD', '16010101T000000', '+0545', '+0545'));
    // The European rules under a name of the producer's own.
    const office = vtimezone(
      'Office Time',
      part('DAYLIGHT', '19810329T020000', '+0100', '+0200', 'RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU'),
      part('STANDARD', '19961027T030000', '+0200', '+0100', 'RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU'),
    );
    const listed = vtimezone('Listed Time', part('STANDARD', '20250101T000000', '+0300', '+0300'), part('DAYLIGHT', '20250601T000000', '+0300', '+0400', 'RDATE:20260601T000000'), part('STANDARD', '20250901T000000', '+0400', '+0300'));
    const text = withZones(
      [nepal, office, listed],
      ['UID:k', 'DTSTART;TZID=Customized Time Zone:20250310T090000'],
      ['UID:o', 'DTSTART;TZID="Office Time":20250328T090000', 'RRULE:FREQ=DAILY;COUNT=4'],
      ['UID:l', 'DTSTART;TZID=Listed Time:20250515T120000', 'RRULE:FREQ=MONTHLY;COUNT=14'],
    );
    const byUid = (uid: string) => parseICal(text, ...everything).filter((o) => o.id.startsWith(`${uid}@`)).map((o) => o.start);
    expect(byUid('k')).toEqual([Date.UTC(2025, 2, 10, 3, 15)]);
    expect(byUid('o')).toEqual([Date.UTC(2025, 2, 28, 8), Date.UTC(2025, 2, 29, 8), Date.UTC(2025, 2, 30, 7), Date.UTC(2025, 2, 31, 7)]);
    // +03 but from June to August, in 2025 by the rule's own DTSTART, in 2026 by its RDATE, after which no STANDARD follows, so it stays +04.
    const hours = byUid('l').map((t) => new Date(t).getUTCHours());
    expect(hours).toEqual([9, 8, 8, 8, 9, 9, 9, 9, 9, 9, 9, 9, 9, 8]);
  });

  it('prefers the platform’s zone to a VTIMEZONE of the same name', () => {
    const wrong = vtimezone('Asia/Jakarta', part('STANDARD', '19700101T000000', '+0100', '+0100'));
    const text = withZones([wrong], ['UID:j', 'DTSTART;TZID=Asia/Jakarta:20250310T090000']);
    expect(starts(text)).toEqual([Date.UTC(2025, 2, 10, 2)]);
  });
});

describe('a feed zone whose rules never produce an onset', () => {
  it('still answers for events over a century, in the offset it starts in', () => {
    // Counted daily rules for 30 February, walked from 1601 for every year asked about: without a
    // bound on the zone's work this feed takes minutes.
    const never = 'RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT=1000000';
    const zone = ['BEGIN:VTIMEZONE', 'TZID:Never', 'BEGIN:STANDARD', 'DTSTART:16010101T000000', 'TZOFFSETFROM:+0100', 'TZOFFSETTO:+0100', never, 'END:STANDARD', 'BEGIN:DAYLIGHT', 'DTSTART:16010101T000000', 'TZOFFSETFROM:+0100', 'TZOFFSETTO:+0200', never, 'END:DAYLIGHT', 'END:VTIMEZONE'];
    const years = Array.from({ length: 150 }, (_, i) => 1900 + i);
    const text = feed(...years.map((y) => [`UID:e${y}`, `DTSTART;TZID=Never:${y}0610T090000`])).replace('BEGIN:VEVENT', [...zone, 'BEGIN:VEVENT'].join('\r\n'));
    expect(parseICal(text, Date.UTC(1800, 0, 1), Date.UTC(2100, 0, 1)).map((o) => o.start)).toEqual(years.map((y) => Date.UTC(y, 5, 10, 8)));
  });
});

// Our reader against ical.js on feeds shaped like real exports (Google- and
// Outlook-like: CR LF, folded lines, VTIMEZONE blocks, quoted TZIDs, EXDATE
// lists and repeated lines, moved and cancelled overrides, all-day events,
// UNTIL in both forms, COUNT, series across the spring and autumn changes,
// all-day series on the change days, series begun in 1999, 2006 and 2010, and
// zones named by their Windows names, which ical.js is given as the zones
// they stand for, holiday feeds with BYDAY ordinals, rules with BYSETPOS,
// BYMONTH limits, BYHOUR, BYYEARDAY and WKST, RDATE beside RRULE and EXDATE,
// THISANDFUTURE overrides, date-only EXDATE, a COUNT begun in 2010 and a zone
// known only by its VTIMEZONE). The sets must match but for the differences
// listed below, each checked as such.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import windowsIana from 'windows-iana';
import { describe, expect, it } from 'vitest';
import { parseICal } from './ical';
import { referenceInstances, type Instance } from './reference';

const corpus = join(__dirname, 'fixtures', 'corpus');
const from = Date.UTC(2025, 2, 1);
const to = Date.UTC(2025, 11, 1);

function ours(text: string): Instance[] {
  return parseICal(text, from, to).map((o) => ({
    uid: o.id.slice(0, o.id.lastIndexOf('@')),
    start: o.start,
    end: o.end,
    allDay: o.allDay,
  }));
}

const key = (i: Instance) => `${i.uid} ${new Date(i.start).toISOString()} ${new Date(i.end).toISOString()} ${i.allDay}`;
const keys = (list: Instance[], uid?: string) => list.filter((i) => uid === undefined || i.uid === uid).map(key).sort();

/** Our keys of a timed event's occurrences, given as UTC minutes (YYYY-MM-DDTHH:MM) of start and end. */
const timed = (uid: string, ...spans: [string, string][]) => spans.map(([s, e]) => `${uid} ${s}:00.000Z ${e}:00.000Z false`);

/** Where ical.js is known to be wrong, with the reason and our answer for the event. */
const differences = [
  {
    uid: 'spring-gap@example.test',
    reason: 'a wall time inside the spring gap takes the offset from before the change (02:30 is read as 03:30), as RFC 5545 says; ical.js reads it as 01:30',
    ours: timed('spring-gap@example.test', ['2025-03-30T01:30', '2025-03-30T02:00']),
  },
  {
    uid: 'west-gap@example.test',
    reason: 'the same west of UTC: 02:30 on the New York spring day is 03:30, not 01:30',
    ours: timed('west-gap@example.test', ['2025-03-07T07:30', '2025-03-07T08:00'], ['2025-03-08T07:30', '2025-03-08T08:00'], ['2025-03-09T07:30', '2025-03-09T08:00'], ['2025-03-10T06:30', '2025-03-10T07:00']),
  },
  {
    uid: 'first-hour@example.test',
    reason:
      'a wall time that comes twice is its first instant, as RFC 5545 says, so the RECURRENCE-ID written in UTC for the first 02:30 ' +
      'replaces it; ical.js takes the later instant, matches nothing and shows the night twice',
    ours: timed('first-hour@example.test', ['2025-10-24T00:30', '2025-10-24T00:50'], ['2025-10-25T00:30', '2025-10-25T00:50'], ['2025-10-26T05:00', '2025-10-26T05:20'], ['2025-10-27T01:30', '2025-10-27T01:50']),
  },
  {
    uid: 'night-shift@example.test',
    reason: 'a length given by DTEND is the same exact duration for every instance, as RFC 5545 says, also across the autumn change',
    ours: timed('night-shift@example.test', ['2025-10-24T20:00', '2025-10-25T00:00'], ['2025-10-25T20:00', '2025-10-26T00:00'], ['2025-10-26T21:00', '2025-10-27T01:00'], ['2025-10-27T21:00', '2025-10-28T01:00']),
  },
  {
    uid: 'february-30@example.test',
    reason: 'a day that does not exist is dropped rather than rolled into March',
    ours: [],
  },
  {
    uid: 'leap-day@example.test',
    reason: 'a yearly rule from 29 February falls in leap years only, as RFC 5545 says of days a month lacks; ical.js moves it to 1 March',
    ours: [],
  },
  {
    uid: 'week-twenty@example.test',
    reason: 'BYWEEKNO=20 with BYDAY=MO is the Monday of week 20 only; ical.js gives every Monday from there on',
    ours: timed('week-twenty@example.test', ['2025-05-12T12:00', '2025-05-12T13:00']),
  },
  {
    uid: 'extra-dates-only@example.test',
    reason: 'DTSTART is the first occurrence of a set made of DTSTART and RDATE; ical.js leaves it out when there is no RRULE',
    ours: timed('extra-dates-only@example.test', ['2025-05-02T09:00', '2025-05-02T17:00'], ['2025-05-30T09:00', '2025-05-30T17:00'], ['2025-10-03T09:00', '2025-10-03T17:00']),
  },
  {
    uid: 'periods@example.test',
    reason: 'an RDATE period lasts from its start to its own end or for its own duration; ical.js gives it the event’s length (and leaves out DTSTART)',
    ours: timed('periods@example.test', ['2025-05-05T08:00', '2025-05-05T09:00'], ['2025-05-06T08:00', '2025-05-06T12:00'], ['2025-05-07T08:00', '2025-05-07T10:00']),
  },
  {
    uid: 'until-date@example.test',
    reason: 'a date-only UNTIL is that calendar day in the series’ zone, so a New York evening on the 10th (already the 11th in UTC) is the last; ical.js drops it',
    ours: timed('until-date@example.test', ['2025-07-08T00:00', '2025-07-08T00:30'], ['2025-07-09T00:00', '2025-07-09T00:30'], ['2025-07-10T00:00', '2025-07-10T00:30'], ['2025-07-11T00:00', '2025-07-11T00:30']),
  },
  {
    uid: 'unsynchronised@example.test',
    reason:
      'RFC 5545 leaves the set of a DTSTART its rule does not produce undefined; ours holds the rule’s dates only (the third ' +
      'Tuesday-to-Thursday of March is the 6th), ical.js adds DTSTART and counts it',
    ours: timed('unsynchronised@example.test', ['2025-03-06T15:00', '2025-03-06T15:45'], ['2025-04-03T14:00', '2025-04-03T14:45'], ['2025-05-07T14:00', '2025-05-07T14:45']),
  },
];

/** The zone CLDR gives each Windows name for the world, as ical.js knows zones only by the feed's blocks. */
const worldZones = new Map<string, string>(windowsIana.WINDOWS_TO_IANA_MAP.filter((row) => row.territory === '001').map((row) => [row.windowsName, row.iana[0]!]));

function withWorldZones(text: string): string {
  return text.replace(/(TZID[=:]"?)([^":;\r\n]+)/g, (all, lead: string, name: string) => {
    const zone = worldZones.get(name);
    return zone === undefined ? all : lead + zone;
  });
}

// Each row reads its feed twice: by ours, whose work is bounded to about a second for any feed, and
// by ical.js, which has no bound and spends up to 1.5 s on change-days.ics on a quiet machine. Ten
// times the two leaves room for a machine busy with other work.
const rowBudgetMs = 25_000;

const files = ['berlin-team.ics', 'new-york-office.ics', 'known-differences.ics', 'change-days.ics', 'windows-zones.ics', 'holidays.ics', 'rules-and-dates.ics'];

describe('the reader agrees with ical.js on real-world-shaped feeds', () => {
  it.each(files)('%s', (file) => {
    const text = readFileSync(join(corpus, file), 'utf8');
    const mine = ours(text);
    const theirs = referenceInstances(withWorldZones(text), from, to);
    const listed = new Set(differences.map((d) => d.uid));
    const agreed = (list: Instance[]) => list.filter((i) => !listed.has(i.uid));
    expect(keys(agreed(mine))).toEqual(keys(agreed(theirs)));
    for (const d of differences) {
      if (!text.includes(`UID:${d.uid}`)) continue;
      expect(keys(mine, d.uid), d.reason).toEqual(d.ours);
      expect(keys(theirs, d.uid), `ical.js still differs: ${d.reason}`).not.toEqual(d.ours);
    }
  }, rowBudgetMs);

  it('reads a feed that begins with a byte-order mark as one without, where ical.js cannot parse it at all', () => {
    const text = readFileSync(join(corpus, 'berlin-team.ics'), 'utf8');
    expect(keys(ours(`\uFEFF${text}`))).toEqual(keys(ours(text)));
    expect(() => referenceInstances(`\uFEFF${text}`, from, to), 'ical.js still fails on it').toThrow();
  });

  it('covers the shapes it claims to', () => {
    const all = files.filter((f) => f !== 'known-differences.ics').map((f) => readFileSync(join(corpus, f), 'utf8')).join('\n');
    for (const shape of ['\r\n ', 'BEGIN:VTIMEZONE', 'BYSETPOS=', 'BYDAY=-1MO', 'BYDAY=4TH', 'BYYEARDAY=', 'BYHOUR=', 'WKST=SU', 'RDATE;TZID=', 'RDATE:', 'RDATE;VALUE=DATE', 'RANGE=THISANDFUTURE', 'EXDATE;VALUE=DATE', 'COUNT=5700', 'TZID=Customized Time Zone', 'DURATION:P1D', 'TZID="', 'EXDATE;TZID=', 'EXDATE:', 'RECURRENCE-ID', 'STATUS:CANCELLED', 'VALUE=DATE', 'UNTIL=2025', 'COUNT=', 'DTSTART;VALUE=DATE:20250302', 'DTSTART;TZID=Europe/Berlin:2010', 'DTSTART;TZID=America/New_York:2006', 'TZID=W. Europe Standard Time', 'TZID="Eastern Standard Time"']) {
      expect(all, shape).toContain(shape);
    }
    const instances = ours(all);
    expect(instances.length).toBeGreaterThan(300);
    expect(instances.filter((i) => i.allDay).length).toBeGreaterThan(5);
  });
});

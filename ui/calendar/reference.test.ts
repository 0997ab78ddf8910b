// Our reader against ical.js on feeds shaped like real exports (Google- and
// Outlook-like: CR LF, folded lines, VTIMEZONE blocks, quoted TZIDs, EXDATE
// lists and repeated lines, moved and cancelled overrides, all-day events,
// UNTIL in both forms, COUNT, series across the spring and autumn changes,
// all-day series on the change days, series begun in 1999, 2006 and 2010, and
// zones named by their Windows names, which ical.js is given as the zones
// they stand for). The sets must match but for the few differences listed
// below, each checked as such.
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

/** Where the two readers differ on purpose, with our answer for the event. */
const differences = [
  {
    uid: 'spring-gap@example.test',
    reason:
      'a wall time inside the spring gap takes the offset from before the change (02:30 is read as 03:30), ' +
      'as RFC 5545 says; ical.js reads it as 01:30',
    ours: ['spring-gap@example.test 2025-03-30T01:30:00.000Z 2025-03-30T02:00:00.000Z false'],
  },
  {
    uid: 'night-shift@example.test',
    reason: 'a length given by DTEND is the same exact duration for every instance, as RFC 5545 says, also across the autumn change',
    ours: [
      ['2025-10-24T20:00', '2025-10-25T00:00'],
      ['2025-10-25T20:00', '2025-10-26T00:00'],
      ['2025-10-26T21:00', '2025-10-27T01:00'],
      ['2025-10-27T21:00', '2025-10-28T01:00'],
    ].map(([s, e]) => `night-shift@example.test ${s}:00.000Z ${e}:00.000Z false`),
  },
  {
    uid: 'february-30@example.test',
    reason: 'a day that does not exist is dropped rather than rolled into March',
    ours: [],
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

const files = ['berlin-team.ics', 'new-york-office.ics', 'known-differences.ics', 'change-days.ics', 'windows-zones.ics'];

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
  });

  it('covers the shapes it claims to', () => {
    const all = files.filter((f) => f !== 'known-differences.ics').map((f) => readFileSync(join(corpus, f), 'utf8')).join('\n');
    for (const shape of ['\r\n ', 'BEGIN:VTIMEZONE', 'TZID="', 'EXDATE;TZID=', 'EXDATE:', 'RECURRENCE-ID', 'STATUS:CANCELLED', 'VALUE=DATE', 'UNTIL=2025', 'COUNT=', 'DTSTART;VALUE=DATE:20250302', 'DTSTART;TZID=Europe/Berlin:2010', 'DTSTART;TZID=America/New_York:2006', 'TZID=W. Europe Standard Time', 'TZID="Eastern Standard Time"']) {
      expect(all, shape).toContain(shape);
    }
    const instances = ours(all);
    expect(instances.length).toBeGreaterThan(60);
    expect(instances.filter((i) => i.allDay).length).toBeGreaterThan(5);
  });
});

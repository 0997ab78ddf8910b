import { describe, expect, it } from 'vitest';
import { local } from './fixtures/feed';
import { parseProperties } from './icalLines';
import { parseDuration, parseICalDate } from './icalValues';

const hour = 3_600_000;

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

  it('reads a TZID value as wall time in that zone (3.2.19)', () => {
    const t = parseICalDate(parseProperties(['DTSTART;TZID=America/New_York:19980119T020000']).get('DTSTART')![0]);
    expect(t).toMatchObject({ utc: Date.UTC(1998, 0, 19, 7), tz: 'America/New_York', floating: true, allDay: false });
  });
});

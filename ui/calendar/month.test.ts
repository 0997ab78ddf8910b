import { describe, expect, it } from 'vitest';
import { monthCells, shiftMonth, weekdayHeaders } from './month';

const ymd = (t: number) => {
  const d = new Date(t);
  return [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes()];
};

describe('monthCells', () => {
  it.each([
    ['September 2025 starts on a Monday, so on its first', 2025, 8, [2025, 9, 1]],
    ['March 2025 (clock change in Berlin on the 30th) starts on Monday 24 February', 2025, 2, [2025, 2, 24]],
    ['February 2021 fits four weeks but still gets six', 2021, 1, [2021, 2, 1]],
    ['October 2025 (clock change on the 26th)', 2025, 9, [2025, 9, 29]],
  ])('%s', (_, year, month0, first) => {
    const cells = monthCells(year, month0);
    expect(cells).toHaveLength(42);
    expect(ymd(cells[0]!)).toEqual([...first, 0, 0]);
    // Consecutive local midnights, Monday first, whatever the length of each day.
    expect(cells.map(ymd)).toEqual(
      cells.map((_, i) => ymd(new Date(first[0]!, first[1]! - 1, first[2]! + i).getTime())),
    );
    expect(cells.map((t) => new Date(t).getDay())).toEqual(cells.map((_, i) => (i + 1) % 7));
  });
});

it('names the weekdays from Monday in the page locale', () => {
  expect(weekdayHeaders('en-US')).toEqual(['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']);
  expect(weekdayHeaders('id-ID')[0]).toBe('Sen');
});

it('moves across year ends', () => {
  expect(shiftMonth(2025, 11, 1)).toEqual({ year: 2026, month0: 0 });
  expect(shiftMonth(2025, 0, -1)).toEqual({ year: 2024, month0: 11 });
});

// The month grid's arithmetic: six weeks of local days, Monday first.

/** Local midnight of a day, found from its noon so a clock change that day cannot shift it. */
function localDay(y: number, month0: number, day: number): number {
  const noon = new Date(y, month0, day, 12);
  noon.setHours(0, 0, 0, 0);
  return noon.getTime();
}

/** The 42 days shown for a month (0-based), from the Monday on or before its first. */
export function monthCells(year: number, month0: number): number[] {
  const lead = (new Date(year, month0, 1, 12).getDay() + 6) % 7;
  return Array.from({ length: 42 }, (_, i) => localDay(year, month0, 1 - lead + i));
}

const headerFormats = new Map<string, Intl.DateTimeFormat>();

/** Short weekday names, Monday to Sunday, in the given locale. */
export function weekdayHeaders(locale: string): string[] {
  let f = headerFormats.get(locale);
  if (!f) {
    f = new Intl.DateTimeFormat(locale, { weekday: 'short', timeZone: 'UTC' });
    headerFormats.set(locale, f);
  }
  // 5 January 1970 was a Monday.
  return Array.from({ length: 7 }, (_, i) => f.format(Date.UTC(1970, 0, 5 + i)));
}

/** One month forward or back from (year, month0). */
export function shiftMonth(year: number, month0: number, by: number): { year: number; month0: number } {
  const d = new Date(year, month0 + by, 1, 12);
  return { year: d.getFullYear(), month0: d.getMonth() };
}

// Day texts of the sports lists, in the page's locale and the local time zone.
import { fmtClock } from '../i18n/format';
import { localeTag } from '../i18n/language';
import { isInstant } from '../i18n/time';

/** "Sat, 1 Mar" (with " · 20:00" when asked); "" for an unreadable instant. */
export function fmtSportsDay(ts: number, withTime = false): string {
  if (!isInstant(ts)) return '';
  const day = new Intl.DateTimeFormat(localeTag(), { weekday: 'short', day: 'numeric', month: 'short' }).format(ts);
  return withTime ? `${day} · ${fmtClock(ts)}` : day;
}

/** Consecutive items with the same day text, in list order. */
export function groupByDay<T extends { ts: number }>(items: readonly T[]): { day: string; items: T[] }[] {
  const groups: { day: string; items: T[] }[] = [];
  for (const item of items) {
    const day = fmtSportsDay(item.ts);
    const last = groups[groups.length - 1];
    if (last && last.day === day) last.items.push(item);
    else groups.push({ day, items: [item] });
  }
  return groups;
}

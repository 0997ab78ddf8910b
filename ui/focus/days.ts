// Daily counters (water glasses, finished focus periods) keyed by `todayKey`.
import type { DayCount } from '../state/records';
import { todayKey } from '../i18n/time';

/** Today's count; another day's, or a stored value that is no count, is 0. */
export function countToday(c: unknown, now: number): number {
  if (typeof c !== 'object' || c === null) return 0;
  const { date, count } = c as Partial<DayCount>;
  return date === todayKey(now) && typeof count === 'number' && Number.isFinite(count) ? count : 0;
}

const fieldsOf = (v: unknown): Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Record<string, unknown>) : {};

/** Today's count plus one; a count of another day starts again from 0. Fields another build added stay. */
export function addWaterGlass(water: unknown, now: number): DayCount {
  return { ...fieldsOf(water), date: todayKey(now), count: countToday(water, now) + 1 };
}

/** The same for finished focus periods, stored as `sessions`. */
export function addFocusSession(focusToday: unknown, now: number): { date: string; sessions: number } {
  const f = fieldsOf(focusToday);
  return { ...f, date: todayKey(now), sessions: countToday({ date: f.date, count: f.sessions }, now) + 1 };
}

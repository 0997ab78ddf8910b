// Day keys, identifiers and the ticking clock views use.
import { useEffect, useState } from 'preact/hooks';
import { visibleInterval, whileVisible } from '../kit/pageVisibility';
import { timerSlot } from '../kit/timers';

export const dayMs = 86_400_000;

/** The largest distance from 1970 a `Date` holds, in ms either way. */
export const maxInstant = 8.64e15;

/** An epoch-ms time a `Date` can hold; anything else has no calendar day to show. */
export const isInstant = (v: unknown): v is number =>
  typeof v === 'number' && Number.isFinite(v) && Math.abs(v) <= maxInstant;

/**
 * The UTC calendar date, "YYYY-MM-DD". Daily counters keyed by it start anew
 * at UTC midnight (07:00 in Jakarta), whatever the local zone.
 */
export function todayKey(now: number = Date.now()): string {
  const d = new Date(now);
  const mm = String(d.getUTCMonth() + 1).padStart(2, '0');
  const dd = String(d.getUTCDate()).padStart(2, '0');
  return `${String(d.getUTCFullYear()).padStart(4, '0')}-${mm}-${dd}`;
}

/** Up to 8 base-36 characters; unique only by chance. */
export function randomId(): string {
  return Math.random().toString(36).slice(2, 10);
}

/**
 * The current time, refreshed every `intervalMs` while the view is shown and the
 * page visible; a page shown again reads the time at once.
 */
export function useNow(intervalMs = 1000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => visibleInterval(() => setNow(Date.now()), intervalMs, true), [intervalMs]);
  return now;
}

/**
 * The current time for views that show whole minutes: refreshed as each minute
 * begins rather than every second, and at once when a hidden page shows again.
 */
export function useMinute(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(
    () =>
      whileVisible((resumed) => {
        const timer = timerSlot();
        const arm = () => {
          timer.start(60_000 - (Date.now() % 60_000), () => {
            setNow(Date.now());
            arm();
          });
        };
        if (resumed) setNow(Date.now());
        arm();
        return timer.cancel;
      }),
    [],
  );
  return now;
}

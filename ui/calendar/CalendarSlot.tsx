// The closed island's calendar slot: the next timed event within 12 hours.
import { createContext } from 'preact';
import { useContext, useEffect, useState } from 'preact/hooks';
import { fmtClock, fmtCountdown } from '../i18n/format';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { whileVisible } from '../kit/pageVisibility';
import { after } from '../kit/timers';
import type { CalEvent } from './records';
import { useData } from '../state/stores';
import { findNextEvent, slotWindowMs } from './calendar';

const soonMs = 900_000;
export const slotRefreshMs = 15_000;

export interface NextEventAnswer {
  now: number;
  next: CalEvent | undefined;
}

/**
 * The first instant after `now` at which the answer can change: an event comes
 * within the window (its start is then strictly inside), starts or ends.
 */
export function nextEventChange(events: readonly CalEvent[], now: number, windowMs = slotWindowMs): number {
  let at = Infinity;
  for (const e of events) {
    if (e.allDay) continue;
    for (const t of [e.start - windowMs + 1, e.start, e.end]) if (t > now && t < at) at = t;
  }
  return at;
}

/**
 * The next timed event and the time it was looked for at: read again whenever
 * the stored events change and at the very moment an event enters the window,
 * starts or ends, so a finished one never lingers; while there is one, also
 * every 15 s for its countdown. With none near, nothing runs until one comes.
 */
export function useNextEvent(windowMs = slotWindowMs): NextEventAnswer {
  const events = useData((s) => s.events);
  const [now, setNow] = useState(() => Date.now());
  const next = findNextEvent(events, now, windowMs);
  const change = nextEventChange(events, now, windowMs);
  const wake = next ? Math.min(now + slotRefreshMs, change) : change;
  useEffect(
    () =>
      whileVisible((resumed) => {
        if (resumed) setNow(Date.now());
        if (!Number.isFinite(wake)) return () => {};
        return after(wake - Date.now(), () => setNow(Math.max(Date.now(), wake)));
      }),
    [wake],
  );
  return { now, next };
}

/**
 * The closed island's one answer. The carousel offers the slot from it and the
 * slot draws from it, so the two never disagree about whether there is an event.
 */
export const NextEventContext = createContext<NextEventAnswer | null>(null);

function SlotBody({ now, next }: NextEventAnswer) {
  if (!next) return null;
  const started = next.start <= now;
  const soon = !started && next.start - now < soonMs;
  return (
    <>
      <Icon name="calendar" size={15} class="slot-ic" />
      <b class="mtxt" dir="auto">
        {next.title}
      </b>
      <span class={soon ? 'chip gold' : 'chip'}>
        {started ? localize('berlangsung') : `${fmtClock(next.start)} · ${fmtCountdown(next.start - now)}`}
      </span>
    </>
  );
}

function OwnClock() {
  return <SlotBody {...useNextEvent()} />;
}

export function CalendarSlot() {
  const shared = useContext(NextEventContext);
  return shared ? <SlotBody {...shared} /> : <OwnClock />;
}

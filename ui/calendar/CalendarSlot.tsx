// The closed island's calendar slot: the next timed event within 12 hours.
import { fmtClock, fmtCountdown } from '../i18n/format';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import type { CalEvent } from './records';
import { useData } from '../state/stores';
import { useNow } from '../i18n/time';
import { findNextEvent, slotWindowMs } from './calendar';

const soonMs = 900_000;

/** The next timed event, looked at again every 30 s and whenever the stored events change. */
export function useNextEvent(windowMs = slotWindowMs): CalEvent | undefined {
  const events = useData((s) => s.events);
  const now = useNow(30_000);
  return findNextEvent(events, now, windowMs);
}

export function CalendarSlot() {
  const events = useData((s) => s.events);
  const now = useNow(15_000);
  const next = findNextEvent(events, now);
  if (!next) return null;
  const started = next.start <= now;
  const soon = !started && next.start - now < soonMs;
  return (
    <>
      <Icon name="calendar" size={15} class="slot-ic" />
      <b class="mtxt">{next.title}</b>
      <span class={soon ? 'chip gold' : 'chip'}>
        {started ? localize('berlangsung') : `${fmtClock(next.start)} · ${fmtCountdown(next.start - now)}`}
      </span>
    </>
  );
}

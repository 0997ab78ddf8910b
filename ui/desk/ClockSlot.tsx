// The clock slot: the time and a short date, the date always in Indonesian.
import { fmtClock } from '../i18n/format';
import { useMinute } from '../i18n/time';

let dateFormat: Intl.DateTimeFormat | undefined;

export function clockDate(now: number): string {
  dateFormat ??= new Intl.DateTimeFormat('id-ID', { weekday: 'short', day: 'numeric', month: 'short' });
  return dateFormat.format(now);
}

export function ClockSlot() {
  const now = useMinute();
  return (
    <>
      <span class="num big">{fmtClock(now)}</span>
      <span class="dim">{clockDate(now)}</span>
    </>
  );
}

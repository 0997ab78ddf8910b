// The clock slot: the time and a short date in the page's language.
import { fmtClock, fmtShortDate } from '../i18n/format';
import { useMinute } from '../i18n/time';

export function ClockSlot() {
  const now = useMinute();
  return (
    <>
      <span class="num big">{fmtClock(now)}</span>
      <span class="dim">{fmtShortDate(now)}</span>
    </>
  );
}

// The clock slot: the time and a short date in the page's language.
import { fmtClock } from '../i18n/format';
import { localeTag } from '../i18n/language';
import { useMinute } from '../i18n/time';

const dateFormats = new Map<string, Intl.DateTimeFormat>();

export function clockDate(now: number): string {
  const tag = localeTag();
  let f = dateFormats.get(tag);
  if (!f) dateFormats.set(tag, (f = new Intl.DateTimeFormat(tag, { weekday: 'short', day: 'numeric', month: 'short' })));
  return f.format(now);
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

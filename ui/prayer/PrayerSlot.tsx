// The closed island's prayer slot: the next prayer and the time left.
import { fmtClock, fmtCountdown } from '../i18n/format';
import { useNow } from '../i18n/time';
import { Icon } from '../kit/icons';
import { useSettings } from '../state/stores';
import { nextPrayer, prayerNames } from './prayerTimes';

/** The clock, refreshed at the given period, with the next prayer for the stored city and method. */
export function useNextPrayer(intervalMs: number) {
  const now = useNow(intervalMs);
  const city = useSettings((s) => s.city);
  const prayer = useSettings((s) => s.prayer);
  const next = nextPrayer(now, city.lat, city.lon, prayer.method, prayer.hanafi);
  return { now, city, prayer, next };
}

export const closeToPrayerMs = 900_000;

export function PrayerSlot() {
  const { next } = useNextPrayer(15_000);
  return (
    <>
      <Icon name="moon" size={15} class="slot-ic gold" />
      <span>
        <b>{prayerNames()[next.key]}</b> <span class="num">{fmtClock(next.at)}</span>
      </span>
      <span class={next.msLeft < closeToPrayerMs ? 'chip gold' : 'chip'}>{fmtCountdown(next.msLeft)}</span>
    </>
  );
}


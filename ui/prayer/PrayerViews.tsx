// The next prayer on the home card and in the full view.
import { fmtClock, fmtCountdown } from '../i18n/format';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { platformDefaults } from '../host/platform';
import { Card, Ring } from '../kit/primitives';
import { openView } from '../state/stores';
import {
  hijriDate,
  isRamadan,
  methodById,
  prayerKeys,
  prayerNames,
  prayerProgress,
  prayerTimes,
  type PrayerKey,
} from './prayerTimes';
import { useNextPrayer } from './PrayerSlot';
import './prayer.css';

export function HomePrayerCard() {
  const { now, next } = useNextPrayer(15_000);
  return (
    <Card class="b-prayer" onClick={() => openView('prayer')}>
      <div class="pr-card">
        <Ring progress={prayerProgress(next, now)} size={54} stroke={5} color="var(--gold)">
          <Icon name="moon" size={18} />
        </Ring>
        <div class="pr-t">
          <div class="lbl">{localize('Berikutnya')}</div>
          <div class="pr-name">{prayerNames()[next.key]}</div>
          {/* Where the card is narrow the time left goes under the time, never cut. */}
          <div class="num pr-at">
            <span>{fmtClock(next.at)}</span> <span>· {fmtCountdown(next.msLeft)}</span>
          </div>
        </div>
      </div>
    </Card>
  );
}

/** The note names the place where the user sets the machine's time zone. */
function zoneNote(): string {
  return platformDefaults().name === 'windows'
    ? localize('Dihitung offline di perangkat ini. Pastikan zona waktu Windows sesuai lokasi.')
    : localize('Dihitung offline di perangkat ini. Pastikan zona waktu sistem sesuai lokasi.');
}

function rowIcon(key: PrayerKey): string {
  return key === 'sunrise' ? 'sun' : 'moon';
}

export function PrayerView() {
  const { now, city, prayer, next } = useNextPrayer(1000);
  const today = prayerTimes(now, city.lat, city.lon, prayer.method, prayer.hanafi);
  const ramadan = isRamadan(now);
  const names = prayerNames();
  return (
    <div class="prayer">
      <div class="pr-left">
        <Ring progress={prayerProgress(next, now)} size={150} stroke={8} color="var(--gold)">
          <div class="pr-ring">
            <div class="lbl">{localize('Menuju')}</div>
            <div class="pr-ring-name">{names[next.key]}</div>
            <div class="num big">{fmtCountdown(next.msLeft)}</div>
            <div class="num dim">{fmtClock(next.at)}</div>
          </div>
        </Ring>
        <div class="pr-hijri">{hijriDate(now)}</div>
        <button type="button" class="linklike" onClick={() => openView('settings')}>
          <Icon name="globe" size={12} />
          <span dir="auto">{city.name}</span> · {methodById(prayer.method).name}
        </button>
        {ramadan && <span class="chip gold">{localize('Ramadan · Maghrib = berbuka')}</span>}
      </div>
      <div class="pr-right">
        {prayerKeys.map((key) => {
          const on = key === next.key;
          const past = !on && today[key] <= now;
          return (
            <div key={key} class={on ? 'pr-row on' : past ? 'pr-row past' : 'pr-row'}>
              <Icon name={rowIcon(key)} size={15} />
              <span class="pr-row-name">{key === 'maghrib' && ramadan ? localize('Maghrib · Buka') : names[key]}</span>
              <span class="num">{fmtClock(today[key])}</span>
            </div>
          );
        })}
        <p class="note small">{zoneNote()}</p>
      </div>
    </div>
  );
}

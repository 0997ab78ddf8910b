// Puts a loaded prayer group and city back in range. A hand-edited record
// could otherwise hold a latitude the views cannot print or a reminder time
// the settings tab cannot show.
import type { City, Settings } from '../state/records';
import { prayerMethods } from './prayerTimes';
import type { PrayerSettings } from './records';

const reminderMinutes = [0, 5, 10, 15];
const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

function repairCity(city: City, fallback: City): City | null {
  const ok =
    typeof city?.name === 'string' &&
    finite(city.lat) &&
    finite(city.lon) &&
    Math.abs(city.lat) <= 90 &&
    Math.abs(city.lon) <= 180;
  return ok ? null : fallback;
}

function repairPrayer(p: PrayerSettings, d: PrayerSettings): PrayerSettings | null {
  const fixed: PrayerSettings = {
    method: prayerMethods.some((m) => m.id === p.method) ? p.method : d.method,
    hanafi: typeof p.hanafi === 'boolean' ? p.hanafi : d.hanafi,
    notify: typeof p.notify === 'boolean' ? p.notify : d.notify,
    autoPause: typeof p.autoPause === 'boolean' ? p.autoPause : d.autoPause,
    preMinutes: reminderMinutes.includes(p.preMinutes) ? p.preMinutes : d.preMinutes,
  };
  const same = (Object.keys(fixed) as (keyof PrayerSettings)[]).every((k) => fixed[k] === p[k]);
  return same ? null : { ...p, ...fixed };
}

export function repairPrayerSettings(loaded: Settings, defaults: Settings): Partial<Settings> {
  const out: Partial<Settings> = {};
  const city = repairCity(loaded.city, defaults.city);
  if (city) out.city = city;
  const prayer = repairPrayer(loaded.prayer, defaults.prayer);
  if (prayer) out.prayer = prayer;
  return out;
}

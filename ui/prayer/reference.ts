// The adhan library set up to compute what our methods compute, for the
// differential test and the benchmark only (adhan is a development dependency).
import { CalculationParameters, Coordinates, Madhab, PrayerTimes, Rounding } from 'adhan';
import type { PrayerMethod } from './prayerTimes';

/** Our angles or interval, no rounding and no adjustments; its default high-latitude rule stays. */
export function referenceParameters(method: PrayerMethod, hanafi: boolean): CalculationParameters {
  const params = new CalculationParameters(
    null,
    method.fajr,
    typeof method.isha === 'number' ? method.isha : 0,
    typeof method.isha === 'number' ? 0 : method.isha.minAfterMaghrib,
  );
  params.madhab = hanafi ? Madhab.Hanafi : Madhab.Shafi;
  params.rounding = Rounding.None;
  return params;
}

export function referenceTimes(lat: number, lon: number, date: Date, params: CalculationParameters): PrayerTimes {
  return new PrayerTimes(new Coordinates(lat, lon), date, params);
}

/** Our time with the method's precaution taken off (added back to sunrise), comparable with the reference's. */
export function withoutPrecaution(ours: number, key: string, method: PrayerMethod): number {
  const ih = method.ihtiyat * 60_000;
  return key === 'sunrise' ? ours + ih : ours - ih;
}

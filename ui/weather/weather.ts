// Current weather and place search from Open-Meteo, through the host's
// downloader (the page's own fetch in the preview). Both calls swallow every
// failure: the caller keeps what it had.
import { answerCaps, type Fetcher } from '../kit/pageFetch';
import { serviceText } from '../kit/serviceText';
import { timerSlot } from '../kit/timers';
import type { Lang, Weather } from '../state/records';

export const forecastUrl = 'https://api.open-meteo.com/v1/forecast';
export const geocodingUrl = 'https://geocoding-api.open-meteo.com/v1/search';

export { weatherInfo, type WeatherInfo } from '../kit/weatherInfo';

const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

// What the air near the ground can hold (with room on both sides of the
// records); a value past it is a broken answer, shown as "—" like a missing one.
const physical = {
  temperature: [-100, 100],
  wind: [0, 500],
  percent: [0, 100],
} as const;

const inRange = (v: unknown, [lo, hi]: readonly [number, number]): v is number => isNumber(v) && v >= lo && v <= hi;
const within = (v: unknown, range: readonly [number, number]) => (inRange(v, range) ? v : Number.NaN);

/** Where a place on Earth can be; a stored city is held to the same. */
const earth = { lat: [-90, 90], lon: [-180, 180] } as const;

/** The query in the service's key order; the form encoder writes the commas as %2C. */
export function forecastQuery(lat: number, lon: number): string {
  return new URLSearchParams([
    ['latitude', String(lat)],
    ['longitude', String(lon)],
    ['current', 'temperature_2m,apparent_temperature,weather_code,is_day,wind_speed_10m'],
    ['daily', 'temperature_2m_max,temperature_2m_min,precipitation_probability_max'],
    ['timezone', 'auto'],
    ['forecast_days', '1'],
  ]).toString();
}

/** The current weather, or null on any failure. */
export async function fetchWeather(lat: number, lon: number, get?: Fetcher): Promise<Weather | null> {
  try {
    const res = await serviceText(`${forecastUrl}?${forecastQuery(lat, lon)}`, { maxBytes: answerCaps.forecast }, get);
    if (res.status < 200 || res.status > 299) return null;
    const data = JSON.parse(res.text) as {
      current: Record<string, unknown>;
      daily: Record<string, unknown[] | undefined>;
    };
    const { current, daily } = data;
    const temp = current.temperature_2m;
    const code = current.weather_code;
    const hi = daily.temperature_2m_max?.[0];
    const lo = daily.temperature_2m_min?.[0];
    // The card is built around these two; without them there is nothing to show.
    if (!isNumber(temp) || !isNumber(code)) return null;
    const rain = daily.precipitation_probability_max?.[0];
    const feels = current.apparent_temperature;
    const wind = current.wind_speed_10m;
    // A missing day's high or low reads "—" on the card, and the other two are
    // shown nowhere: none of them is a reason to drop the forecast.
    return {
      temp: within(temp, physical.temperature),
      feels: within(feels, physical.temperature),
      code,
      isDay: current.is_day === 1,
      wind: within(wind, physical.wind),
      hi: within(hi, physical.temperature),
      lo: within(lo, physical.temperature),
      rain: rain === null || rain === undefined ? 0 : within(rain, physical.percent),
    };
  } catch {
    return null;
  }
}

export interface GeoHit {
  name: string;
  admin1?: string;
  country?: string;
  lat: number;
  lon: number;
}

export const minSearchLength = 2;

/** Places asked for, and the most the list ever shows. */
export const maxPlaces = 6;

/** Up to six places matching the text; empty on any failure. */
export async function searchCity(text: string, lang: Lang, get?: Fetcher): Promise<GeoHit[]> {
  if (text.trim().length < minSearchLength) return [];
  try {
    const res = await serviceText(
      `${geocodingUrl}?name=${encodeURIComponent(text)}&count=${maxPlaces}&language=${lang}`,
      { maxBytes: answerCaps.placeSearch },
      get,
    );
    const data = JSON.parse(res.text) as { results?: unknown } | null;
    const results = Array.isArray(data?.results) ? (data.results as Record<string, unknown>[]) : [];
    const hits: GeoHit[] = [];
    for (const r of results) {
      // A hit without a name or with coordinates off the Earth would be stored
      // as a city that cannot be shown or computed.
      if (!r || typeof r.name !== 'string' || !inRange(r.latitude, earth.lat) || !inRange(r.longitude, earth.lon)) continue;
      hits.push({
        name: r.name,
        ...(typeof r.admin1 === 'string' ? { admin1: r.admin1 } : {}),
        ...(typeof r.country === 'string' ? { country: r.country } : {}),
        lat: r.latitude,
        lon: r.longitude,
      });
      // A service that sends thousands would have them all drawn.
      if (hits.length === maxPlaces) break;
    }
    return hits;
  } catch {
    return [];
  }
}

/** Region and country joined by ", ", a missing part left out. */
export function hitPlace(hit: GeoHit): string {
  return [hit.admin1, hit.country].filter((p) => p).join(', ');
}

export const searchDelayMs = 350;

/**
 * Search as the user types: a short text empties the list at once, a longer
 * one is looked up after a pause, and only the newest text's answer is shown.
 * Answers `input` for each keystroke and `cancel` for when the field goes away.
 */
export function createCitySearch(
  search: (text: string) => Promise<GeoHit[]>,
  show: (hits: GeoHit[]) => void,
  delayMs = searchDelayMs,
): { input(text: string): void; cancel(): void } {
  const timer = timerSlot();
  let latest = 0;
  const cancel = () => {
    timer.cancel();
    latest += 1;
  };
  return {
    input(text) {
      cancel();
      if (text.trim().length < minSearchLength) {
        show([]);
        return;
      }
      const ticket = latest;
      timer.start(delayMs, () => {
        void search(text).then((hits) => {
          if (ticket === latest) show(hits);
        });
      });
    },
    cancel,
  };
}


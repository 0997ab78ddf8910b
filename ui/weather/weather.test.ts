import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setPageLanguage } from '../i18n/language';
import { createCitySearch, fetchWeather, hitPlace, searchCity, weatherInfo, type GeoHit } from './weather';

beforeEach(() => setPageLanguage('en'));

describe('weatherInfo', () => {
  it.each([
    [0, true, 'Clear', 'sun'],
    [2, false, 'Partly cloudy', 'moon'],
    [3, true, 'Cloudy', 'cloud'],
    [45, true, 'Foggy', 'fog'],
    [55, true, 'Drizzle', 'rain'],
    [63, false, 'Rain', 'rain'],
    [75, true, 'Snow', 'snow'],
    [81, true, 'Heavy rain', 'rain'],
    [86, true, 'Cloudy', 'cloud'],
    [99, true, 'Thunderstorm', 'storm'],
    [50, true, 'Cloudy', 'cloud'],
  ])('code %i, day %s → %s, %s', (code, isDay, label, icon) => {
    expect(weatherInfo(code, isDay)).toEqual({ label, icon });
  });

  it('speaks Indonesian in an Indonesian page', () => {
    setPageLanguage('id');
    expect(weatherInfo(2, false).label).toBe('Cerah berawan');
  });
});

const forecast = {
  current: { temperature_2m: 29.6, apparent_temperature: 33.1, weather_code: 2, is_day: 1, wind_speed_10m: 7.4 },
  daily: { temperature_2m_max: [31.2], temperature_2m_min: [24.4], precipitation_probability_max: [65] },
};

/** A fetch that records addresses and answers each with the given body and status. */
function fakeFetch(body: unknown, status = 200) {
  const urls: string[] = [];
  const get = vi.fn(async (url: string) => {
    urls.push(url);
    return new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
  });
  return { get, urls };
}

describe('fetchWeather', () => {
  it('asks with the exact query and reads the record', async () => {
    const { get, urls } = fakeFetch(forecast);
    expect(await fetchWeather(-6.2088, 106.8456, get)).toEqual({
      temp: 29.6,
      feels: 33.1,
      code: 2,
      isDay: true,
      wind: 7.4,
      hi: 31.2,
      lo: 24.4,
      rain: 65,
    });
    expect(urls).toEqual([
      'https://api.open-meteo.com/v1/forecast?latitude=-6.2088&longitude=106.8456' +
        '&current=temperature_2m%2Capparent_temperature%2Cweather_code%2Cis_day%2Cwind_speed_10m' +
        '&daily=temperature_2m_max%2Ctemperature_2m_min%2Cprecipitation_probability_max&timezone=auto&forecast_days=1',
    ]);
  });

  it('reads a missing rain probability as 0 and is_day 0 as night', async () => {
    const night = { ...forecast, current: { ...forecast.current, is_day: 0 } };
    const { get } = fakeFetch({ ...night, daily: { ...forecast.daily, precipitation_probability_max: [null] } });
    expect(await fetchWeather(1, 2, get)).toMatchObject({ rain: 0, isDay: false });
  });

  it.each([
    ['a 500 answer', forecast, 500],
    ['a body that is not JSON', '<html>busy</html>', 200],
    ['an empty object', {}, 200],
    ['a temperature that is no number', { ...forecast, current: { ...forecast.current, temperature_2m: 'hot' } }, 200],
    ['no weather code', { ...forecast, current: { ...forecast.current, weather_code: null } }, 200],
    ['an answer past its cap', JSON.stringify(forecast) + ' '.repeat(2 * 1024 * 1024), 200],
  ])('gives null for %s', async (_what, body, status) => {
    expect(await fetchWeather(1, 2, fakeFetch(body, status).get)).toBeNull();
  });

  it.each([
    ['high', { temperature_2m_max: [] }, { hi: Number.NaN, lo: 24.4 }],
    ['low', { temperature_2m_min: [null] }, { hi: 31.2, lo: Number.NaN }],
  ])('keeps the forecast and its current temperature when only the day’s %s is missing', async (_what, gap, expected) => {
    const { get } = fakeFetch({ ...forecast, daily: { ...forecast.daily, ...gap } });
    expect(await fetchWeather(1, 2, get)).toMatchObject({ temp: 29.6, code: 2, rain: 65, ...expected });
  });

  it.each([
    ['a current temperature of -1e308', { temperature_2m: -1e308 }, {}, { temp: Number.NaN }],
    ['a feels-like of 1000', { apparent_temperature: 1000 }, {}, { feels: Number.NaN, temp: 29.6 }],
    ['a negative wind', { wind_speed_10m: -5 }, {}, { wind: Number.NaN }],
    ['a high of 1e308 and a low of -273', {}, { temperature_2m_max: [1e308], temperature_2m_min: [-273] }, { hi: Number.NaN, lo: Number.NaN }],
    ['a rain chance of 250 %', {}, { precipitation_probability_max: [250] }, { rain: Number.NaN }],
    ['the hottest and coldest days on record', { temperature_2m: 56.7 }, { temperature_2m_min: [-89.2] }, { temp: 56.7, lo: -89.2 }],
  ])('keeps the forecast but marks %s as unknown', async (_what, current, daily, expected) => {
    const { get } = fakeFetch({ current: { ...forecast.current, ...current }, daily: { ...forecast.daily, ...daily } });
    expect(await fetchWeather(1, 2, get)).toMatchObject({ code: 2, ...expected });
  });

  it('gives null when the network fails', async () => {
    expect(await fetchWeather(1, 2, () => Promise.reject(new TypeError('Failed to fetch')))).toBeNull();
  });
});

describe('searchCity', () => {
  const jakarta = { name: 'Jakarta', admin1: 'DKI Jakarta', country: 'Indonesia', latitude: -6.21, longitude: 106.85 };

  it('asks for six places in the page language and maps them', async () => {
    const { get, urls } = fakeFetch({ results: [jakarta, { name: 'Singapore', country: 'Singapore', latitude: 1.29, longitude: 103.85 }] });
    const hits = await searchCity('Ja ', 'id', get);
    expect(urls).toEqual(['https://geocoding-api.open-meteo.com/v1/search?name=Ja%20&count=6&language=id']);
    expect(hits).toEqual([
      { name: 'Jakarta', admin1: 'DKI Jakarta', country: 'Indonesia', lat: -6.21, lon: 106.85 },
      { name: 'Singapore', country: 'Singapore', lat: 1.29, lon: 103.85 },
    ]);
    expect(hits.map(hitPlace)).toEqual(['DKI Jakarta, Indonesia', 'Singapore']);
  });

  it.each([
    ['no numeric coordinates', [{ ...jakarta, latitude: null }, { name: 'Nowhere' }]],
    ['a latitude past the poles', [{ ...jakarta, latitude: 95 }, { ...jakarta, latitude: -90.5 }]],
    ['a longitude past ±180', [{ ...jakarta, longitude: 500 }, { ...jakarta, longitude: -180.01 }]],
    ['coordinates of ±1e308', [{ ...jakarta, latitude: 1e308 }, { ...jakarta, longitude: -1e308 }]],
  ])('drops a hit with %s', async (_what, bad) => {
    const edges = [{ ...jakarta, latitude: 90, longitude: -180 }, { ...jakarta, latitude: -90, longitude: 180 }];
    const { get } = fakeFetch({ results: [...bad, jakarta, ...edges] });
    expect((await searchCity('Jak', 'en', get)).map((h) => [h.lat, h.lon])).toEqual([
      [-6.21, 106.85],
      [90, -180],
      [-90, 180],
    ]);
  });

  it.each([
    ['no results list', {}, 200],
    ['a body that is not JSON', 'oops', 200],
  ])('gives an empty list for %s', async (_what, body, status) => {
    expect(await searchCity('Jak', 'en', fakeFetch(body, status).get)).toEqual([]);
  });

  it('keeps no more places than it asked for', async () => {
    const many = Array.from({ length: 5000 }, (_, i) => ({ ...jakarta, name: `Place ${i}` }));
    const hits = await searchCity('Pla', 'en', fakeFetch({ results: many }).get);
    expect(hits.map((h) => h.name)).toEqual(['Place 0', 'Place 1', 'Place 2', 'Place 3', 'Place 4', 'Place 5']);
  });

  it('reads the answer whatever its status', async () => {
    expect(await searchCity('Jak', 'en', fakeFetch({ results: [jakarta] }, 404).get)).toHaveLength(1);
  });

  it('sends nothing for fewer than two characters', async () => {
    const { get } = fakeFetch({ results: [jakarta] });
    expect(await searchCity(' J  ', 'en', get)).toEqual([]);
    expect(get).not.toHaveBeenCalled();
  });
});

describe('city search while typing', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const hit = (name: string): GeoHit => ({ name, lat: 0, lon: 0 });

  it('empties the list at once for "J" and asks once, 350 ms after the last key, for "Ja"', async () => {
    const search = vi.fn(async (text: string) => [hit(text)]);
    const shown: string[][] = [];
    const box = createCitySearch(search, (hits) => shown.push(hits.map((h) => h.name)));
    box.input('J');
    expect(shown).toEqual([[]]);
    box.input('Ja');
    await vi.advanceTimersByTimeAsync(349);
    expect(search).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(search).toHaveBeenCalledTimes(1);
    expect(search).toHaveBeenCalledWith('Ja');
    expect(shown).toEqual([[], ['Ja']]);
  });

  it('never lets an older text’s late answer replace the newer list', async () => {
    const answers = new Map<string, (hits: GeoHit[]) => void>();
    const search = (text: string) => new Promise<GeoHit[]>((resolve) => answers.set(text, resolve));
    const shown: string[][] = [];
    const box = createCitySearch(search, (hits) => shown.push(hits.map((h) => h.name)));
    box.input('Ja');
    await vi.advanceTimersByTimeAsync(350);
    box.input('Jak');
    await vi.advanceTimersByTimeAsync(350);
    answers.get('Jak')?.([hit('Jakarta')]);
    await vi.advanceTimersByTimeAsync(0);
    answers.get('Ja')?.([hit('Jambi')]);
    await vi.advanceTimersByTimeAsync(0);
    expect(shown).toEqual([['Jakarta']]);
  });
});

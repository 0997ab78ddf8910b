// Weather for the chosen city: the top bar's chip and the home card. Its
// state is the weather store in state/live.ts, which the top bar reads.
import type { Feature } from '../state/registry';
import { weatherTexts } from './texts';
import { fetchWeather } from './weather';

export const weather: Feature = {
  id: 'weather',
  homeCard: {
    area: 'b-weather',
    icon: 'sun',
    card: () => import('./HomeWeatherCard').then((m) => m.HomeWeatherCard),
  },
  handlers: { fetchWeather: (lat, lon) => fetchWeather(lat, lon) },
  dictionary: weatherTexts,
};

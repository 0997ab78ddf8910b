// Home: the current weather of the chosen city.
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Card, Empty } from '../kit/primitives';
import { useWeather, weatherAt } from '../state/live';
import { useSettings } from '../state/stores';
import { temperatureText } from '../kit/weatherInfo';
import { weatherInfo } from './weather';
import './weather.css';

export function HomeWeatherCard() {
  const city = useSettings((s) => s.city);
  const weather = useWeather((s) => weatherAt(s, city));
  if (!weather) {
    return (
      <Card class="b-weather">
        <Empty icon="cloud" size={22}>
          {localize('Memuat cuaca…')}
        </Empty>
      </Card>
    );
  }
  const info = weatherInfo(weather.code, weather.isDay);
  return (
    <Card class="b-weather">
      <div class="wx-now">
        <Icon name={info.icon} size={30} stroke={1.5} />
        <div>
          <div class="wx-t num">{temperatureText(weather.temp)}</div>
          <div class="wx-l">{info.label}</div>
        </div>
      </div>
      <div class="wx-more">
        <span class="wx-city" dir="auto">
          {city.name}
        </span>
        <span class="num">
          {temperatureText(weather.lo)} / {temperatureText(weather.hi)} · {localize('hujan')} {Number.isFinite(weather.rain) ? `${Math.round(weather.rain)}%` : '—'}
        </span>
      </div>
    </Card>
  );
}

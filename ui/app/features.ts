// The page's features in rail order, then those without a rail entry. A new
// feature adds its folder and one line here; nothing else outside its folder.
import { assistant } from '../assistant/feature';
import { calendar } from '../calendar/feature';
import { desk } from '../desk/feature';
import { focus } from '../focus/feature';
import { home } from '../home/feature';
import { market } from '../market/feature';
import { music } from '../music/feature';
import { notifications } from '../notifications/feature';
import { prayer } from '../prayer/feature';
import { sports } from '../sports/feature';
import type { Feature } from '../state/registry';
import { system } from '../system/feature';
import { tools } from '../tools/feature';
import { translate } from '../translate/feature';
import { weather } from '../weather/feature';

export const appFeatures: readonly Feature[] = [
  home,
  market,
  sports,
  music,
  prayer,
  calendar,
  focus,
  assistant,
  tools,
  translate,
  system,
  weather,
  notifications,
  desk,
];

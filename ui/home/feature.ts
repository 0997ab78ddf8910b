// Home: the first view of the open island, a grid of the features' cards.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';

export const home: Feature = {
  id: 'home',
  rail: { icon: 'home', label: () => localize('Beranda') },
  view: () => import('./HomeView').then((m) => m.HomeView),
  homeCard: { area: 'b-clock', icon: 'timer', card: () => import('../tools/ClockCard').then((m) => m.ClockCard) },
  dictionary: { Beranda: 'Home' },
};

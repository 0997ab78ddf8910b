// Market: watch list, quotes, price alerts.
import type { Feature } from '../state/registry';
import { defaultWatchList } from './defaults';

export const market: Feature = {
  id: 'market',
  rail: { icon: 'chart', label: () => 'Market' },
  homeCard: { area: 'b-market', icon: 'chart' },
  settingsTab: { id: 'market', label: () => 'Market', place: 30 },
  settings: () => ({
    watch: defaultWatchList.map((w) => ({ ...w })),
    homeMarket: ['BTC-USD', 'ETH-USD', '^JKSE', '^GSPC', 'GC=F'],
    refreshSec: 60,
    cryptoInIdr: false,
    priceAlerts: [],
  }),
};

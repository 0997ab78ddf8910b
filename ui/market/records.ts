// The market's settings: the watch list, the home cards' symbols, the refresh
// period, rupiah display and price alerts.
import type { WatchItem } from '../state/records';

export interface PriceAlert {
  id: string;
  symbol: string;
  label: string;
  dir: 'above' | 'below';
  price: number;
  active: boolean;
}

export interface MarketSettings {
  watch: WatchItem[];
  homeMarket: string[];
  refreshSec: number;
  cryptoInIdr: boolean;
  priceAlerts: PriceAlert[];
}

declare module '../state/records' {
  interface Settings extends MarketSettings {}
}

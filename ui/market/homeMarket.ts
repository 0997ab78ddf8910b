// The symbols the home grid's market card shows, at most six.
import { settingsStore } from '../state/stores';

export const homeMarketLimit = 6;

export function toggleHomeMarket(symbol: string): void {
  settingsStore.set((s) => {
    if (s.homeMarket.includes(symbol)) return { homeMarket: s.homeMarket.filter((x) => x !== symbol) };
    if (s.homeMarket.length >= homeMarketLimit) return {};
    return { homeMarket: [...s.homeMarket, symbol] };
  });
}

import { describe, expect, it } from 'vitest';
import { freshPage } from '../app/testSupport';
import { settingsStore } from '../state/stores';
import { toggleHomeMarket } from './homeMarket';

describe('toggleHomeMarket', () => {
  const six = ['BTC-USD', 'ETH-USD', '^JKSE', '^GSPC', 'GC=F', 'AAPL'];
  it.each([
    ['removes a listed symbol', ['BTC-USD', 'GC=F'], 'BTC-USD', ['GC=F']],
    ['appends a new symbol', ['BTC-USD'], 'XAU-IDR-G', ['BTC-USD', 'XAU-IDR-G']],
    ['leaves a full list unchanged', six, 'NVDA', six],
    ['removes from a full list', six, 'AAPL', six.slice(0, 5)],
  ])('%s', (_, before, symbol, after) => {
    freshPage();
    settingsStore.set({ homeMarket: before });
    toggleHomeMarket(symbol);
    expect(settingsStore.get().homeMarket).toEqual(after);
  });
});

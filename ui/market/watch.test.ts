import { describe, expect, it } from 'vitest';
import { freshPage, memoryStorage } from '../app/testSupport';
import { settingsKey } from '../i18n/language';
import { migrateStorageKeys } from '../state/migrate';
import { settingsStore } from '../state/stores';
import { defaultWatchList } from './defaults';
import { groupOfHit, hitLabel, marketViewState, removeWatch, restoreDefaultWatch } from './watch';

describe('hits from the search', () => {
  it.each([
    ['BBNI.JK', 'EQUITY', 'idx', 'BBNI'],
    ['SOL-USD', 'CRYPTOCURRENCY', 'crypto', 'SOL'],
    ['EURUSD=X', 'CURRENCY', 'fx', 'EURUSD'],
    ['CL=F', 'FUTURE', 'metal', 'CL'],
    ['^N225', 'INDEX', 'us', '^N225'],
    ['BBCA.JK.JK', 'EQUITY', 'idx', 'BBCA.JK'],
  ])('%s (%s) lands in %s as %s', (symbol, kind, group, label) => {
    expect(groupOfHit({ symbol, kind })).toBe(group);
    expect(hitLabel(symbol)).toBe(label);
  });
});

describe('watch list storage and edits', () => {
  const load = (stored: object) => {
    const mem = memoryStorage({ [settingsKey]: JSON.stringify(stored) });
    freshPage('en', mem.get);
    return settingsStore.get();
  };

  it('takes a stored list whole, an empty one staying empty', () => {
    const three = defaultWatchList.slice(0, 3);
    expect(load({ watch: three }).watch).toEqual(three);
    expect(load({ watch: [] }).watch).toEqual([]);
  });

  it.each([
    ['an object', {}],
    ['a number', 5],
    ['null', null],
  ])('loads the defaults for lists stored as %s', (_, bad) => {
    const s = load({ watch: bad, homeMarket: bad, priceAlerts: bad });
    expect(s.watch).toHaveLength(24);
    expect(s.homeMarket).toEqual(['BTC-USD', 'ETH-USD', '^JKSE', '^GSPC', 'GC=F']);
    expect(s.priceAlerts).toEqual([]);
  });

  it('drops items it cannot use and mends the rest', () => {
    const s = load({
      watch: [
        { symbol: 'BBNI.JK', label: 7, group: 'bonds', pinned: 'yes' },
        { label: 'no symbol' },
        'AAPL',
        { symbol: 'TSLA', label: 'Tesla', group: 'us', pinned: true },
        { symbol: 'BBNI.JK', label: 'again', group: 'idx', pinned: true },
        { symbol: 'XYZ' },
      ],
      homeMarket: ['BTC-USD', 3, null, 'GC=F'],
      priceAlerts: [{ id: 'a', symbol: 'BTC-USD', dir: 'above', price: 1, active: true }, { id: 1, symbol: 'X' }, { id: 'b' }],
    });
    expect(s.watch).toEqual([
      { symbol: 'BBNI.JK', label: 'BBNI.JK', group: 'idx', pinned: false },
      { symbol: 'TSLA', label: 'Tesla', group: 'us', pinned: true },
      { symbol: 'XYZ', label: 'XYZ', group: 'us', pinned: false },
    ]);
    expect(s.homeMarket).toEqual(['BTC-USD', 'GC=F']);
    expect(s.priceAlerts.map((a) => a.id)).toEqual(['a']);
  });

  it('keeps a sound stored record as it is', () => {
    const stored = { watch: defaultWatchList.slice(0, 2), homeMarket: ['AAPL'], priceAlerts: [] };
    expect(load(stored)).toMatchObject(stored);
  });

  it('carries a list stored under the earlier name over', () => {
    const mem = memoryStorage({ 'zedezuviv.settings.v1': JSON.stringify({ watch: defaultWatchList.slice(5, 6) }) });
    migrateStorageKeys(mem.get);
    freshPage('en', mem.get);
    expect(settingsStore.get().watch.map((w) => w.symbol)).toEqual(['^JKSE']);
  });

  it('restores the default list only: BTC back pinned, home symbols and alerts as they were', () => {
    freshPage('en');
    const alerts = [{ id: 'x', symbol: 'PEP', label: 'PEP', dir: 'above' as const, price: 1, active: true }];
    settingsStore.set({ homeMarket: ['BTC-USD', 'PEP'], priceAlerts: alerts, refreshSec: 300, cryptoInIdr: true });
    removeWatch('BTC-USD');
    expect(settingsStore.get().watch.some((w) => w.symbol === 'BTC-USD')).toBe(false);
    expect(settingsStore.get().homeMarket).toEqual(['BTC-USD', 'PEP']);
    restoreDefaultWatch();
    const s = settingsStore.get();
    expect(s.watch[0]).toEqual({ symbol: 'BTC-USD', label: 'BTC', group: 'crypto', pinned: true });
    expect([s.homeMarket, s.priceAlerts, s.refreshSec, s.cryptoInIdr]).toEqual([['BTC-USD', 'PEP'], alerts, 300, true]);
  });

  it('starts the view on every group with nothing selected', () => {
    freshPage('en');
    expect(marketViewState.get()).toEqual({ group: 'all', selected: null });
  });
});

import { describe, expect, it } from 'vitest';
import type { Quote, SysStats } from '../host/contract';
import type { Alert, AlertTone, WatchItem } from '../state/records';
import { canShrink, edgeColor, tabsReach, wantedMode, type OverlapInput } from './modes';

function stats(over: Partial<SysStats> = {}): SysStats {
  return {
    cpu: 0,
    ramUsed: 0,
    ramTotal: 0,
    netDown: 0,
    netUp: 0,
    hasBattery: false,
    battery: 0,
    charging: false,
    volume: 0,
    muted: false,
    fullscreen: false,
    covering: true,
    fgApp: 'chrome',
    tabKnown: true,
    tabLeft: 0,
    tabRight: 1,
    ...over,
  };
}

function overlap(over: Partial<OverlapInput> = {}, sys: Partial<SysStats> = {}): OverlapInput {
  return {
    overlapMode: 'apps',
    overlapSmart: true,
    overlapApps: ['chrome', 'firefox'],
    size: 'm',
    align: 'center',
    sys: stats(sys),
    screenWidth: 1920,
    ...over,
  };
}

describe('tabsReach', () => {
  // 1920 px, size m, centre: the island spans 0.40625 … 0.59375.
  it.each([
    ['a strip ending at 0.39 reaches through the right margin', 0, 0.39, true],
    ['a strip ending at 0.38 stays clear', 0, 0.38, false],
    ['a strip starting at 0.59 reaches', 0.59, 1, true],
    ['a strip starting at 0.60 stays clear (no margin on the left end)', 0.6, 1, false],
    ['a strip under the whole island reaches', 0.1, 0.9, true],
  ])('%s', (_, tabLeft, tabRight, expected) => {
    expect(tabsReach(overlap({}, { tabLeft, tabRight }))).toBe(expected);
  });

  it.each([
    ['left', 0.2, 1, false],
    ['left', 0.18, 1, true],
    ['right', 0, 0.78, false],
    ['right', 0, 0.79, true],
  ] as const)('follows the island to the %s edge (strip %s … %s)', (align, tabLeft, tabRight, expected) => {
    // t = 360 / 1920 = 0.1875; margin 44 / 1920 ≈ 0.0229.
    expect(tabsReach(overlap({ align }, { tabLeft, tabRight }))).toBe(expected);
  });

  it('counts as reaching without smart detection, without a known strip and before any sample', () => {
    expect(tabsReach(overlap({ overlapSmart: false }, { tabLeft: 0.9, tabRight: 1 }))).toBe(true);
    expect(tabsReach(overlap({}, { tabKnown: false, tabLeft: 0.9, tabRight: 1 }))).toBe(true);
    expect(tabsReach(overlap({ sys: null }))).toBe(true);
  });

  it('uses the closed width whatever the size, and a screen of at least 1 px', () => {
    expect(tabsReach(overlap({ size: 'l' }, { tabLeft: 0, tabRight: 0.38 }))).toBe(true);
    expect(tabsReach(overlap({ screenWidth: 0 }, { tabLeft: 0.2, tabRight: 0.3 }))).toBe(true);
  });
});

describe('canShrink and wantedMode', () => {
  it.each([
    ['off never shrinks', overlap({ overlapMode: 'off' }), false],
    ['all shrinks for any application', overlap({ overlapMode: 'all' }, { fgApp: 'gimp', tabKnown: false }), true],
    ['apps: a listed app whose tabs reach', overlap(), true],
    ['apps: names match exactly', overlap({}, { fgApp: 'Chrome' }), false],
    ['apps: an unlisted app', overlap({}, { fgApp: 'code' }), false],
    ['apps: tabs clear of the island', overlap({}, { tabLeft: 0, tabRight: 0.2 }), false],
    ['apps without smart detection ignores the strip', overlap({ overlapSmart: false }, { tabRight: 0.2 }), true],
    ['apps before the first sample', overlap({ sys: null }), false],
  ])('%s', (_, input, expected) => {
    expect(canShrink(input)).toBe(expected);
  });

  it.each([
    // mode, alerts, canShrink, covering → wanted
    ['closed', 0, false, false, 'closed'],
    ['closed', 0, true, false, 'closed'],
    ['closed', 0, false, true, 'closed'],
    ['closed', 0, true, true, 'thin'],
    ['closed', 1, true, true, 'peek'],
    ['closed', 2, false, false, 'peek'],
    ['open', 1, true, true, 'open'],
    ['open', 0, true, true, 'open'],
  ] as const)('%s with %i alerts, shrink %s, covering %s → %s', (mode, count, shrink, covering, expected) => {
    expect(wantedMode(mode, count, shrink, covering)).toBe(expected);
  });
});

describe('edgeColor', () => {
  const alert = (tone: AlertTone): Alert => ({ id: 'a1', icon: 'bell', title: 't', tone, ttl: 0 });
  const watch: WatchItem[] = [
    { symbol: 'X', label: 'X', group: 'us', pinned: false },
    { symbol: 'BTC-USD', label: 'BTC', group: 'crypto', pinned: true },
    { symbol: 'ETH-USD', label: 'ETH', group: 'crypto', pinned: true },
  ];
  const quote = (symbol: string, changePct: number): Quote => ({
    symbol,
    name: symbol,
    price: 1,
    prevClose: 1,
    change: 0,
    changePct,
    currency: 'USD',
    spark: [],
    ts: 0,
  });
  const base = { alert: undefined, playing: false, artColor: null, watch, quotes: {} };

  it.each([
    ['tone down beats playing music', { alert: alert('down'), playing: true, artColor: '#123456' }, 'var(--down)'],
    ['tone up', { alert: alert('up') }, 'var(--up)'],
    ['tone warn', { alert: alert('warn') }, 'var(--warn)'],
    ['tone gold', { alert: alert('gold') }, 'var(--gold)'],
    ['tone info with music playing gives the cover colour', { alert: alert('info'), playing: true, artColor: '#abcdef' }, '#abcdef'],
    ['tone music gives the cover colour while paused', { alert: alert('music'), artColor: '#abcdef' }, '#abcdef'],
    ['music without a known cover colour falls through', { playing: true, quotes: { 'BTC-USD': quote('BTC-USD', 2) } }, 'var(--up)'],
    ['the first pinned item rising', { quotes: { 'BTC-USD': quote('BTC-USD', 0.006), 'ETH-USD': quote('ETH-USD', -5) } }, 'var(--up)'],
    ['the first pinned item falling', { quotes: { 'BTC-USD': quote('BTC-USD', -0.006) } }, 'var(--down)'],
    ['a change within ±0.005 gives the accent', { quotes: { 'BTC-USD': quote('BTC-USD', 0.004) } }, 'var(--accent)'],
    ['no quote for the first pinned item: no fall-back to the next', { quotes: { 'ETH-USD': quote('ETH-USD', 3) } }, 'var(--accent)'],
    ['nothing at all', {}, 'var(--accent)'],
  ])('%s', (_, over, expected) => {
    expect(edgeColor({ ...base, ...over })).toBe(expected);
  });
});

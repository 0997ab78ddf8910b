import { describe, expect, it } from 'vitest';
import { freshPage } from '../app/testSupport';
import { findQuote, gramQuotes, gramsPerOunce, isMarketStale, toIdrQuote } from './derive';
import { mapOf, q } from './testQuotes';

const usd = q('IDR=X', 16_000, { prevClose: 15_900, currency: 'IDR' });
const gold = q('GC=F', 2_400, { prevClose: 2_380, spark: [2_390, 2_400] });
const silver = q('SI=F', 30, { prevClose: 29, ts: 1_700_000_000 });

describe('gramQuotes', () => {
  it('prices a gram at the current rate and its previous close at the previous rate', () => {
    freshPage('en');
    const [g, s] = gramQuotes(mapOf(usd, gold, silver));
    expect(g!.symbol).toBe('XAU-IDR-G');
    expect(g!.name).toBe('Gold spot /gram');
    expect(g!.price).toBeCloseTo((2_400 * 16_000) / gramsPerOunce, 6);
    expect(g!.prevClose).toBeCloseTo((2_380 / gramsPerOunce) * 15_900, 6);
    expect(g!.changePct).toBeCloseTo(((g!.price - g!.prevClose) / g!.prevClose) * 100, 9);
    expect(g!.spark[0]).toBeCloseTo((2_390 * 16_000) / gramsPerOunce, 6);
    expect(g!.currency).toBe('IDR');
    expect([s!.symbol, s!.ts]).toEqual(['XAG-IDR-G', 1_700_000_000]);
  });

  it.each([
    ['without the dollar rate', mapOf(gold, silver), []],
    ['without silver', mapOf(usd, gold), ['XAU-IDR-G']],
    ['without gold', mapOf(usd, silver), ['XAG-IDR-G']],
  ])('%s', (_, quotes, symbols) => {
    freshPage('en');
    expect(gramQuotes(quotes).map((x) => x.symbol)).toEqual(symbols);
  });

  it('reads a zero previous close as no change', () => {
    freshPage('en');
    expect(gramQuotes(mapOf(usd, q('GC=F', 2_400, { prevClose: 0 })))[0]!.changePct).toBe(0);
  });
});

describe('toIdrQuote', () => {
  const btc = q('BTC-USD', 70_000, { prevClose: 69_000 });
  it('shows dollar crypto in rupiah with the dollar percentage', () => {
    const shown = toIdrQuote(btc, true, mapOf(usd, btc));
    expect(shown).toMatchObject({ price: 70_000 * 16_000, prevClose: 69_000 * 15_900, currency: 'IDR' });
    expect(shown.change).toBe(70_000 * 16_000 - 69_000 * 15_900);
    expect(shown.changePct).toBe(btc.changePct);
    expect(shown.spark).toEqual([69_000 * 16_000, 70_000 * 16_000]);
  });

  it.each([
    ['the setting off', btc, false, mapOf(usd, btc)],
    ['ETH-USD without the rate', q('ETH-USD', 3_000), true, mapOf()],
    ['BBCA.JK', q('BBCA.JK', 9_850, { currency: 'IDR' }), true, mapOf(usd)],
  ])('leaves the quote alone with %s', (_, quote, on, quotes) => {
    expect(toIdrQuote(quote, on, quotes)).toBe(quote);
  });
});

describe('findQuote and isMarketStale', () => {
  it('finds raw quotes, then gram quotes, else nothing', () => {
    freshPage('en');
    const quotes = mapOf(usd, gold);
    expect(findQuote('GC=F', quotes)).toBe(gold);
    expect(findQuote('XAU-IDR-G', quotes)?.currency).toBe('IDR');
    expect(findQuote('XAG-IDR-G', quotes)).toBeUndefined();
  });

  it.each([
    [0, false],
    [1_000 - 31 * 60, true],
    [1_000 - 29 * 60, false],
  ])('ts %s is stale: %s', (ts, stale) => {
    expect(isMarketStale(q('X', 1, { ts }), 1_000_000)).toBe(stale);
  });
});

// The market list's rows, gram rows first, and the home card's rows.
import type { Quote } from '../host/contract';
import { quoteOf } from '../state/live';
import type { MarketGroup, WatchItem } from '../state/records';
import { gramLabel, gramQuotes, toIdrQuote, type QuoteMap } from './derive';

export interface MarketRow {
  symbol: string;
  label: string;
  group: MarketGroup;
  /** The quote as shown. */
  q: Quote;
  derived: boolean;
  item?: WatchItem;
  /** The newest answer held no readable price for it; `q` is the last one known, or a blank. */
  failed?: boolean;
}

/** Stands in for a watched symbol no readable quote was ever given for: every figure reads as a dash. */
function blankQuote(symbol: string): Quote {
  return { symbol, name: '', price: NaN, prevClose: NaN, change: NaN, changePct: NaN, currency: '', spark: [], ts: 0 };
}

export function marketRows(
  watch: readonly WatchItem[],
  quotes: QuoteMap,
  group: 'all' | MarketGroup,
  cryptoInIdr: boolean,
  missing: readonly string[] = [],
): MarketRow[] {
  const failed = new Set(missing);
  const rows: MarketRow[] = [];
  if (group === 'all' || group === 'metal') {
    for (const q of gramQuotes(quotes)) rows.push({ symbol: q.symbol, label: gramLabel(q), group: 'metal', q, derived: true });
  }
  for (const item of watch) {
    if (group !== 'all' && item.group !== group) continue;
    const q = quoteOf(quotes, item.symbol);
    const row = { symbol: item.symbol, label: item.label, group: item.group, derived: false, item };
    if (failed.has(item.symbol)) rows.push({ ...row, q: q ? toIdrQuote(q, cryptoInIdr, quotes) : blankQuote(item.symbol), failed: true });
    else if (q) rows.push({ ...row, q: toIdrQuote(q, cryptoInIdr, quotes) });
  }
  return rows;
}

/** The home card's rows in `homeMarket` order; a symbol neither watched nor derived has none. */
export function homeRows(
  homeMarket: readonly string[],
  watch: readonly WatchItem[],
  quotes: QuoteMap,
  cryptoInIdr: boolean,
): { symbol: string; label: string; q: Quote }[] {
  const grams = gramQuotes(quotes);
  return homeMarket.flatMap((symbol) => {
    const item = watch.find((w) => w.symbol === symbol);
    const q = item ? quoteOf(quotes, symbol) : undefined;
    if (item && q) return [{ symbol, label: item.label, q: toIdrQuote(q, cryptoInIdr, quotes) }];
    const g = grams.find((x) => x.symbol === symbol);
    return g ? [{ symbol, label: gramLabel(g), q: g }] : [];
  });
}

// Prices computed from the downloaded ones wherever they are shown, never
// stored: gold and silver per gram in rupiah, and dollar crypto in rupiah.
import type { Quote } from '../host/contract';
import { localize } from '../i18n/language';
import { quoteOf } from '../state/live';

export type QuoteMap = Readonly<Record<string, Quote>>;

export const gramsPerOunce = 31.1034768;
export const alwaysFetchedSymbols = ['IDR=X', 'GC=F', 'SI=F'] as const;
export const gramSymbols = ['XAU-IDR-G', 'XAG-IDR-G'] as const;
const staleSeconds = 1800;

const metals = [
  { from: 'GC=F', symbol: 'XAU-IDR-G', name: 'Emas spot /gram' },
  { from: 'SI=F', symbol: 'XAG-IDR-G', name: 'Perak spot /gram' },
] as const;

/** Gold then silver per gram; empty without the dollar rate, a metal left out without its quote. */
export function gramQuotes(quotes: QuoteMap): Quote[] {
  const usd = quoteOf(quotes, 'IDR=X');
  if (!usd) return [];
  const k = usd.price / gramsPerOunce;
  const out: Quote[] = [];
  for (const m of metals) {
    const metal = quoteOf(quotes, m.from);
    if (!metal) continue;
    const price = metal.price * k;
    // The previous close follows the dollar's previous close, so the day's
    // change holds both the metal's and the rupiah's move.
    const prevClose = (metal.prevClose / gramsPerOunce) * usd.prevClose;
    const change = price - prevClose;
    out.push({
      symbol: m.symbol,
      name: localize(m.name),
      price,
      prevClose,
      change,
      changePct: prevClose === 0 ? 0 : (change / prevClose) * 100,
      currency: 'IDR',
      spark: metal.spark.map((v) => v * k),
      ts: metal.ts,
    });
  }
  return out;
}

/** The quote as shown: dollar crypto in rupiah when asked and the rate is known; the dollar % stays. */
export function toIdrQuote(q: Quote, cryptoInIdr: boolean, quotes: QuoteMap): Quote {
  const usd = quoteOf(quotes, 'IDR=X');
  if (!cryptoInIdr || !q.symbol.endsWith('-USD') || !usd) return q;
  const price = q.price * usd.price;
  const prevClose = q.prevClose * usd.prevClose;
  return { ...q, price, prevClose, change: price - prevClose, currency: 'IDR', spark: q.spark.map((v) => v * usd.price) };
}

/** The raw quote of a symbol, else its derived gram quote. */
export function findQuote(symbol: string, quotes: QuoteMap): Quote | undefined {
  return quoteOf(quotes, symbol) ?? gramQuotes(quotes).find((q) => q.symbol === symbol);
}

export function isMarketStale(q: Quote, now = Date.now()): boolean {
  return q.ts !== 0 && now / 1000 - q.ts > staleSeconds;
}

/** A sparkline's colour: by the sign of the day's change, neutral at exactly 0. */
export function sparkUp(changePct: number): boolean | null {
  if (changePct > 0) return true;
  if (changePct < 0) return false;
  return null;
}

/** "Emas /g": the first word of a gram quote's name. */
export function gramLabel(q: Quote): string {
  return `${q.name.split(' ')[0] ?? q.name} /g`;
}

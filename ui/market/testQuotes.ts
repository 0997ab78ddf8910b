// Quote records for the market's tests.
import type { Quote } from '../host/contract';

export function q(symbol: string, price: number, over: Partial<Quote> = {}): Quote {
  const prevClose = over.prevClose ?? price;
  return {
    symbol,
    name: symbol,
    price,
    prevClose,
    change: price - prevClose,
    changePct: prevClose ? ((price - prevClose) / prevClose) * 100 : 0,
    currency: 'USD',
    spark: [prevClose, price],
    ts: 0,
    ...over,
  };
}

export const mapOf = (...quotes: Quote[]): Record<string, Quote> => Object.fromEntries(quotes.map((x) => [x.symbol, x]));

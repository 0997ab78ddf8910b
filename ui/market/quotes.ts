// The quote loop's work: what one refresh asks for, and how its answer joins
// the quote map. The wiring owns the timing, restarts and stale runs.
import { invokeSafe, isDesktop } from '../host/bridge';
import type { Quote } from '../host/contract';
import { thinSeries } from '../kit/sparkline';
import { quotesStore } from '../state/live';
import type { QuoteAnswer } from '../state/registry';
import { alwaysFetchedSymbols } from './derive';
import { demoQuotes } from './demo';

/** Downloads quotes, each symbol once (the first keeps its place); a failure answers none. */
export async function loadQuotes(symbols: readonly string[]): Promise<QuoteAnswer> {
  const unique = [...new Set(symbols)];
  if (!isDesktop) return { quotes: demoQuotes(unique), demo: true, asked: unique };
  const quotes = await invokeSafe('fetch_quotes', { symbols: unique });
  return { quotes: Array.isArray(quotes) ? quotes : [], demo: false, asked: unique };
}

/** One refresh: "loading" while nothing is known, then the watch symbols and the three always fetched. */
export function refreshQuotes(watchSymbols: readonly string[]): Promise<QuoteAnswer> {
  if (Object.keys(quotesStore.get().quotes).length === 0) quotesStore.set({ quotesState: 'loading' });
  return loadQuotes([...watchSymbols, ...alwaysFetchedSymbols]);
}

const isQuote = (q: unknown): q is Quote =>
  typeof q === 'object' && q !== null && typeof (q as Quote).symbol === 'string';

// A quote without a price a view could show is a failure of its symbol: the last readable quote
// stays, and the symbol is named among the missing.
const isReadable = (q: Quote) => typeof q.price === 'number' && Number.isFinite(q.price);

/** Merges an answer; true when it brought a quote (then alerts are tested). */
export function applyQuotes(answer: QuoteAnswer): boolean {
  const given = answer.quotes.filter(isQuote);
  const got = given.filter(isReadable);
  // An empty answer is a failed call, which says nothing of single symbols.
  const answered = new Set(got.map((q) => q.symbol));
  const missing = given.length > 0 && answer.asked ? answer.asked.filter((symbol) => !answered.has(symbol)) : undefined;
  if (got.length === 0) {
    quotesStore.set((s) => ({
      quotesState: Object.keys(s.quotes).length > 0 ? 'ok' : 'error',
      ...(missing ? { quotesMissing: missing } : {}),
    }));
    return false;
  }
  quotesStore.set((s) => {
    const quotes = { ...s.quotes };
    for (const q of got) {
      // Defined, not assigned: a symbol named "__proto__" stays an entry of its own.
      const value = { ...q, spark: Array.isArray(q.spark) ? [...thinSeries(q.spark)] : [] };
      Object.defineProperty(quotes, q.symbol, { value, enumerable: true, writable: true, configurable: true });
    }
    return { quotes, quotesAt: Date.now(), quotesState: answer.demo ? 'demo' : 'ok', quotesMissing: missing ?? [] };
  });
  return true;
}

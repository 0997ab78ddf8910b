import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage, offlineFetch } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import type { Quote } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { quotesStore } from '../state/live';
import { settingsStore } from '../state/stores';
import { maxSparkPoints } from '../kit/sparkline';
import { refreshQuotesNow, startWiring } from '../wiring/wiring';
import { demoQuotes } from './demo';
import { loadQuotes } from './quotes';
import { chooseHit, togglePinned } from './watch';
import { q } from './testQuotes';

let host: MockBridge;
let stop: (() => void) | undefined;
/** What each fetch_quotes call answers, in turn; past the end, the last. */
let answers: (Quote[] | null)[];

const asked = () => host.calls.filter((c) => c.cmd === 'fetch_quotes').map((c) => (c.args as { symbols: string[] }).symbols);
const settle = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  offlineFetch();
  vi.setSystemTime(new Date(2025, 0, 6, 9, 0, 0));
  host = createMockBridge('linux');
  answers = [];
  let n = 0;
  host.answer('fetch_quotes', () => {
    const a = answers[Math.min(n++, answers.length - 1)];
    if (a === null) return Promise.reject('server menjawab HTTP 500');
    return a ?? [];
  });
  freshPage('en', () => null, { __NIMBARA__: host });
  settingsStore.set({ watch: [{ symbol: 'BTC-USD', label: 'BTC', group: 'crypto', pinned: true }] });
});

afterEach(() => {
  stop?.();
  stop = undefined;
  vi.useRealTimers();
  connectBridge({});
});

describe('the quote loop', () => {
  it('goes idle → loading → error → loading → ok, and a later empty answer keeps what is known', async () => {
    answers = [null, [q('BTC-USD', 70_000)], []];
    const states: string[] = [quotesStore.get().quotesState];
    quotesStore.sub(() => states.push(quotesStore.get().quotesState));
    stop = startWiring();
    await settle();
    refreshQuotesNow();
    await settle();
    const { quotes, quotesAt } = quotesStore.get();
    expect(quotesAt).toBe(Date.now());
    vi.setSystemTime(Date.now() + 5_000);
    refreshQuotesNow();
    await settle();
    expect(states).toEqual(['idle', 'loading', 'error', 'loading', 'ok', 'ok']);
    expect(quotesStore.get().quotes).toBe(quotes);
    expect(quotesStore.get().quotesAt).toBe(quotesAt);
  });

  it('asks for the watch list then the three always fetched, each once, and merges a partial answer', async () => {
    settingsStore.set((s) => ({ watch: [...s.watch, { symbol: 'GC=F', label: 'Emas', group: 'metal', pinned: false }] }));
    answers = [[q('BTC-USD', 1), q('GC=F', 2), q('IDR=X', 3)], [q('GC=F', 5)]];
    stop = startWiring();
    await settle();
    expect(asked()).toEqual([['BTC-USD', 'GC=F', 'IDR=X', 'SI=F']]);
    const before = quotesStore.get().quotes;
    vi.setSystemTime(Date.now() + 60_000);
    await vi.advanceTimersByTimeAsync(60_000);
    const after = quotesStore.get();
    expect(after.quotes['GC=F']!.price).toBe(5);
    expect(after.quotes['BTC-USD']).toBe(before['BTC-USD']);
    expect(after.quotes['IDR=X']).toBe(before['IDR=X']);
    expect(after.quotesAt).toBe(Date.now());
  });

  it('fetches nothing on a pin, and at once when a symbol is added', async () => {
    answers = [[q('BTC-USD', 1)]];
    stop = startWiring();
    await settle();
    togglePinned('BTC-USD');
    await settle();
    expect(asked()).toHaveLength(1);
    chooseHit({ symbol: 'BBNI.JK', name: 'Bank Negara Indonesia', exchange: 'JKT', kind: 'EQUITY' });
    await settle();
    expect(asked()).toHaveLength(2);
    expect(asked()[1]).toEqual(['BTC-USD', 'BBNI.JK', 'IDR=X', 'GC=F', 'SI=F']);
  });
});

describe('a chart answer of 300,000 closes', () => {
  it('is kept as the cap of points, evenly thinned, first and last kept', async () => {
    const closes = Array.from({ length: 300_000 }, (_, i) => 100 + i);
    answers = [[q('BTC-USD', 1, { spark: closes })]];
    stop = startWiring();
    await settle();
    const spark = quotesStore.get().quotes['BTC-USD']!.spark;
    expect(spark).toHaveLength(maxSparkPoints);
    expect([spark[0], spark[1], spark.at(-1)]).toEqual([100, 100 + Math.round(299_999 / (maxSparkPoints - 1)), 300_099]);
  });
});

describe('loadQuotes', () => {
  it('removes repeats, first place kept, and reads a failure as no quotes', async () => {
    answers = [null];
    const answer = loadQuotes(['A', 'B', 'A', 'C', 'B']);
    await settle();
    expect(await answer).toEqual({ quotes: [], demo: false, asked: ['A', 'B', 'C'] });
    expect(asked()).toEqual([['A', 'B', 'C']]);
  });

  it('answers demo quotes in the preview, the same within an hour, rupiah where the market is', async () => {
    connectBridge({});
    const { quotes, demo } = await loadQuotes(['BTC-USD', 'BBCA.JK', '^JKSE', 'EURIDR=X', 'ZZZ']);
    expect(demo).toBe(true);
    expect(quotes.map((x) => x.currency)).toEqual(['USD', 'IDR', 'IDR', 'IDR', 'USD']);
    expect(quotes.every((x) => x.spark.length === 28 && x.ts === Math.floor(Date.now() / 1000))).toBe(true);
    const later = demoQuotes(['BTC-USD'], Date.now() + 60_000)[0]!;
    expect(later.price).toBe(quotes[0]!.price);
    expect(Math.abs(quotes[4]!.price - 100)).toBeLessThan(10);
  });
});

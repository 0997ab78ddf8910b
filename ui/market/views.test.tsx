import { render, type ComponentChild } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage, memoryStorage } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import type { Quote, SearchHit } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { settingsKey } from '../i18n/language';
import { quotesStore } from '../state/live';
import { settingsStore, uiStore } from '../state/stores';
import { HomeMarketCard } from './HomeMarketCard';
import { MarketSettingsTab } from './MarketSettingsTab';
import { MarketTicker } from './MarketTicker';
import { MarketView } from './MarketView';
import { applyQuotes } from './quotes';
import { marketViewState } from './watch';
import { mapOf, q } from './testQuotes';

let root: HTMLElement;
let host: MockBridge;
let searches: { query: string; answer: (hits: SearchHit[]) => void }[];

function mount(node: ComponentChild, storage?: () => Storage | null) {
  freshPage('en', storage, { __NIMBARA__: host });
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(node, root));
}

const $ = (sel: string) => root.querySelector(sel) as HTMLElement;
const $$ = (sel: string) => [...root.querySelectorAll(sel)] as HTMLElement[];
const texts = (sel: string) => $$(sel).map((e) => e.textContent);
function click(el: Element) {
  act(() => (el as HTMLElement).click());
}
function setQuotes(...quotes: Parameters<typeof mapOf>) {
  act(() => quotesStore.set({ quotes: mapOf(...quotes), quotesAt: Date.now(), quotesState: 'ok' }));
}

/** Answers the n-th search and lets the answer reach the view. */
async function reply(n: number, hits: SearchHit[]) {
  await act(async () => {
    searches[n]!.answer(hits);
    await vi.advanceTimersByTimeAsync(0);
  });
}

function type(input: HTMLInputElement, value: string) {
  act(() => {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const usd = q('IDR=X', 16_000, { prevClose: 15_900, currency: 'IDR' });
const btc = q('BTC-USD', 69_500.5, { prevClose: 69_000 });

beforeEach(() => {
  vi.useFakeTimers();
  host = createMockBridge('linux');
  searches = [];
  host.answer('search_symbols', ({ query }) => new Promise((resolve) => searches.push({ query, answer: resolve })));
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  connectBridge({});
});

describe('MarketView', () => {
  it('lists gram rows first in the metal group, then the watched metals', () => {
    mount(<MarketView />);
    setQuotes(usd, q('GC=F', 2_400), q('SI=F', 30), btc);
    act(() => marketViewState.set({ group: 'metal' }));
    expect(texts('.mrow b')).toEqual(['Gold /g', 'Silver /g', 'Emas', 'Perak']);
    act(() => marketViewState.set({ group: 'all' }));
    expect(texts('.mrow b').slice(0, 3)).toEqual(['Gold /g', 'Silver /g', 'BTC']);
  });

  it('says why the list is empty', () => {
    mount(<MarketView />);
    expect($('.empty').textContent).toBe('Loading prices…');
    act(() => quotesStore.set({ quotesState: 'error' }));
    expect($('.empty').textContent).toBe("Couldn't load prices. Check your internet connection.");
  });

  it('shows the detail: price, change, high = low = price for an empty spark, and service names as text', () => {
    mount(<MarketView />);
    setQuotes(q('AAPL', 212.4, { prevClose: 225, spark: [], name: '<img src=x onerror=alert(1)>' }));
    expect($('.mk-price').textContent).toBe('$212.40');
    expect($('.mk-chg').textContent).toBe('\u22125.60%\u221213today');
    expect(texts('.mk-figs .num')).toEqual(['$212.40', '$212.40', '$225.00', 'AAPL']);
    expect($('.mk-detail .dim').textContent).toBe('<img src=x onerror=alert(1)>');
    expect(root.querySelector('img')).toBeNull();
  });

  it('keeps a row for each watched symbol whose answer cannot be read, shows its failure and says so in the status', () => {
    const watch = ['BTC-USD', 'ETH-USD', 'SOL-USD', 'XRP-USD', 'DOGE-USD', 'ADA-USD'];
    mount(<MarketView />);
    act(() => settingsStore.set({ watch: watch.map((symbol) => ({ symbol, label: symbol.slice(0, -4), group: 'crypto', pinned: false })) }));
    setQuotes(q('ETH-USD', 3_000));
    // What a service may give in place of a price, as it reaches the page (1e400 reads as Infinity);
    // ADA is not answered at all.
    const unreadable = [NaN, null, '12.5', Infinity].map((price, i) => ({ ...q(watch[i + 1]!, 1), price }));
    act(() => void applyQuotes({ quotes: [btc, ...unreadable] as Quote[], demo: false, asked: watch }));
    const rows = $$('.mrow').map((r) => [r.querySelector('b')!.textContent, r.querySelector('.mrow-n')!.textContent, r.querySelector('.mrow-p')!.textContent]);
    const failed = 'Price could not be read';
    expect(rows).toEqual([
      ['BTC', 'BTC-USD', '$69,501'],
      // The last readable quote stays beside the failure.
      ['ETH', failed, '$3,000'],
      ...['SOL', 'XRP', 'DOGE', 'ADA'].map((label) => [label, failed, '\u2014']),
    ]);
    expect($('.mk-r .down').textContent).toMatch(/^updated \d\d:\d\d · 5 without a price$/);
  });

  it('shows the high and low of a 300,000-point spark', () => {
    mount(<MarketView />);
    const spark = Array.from({ length: 300_000 }, (_, i) => 200 + (i % 1000) / 100);
    setQuotes(q('AAPL', 205, { prevClose: 201, spark }));
    expect(texts('.mk-figs .num').slice(0, 2)).toEqual(['$209.99', '$200.00']);
    expect($('.mk-detail .spark-line')).not.toBeNull();
  });

  it('shows crypto in rupiah but keeps the alert heading in dollars', () => {
    mount(<MarketView />);
    act(() => settingsStore.set({ cryptoInIdr: true }));
    setQuotes(btc, usd);
    expect($('.mrow[data-symbol="BTC-USD"] .mrow-p').textContent).toBe('Rp 1.11B');
    expect($('.pa-h').textContent).toBe('Price alert (USD)');
  });

  it('adds an alert from typed text, refusing what does not parse and keeping the text', () => {
    mount(<MarketView />);
    setQuotes(btc);
    const input = $('.pa-f input') as HTMLInputElement;
    const add = $('.pa-f button') as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    expect(input.placeholder).toBe('$69,500.5');
    type(input, '1.500.000');
    act(() => void $('.pa-f').dispatchEvent(new Event('submit', { cancelable: true })));
    expect(settingsStore.get().priceAlerts).toEqual([]);
    expect(input.value).toBe('1.500.000');
    type(input, '70000');
    click(add);
    expect(settingsStore.get().priceAlerts).toMatchObject([{ symbol: 'BTC-USD', label: 'BTC', dir: 'above', price: 70_000, active: true }]);
    expect(input.value).toBe('');
    expect(texts('.pa-i .num')).toEqual(['≥ $70,000']);
    act(() => settingsStore.set((s) => ({ priceAlerts: s.priceAlerts.map((a) => ({ ...a, active: false })) })));
    click($('.pa-i .linkish'));
    expect(settingsStore.get().priceAlerts[0]!.active).toBe(true);
  });

  it('disables the home button of a seventh symbol until one is removed', () => {
    mount(<MarketView />);
    setQuotes(btc, q('AAPL', 1));
    act(() => settingsStore.set({ homeMarket: ['ETH-USD', '^JKSE', '^GSPC', 'GC=F', 'SI=F', 'IDR=X'] }));
    const homeButton = () => $$('.mk-btns .btn')[0] as HTMLButtonElement;
    expect(homeButton().disabled).toBe(true);
    expect(homeButton().title).toBe('Up to 6 items');
    act(() => settingsStore.set((s) => ({ homeMarket: s.homeMarket.slice(1) })));
    click(homeButton());
    expect(settingsStore.get().homeMarket.at(-1)).toBe('BTC-USD');
    expect(homeButton().textContent).toBe('Shown on Home');
  });
});

describe('SymbolSearch', () => {
  const input = () => $('.addsym input') as HTMLInputElement;

  it('searches 380 ms after the last change, and never for one character', async () => {
    mount(<MarketView />);
    type(input(), 'bb');
    expect($('.addsym .dim').textContent).toBe('…');
    act(() => void vi.advanceTimersByTime(300));
    type(input(), 'b');
    expect($('.addsym .dim')).toBeNull();
    act(() => void vi.advanceTimersByTime(1000));
    expect(searches).toEqual([]);
    type(input(), ' bbni ');
    act(() => void vi.advanceTimersByTime(379));
    expect(searches).toEqual([]);
    act(() => void vi.advanceTimersByTime(1));
    expect(searches.map((s) => s.query)).toEqual(['bbni']);
    await reply(0, [{ symbol: 'BBNI.JK', name: 'Bank Negara', exchange: 'JKT', kind: 'EQUITY' }]);
    expect(texts('.drop button')).toEqual(['BBNI.JKBank NegaraJKT']);
    click($('.drop button'));
    expect(settingsStore.get().watch.at(-1)).toEqual({ symbol: 'BBNI.JK', label: 'BBNI', group: 'idx', pinned: false });
    expect(marketViewState.get()).toEqual({ group: 'all', selected: 'BBNI.JK' });
    expect(input().value).toBe('');
  });

  it('shows only the newest answer, none after a choice, and none for a failed search', async () => {
    mount(<MarketView />);
    type(input(), 'sol');
    act(() => void vi.advanceTimersByTime(380));
    type(input(), 'sola');
    act(() => void vi.advanceTimersByTime(380));
    const sol = { symbol: 'SOL-USD', name: 'Solana', exchange: 'CCC', kind: 'CRYPTOCURRENCY' };
    await reply(1, [sol]);
    await reply(0, [{ ...sol, symbol: 'OLD' }]);
    expect(texts('.drop b')).toEqual(['SOL-USD']);
    const before = settingsStore.get().watch;
    type(input(), 'solan');
    act(() => void vi.advanceTimersByTime(380));
    click($('.drop button'));
    expect(settingsStore.get().watch).toBe(before);
    expect(marketViewState.get().selected).toBe('SOL-USD');
    await reply(2, [sol]);
    expect($('.drop')).toBeNull();
    host.fail('search_symbols', 'gagal');
    type(input(), 'xx');
    await act(async () => void (await vi.advanceTimersByTimeAsync(380)));
    expect($('.drop')).toBeNull();
  });

  it('draws no more hits than the host asks the service for, however many come', async () => {
    mount(<MarketView />);
    type(input(), 'aa');
    act(() => void vi.advanceTimersByTime(380));
    const many = Array.from({ length: 50_000 }, (_, i) => ({ symbol: `S${i}`, name: `Name ${i}`, exchange: 'X', kind: 'EQUITY' }));
    await reply(0, many);
    expect(texts('.drop b')).toEqual(many.slice(0, 10).map((h) => h.symbol));
  });
});

describe('MarketTicker', () => {
  it('waits for a pinned quote, then scrolls two copies over max(14, 6 × items) s', () => {
    mount(<MarketTicker />);
    expect(root.textContent).toBe('Loading prices…');
    setQuotes(btc);
    const track = $('.marquee-track');
    expect(track.style.animationDuration).toBe('14s');
    expect($$('.tk-row').map((r) => r.getAttribute('aria-hidden'))).toEqual([null, 'true']);
    expect(texts('.tk-row:first-child .tk')).toEqual(['BTC$69,501+0.73%']);
    setQuotes(btc, usd, q('ETH-USD', 1), q('^JKSE', 7_000, { currency: 'IDR' }), q('^GSPC', 5_412.3), q('GC=F', 2_400));
    expect($('.marquee-track')).toBe(track);
    expect(track.style.animationDuration).toBe('36s');
    expect(texts('.tk-row:first-child .tk em')).toEqual(['$69,501', '$1.00', '7,000', '5,412', '$2,400', '16,000']);
  });
});

describe('HomeMarketCard', () => {
  it('shows the chosen rows in order, counting an unknown symbol but drawing nothing for it', () => {
    mount(<HomeMarketCard />);
    act(() => settingsStore.set({ homeMarket: ['XAU-IDR-G', 'PEP', 'BTC-USD', '^JKSE'] }));
    setQuotes(btc, usd, q('GC=F', 2_400), q('^JKSE', 7_250.4, { currency: 'IDR' }));
    expect(texts('.mini-row b')).toEqual(['Gold /g', 'BTC', 'IHSG']);
    expect(texts('.mini-row .num')).toEqual(['Rp 1.2M', '$69,501', '7,250']);
    click($('.b-market'));
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'market' });
  });

  it.each([
    [[], 'idle', 'Pick items in Settings > Market'],
    [['BTC-USD'], 'error', "Couldn't load prices"],
    [['BTC-USD'], 'loading', 'Loading prices…'],
  ])('with %j and %s says %s', (home, state, text) => {
    mount(<HomeMarketCard />);
    act(() => settingsStore.set({ homeMarket: home }));
    act(() => quotesStore.set({ quotesState: state as 'idle' }));
    expect($('.empty').textContent).toBe(text);
  });
});

describe('MarketSettingsTab', () => {
  it('fades a seventh pick, pins from the list, and renders malformed stored fields mended', () => {
    const mem = memoryStorage({
      [settingsKey]: JSON.stringify({ watch: [{ symbol: 'AAPL' }, 4], homeMarket: {}, priceAlerts: 'x' }),
    });
    mount(<MarketSettingsTab />, mem.get);
    expect(texts('.wl-g .wl-i button:first-child').slice(0, 1)).toEqual(['AAPL']);
    act(() => settingsStore.set({ homeMarket: ['A', 'B', 'C', 'D', 'E', 'F'] }));
    const pill = $$('.wl-i').find((p) => p.textContent === 'Gold /g')!;
    expect(pill.style.opacity).toBe('0.45');
    expect(pill.querySelector('button')!.title).toBe('Up to 6 items');
    click($('.wl-g .wl-i button'));
    expect(settingsStore.get().watch[0]!.pinned).toBe(true);
    click($$('.seg button')[3]!);
    expect(settingsStore.get().refreshSec).toBe(300);
  });
});

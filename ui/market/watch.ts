// The watch list's edits, the search's hits and the view's remembered place.
// Every edit writes the settings at once; the quote loop follows the symbols.
import { invokeSafe, isDesktop } from '../host/bridge';
import type { SearchHit } from '../host/contract';
import type { MarketGroup, WatchItem } from '../state/records';
import { createStore, type Store } from '../state/store';
import { settingsStore } from '../state/stores';
import { defaultWatchList } from './defaults';

export const marketGroups: readonly MarketGroup[] = ['crypto', 'idx', 'us', 'metal', 'fx'];

export interface MarketViewState {
  group: 'all' | MarketGroup;
  selected: string | null;
}

// Made afresh with the page's stores; lives as long as the page.
export let marketViewState: Store<MarketViewState>;

export function createMarketStores(): void {
  marketViewState = createStore<MarketViewState>({ group: 'all', selected: null });
}

export function groupOfHit(hit: Pick<SearchHit, 'symbol' | 'kind'>): MarketGroup {
  if (hit.kind === 'CRYPTOCURRENCY') return 'crypto';
  if (hit.kind === 'CURRENCY') return 'fx';
  if (hit.kind === 'FUTURE') return 'metal';
  return hit.symbol.endsWith('.JK') ? 'idx' : 'us';
}

/** The symbol without one trailing ".JK", "-USD", "=X" or "=F". */
export function hitLabel(symbol: string): string {
  return symbol.replace(/(\.JK|-USD|=X|=F)$/, '');
}

/** The service's hits for a text; none on failure. The preview answers one made-up hit. */
export async function lookupSymbols(text: string): Promise<SearchHit[]> {
  if (!isDesktop) {
    const symbol = text.trim().toUpperCase();
    return symbol ? [{ symbol, name: `${symbol} (demo)`, exchange: 'DEMO', kind: 'EQUITY' }] : [];
  }
  const hits = await invokeSafe('search_symbols', { query: text });
  return Array.isArray(hits) ? hits : [];
}

/** Adds a chosen hit unless it is watched already, and selects it. */
export function chooseHit(hit: SearchHit): void {
  settingsStore.set((s) =>
    s.watch.some((w) => w.symbol === hit.symbol)
      ? {}
      : { watch: [...s.watch, { symbol: hit.symbol, label: hitLabel(hit.symbol), group: groupOfHit(hit), pinned: false }] },
  );
  marketViewState.set({ selected: hit.symbol, group: 'all' });
}

export function togglePinned(symbol: string): void {
  settingsStore.set((s) => ({ watch: s.watch.map((w) => (w.symbol === symbol ? { ...w, pinned: !w.pinned } : w)) }));
}

/** Removes the item only: its home place, alerts and kept quote stay. */
export function removeWatch(symbol: string): void {
  settingsStore.set((s) => ({ watch: s.watch.filter((w) => w.symbol !== symbol) }));
}

export function restoreDefaultWatch(): void {
  settingsStore.set({ watch: defaultWatchList.map((w) => ({ ...w })) });
}

const isText = (v: unknown): v is string => typeof v === 'string';
const asRecord = (v: unknown): Record<string, unknown> | null =>
  typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Record<string, unknown>) : null;

function repairWatch(list: unknown[]): WatchItem[] {
  const seen = new Set<string>();
  const out: WatchItem[] = [];
  for (const raw of list) {
    const r = asRecord(raw);
    if (!r || !isText(r.symbol) || seen.has(r.symbol)) continue;
    seen.add(r.symbol);
    const symbol = r.symbol;
    const group = marketGroups.includes(r.group as MarketGroup)
      ? (r.group as MarketGroup)
      : symbol.endsWith('.JK')
        ? 'idx'
        : 'us';
    out.push({ symbol, label: isText(r.label) ? r.label : symbol, group, pinned: r.pinned === true });
  }
  return out;
}

/**
 * A stored record of another shape would reach the wiring, the edge colour and
 * every market view; lists of the wrong kind load their defaults and items
 * without a text symbol (or id) are dropped.
 */
export function repairMarketSettings(
  loaded: { watch: unknown; homeMarket: unknown; priceAlerts: unknown },
  defaults: { watch: WatchItem[]; homeMarket: string[] },
) {
  const watch = Array.isArray(loaded.watch) ? repairWatch(loaded.watch) : defaults.watch.map((w) => ({ ...w }));
  const homeMarket = Array.isArray(loaded.homeMarket) ? loaded.homeMarket.filter(isText) : [...defaults.homeMarket];
  const priceAlerts = Array.isArray(loaded.priceAlerts)
    ? loaded.priceAlerts.filter((a) => {
        const r = asRecord(a);
        return !!r && isText(r.id) && isText(r.symbol);
      })
    : [];
  return { watch, homeMarket, priceAlerts };
}

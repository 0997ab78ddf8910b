// The watch list's edits, the search's hits and the view's remembered place.
// Every edit writes the settings at once; the quote loop follows the symbols.
import { invokeSafe, isDesktop } from '../host/bridge';
import type { SearchHit } from '../host/contract';
import type { MarketGroup, Settings, WatchItem } from '../state/records';
import { changedFields, clampInt, freshId, isBool, isFiniteNumber, isRecord, isText, keepWhere, uniqueNames } from '../state/repair';
import { createStore, type Store } from '../state/store';
import { settingsStore } from '../state/stores';
import { defaultWatchList } from './defaults';
import type { PriceAlert } from './records';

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

/** Hits the host asks the service for, and the most the list ever draws. */
export const maxSearchHits = 10;

/** The service's hits for a text; none on failure. The preview answers one made-up hit. */
export async function lookupSymbols(text: string): Promise<SearchHit[]> {
  if (!isDesktop) {
    const symbol = text.trim().toUpperCase();
    return symbol ? [{ symbol, name: `${symbol} (demo)`, exchange: 'DEMO', kind: 'EQUITY' }] : [];
  }
  const hits = await invokeSafe('search_symbols', { query: text });
  // A service that sends thousands anyway would have every one drawn.
  return Array.isArray(hits) ? hits.slice(0, maxSearchHits) : [];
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

/** The refresh period's bounds: the quote loop's own floor, and the longest choice of the settings tab. */
export const refreshSecRange = [15, 300] as const;

/** A well-formed item as stored, the same object; one with a text symbol mended; else null. */
function watchItem(raw: unknown): WatchItem | null {
  if (!isRecord(raw) || !isText(raw.symbol)) return null;
  const symbol = raw.symbol;
  const group = marketGroups.includes(raw.group as MarketGroup)
    ? (raw.group as MarketGroup)
    : symbol.endsWith('.JK')
      ? 'idx'
      : 'us';
  const label = isText(raw.label) ? raw.label : symbol;
  const pinned = raw.pinned === true;
  if (raw.group === group && raw.label === label && raw.pinned === pinned) return raw as unknown as WatchItem;
  return { ...raw, symbol, label, group, pinned };
}

/** Each symbol once, its first item kept; items without a text symbol dropped. */
function repairWatch(list: unknown[]): WatchItem[] {
  const seen = new Set<string>();
  const out: WatchItem[] = [];
  for (const raw of list) {
    const item = watchItem(raw);
    if (!item || seen.has(item.symbol)) continue;
    seen.add(item.symbol);
    out.push(item);
  }
  return out.length === list.length && out.every((w, i) => w === list[i]) ? (list as WatchItem[]) : out;
}

/**
 * A threshold the alert check can test and name: a symbol, a finite price
 * above 0 and a known direction. A missing id is made up, a missing label is
 * the symbol, and an alert not marked active is inactive.
 */
function priceAlert(raw: unknown): PriceAlert | null {
  if (!isRecord(raw) || !isText(raw.symbol)) return null;
  if (raw.dir !== 'above' && raw.dir !== 'below') return null;
  if (!isFiniteNumber(raw.price) || raw.price <= 0) return null;
  const id = isText(raw.id) ? raw.id : freshId();
  const label = isText(raw.label) ? raw.label : raw.symbol;
  const active = raw.active === true;
  if (raw.id === id && raw.label === label && raw.active === active) return raw as unknown as PriceAlert;
  return { ...(raw as unknown as PriceAlert), id, label, active };
}

function repairAlerts(list: unknown[]): PriceAlert[] {
  const out = list.flatMap((raw) => {
    const a = priceAlert(raw);
    return a ? [a] : [];
  });
  return uniqueNames(out.length === list.length && out.every((a, i) => a === list[i]) ? (list as PriceAlert[]) : out, 'id');
}

/**
 * A stored record of another shape would reach the wiring, the edge colour and
 * every market view: lists that are not lists load their defaults, items and
 * alerts that cannot be used are dropped, and the refresh period is kept
 * where a timer can follow it. Answers only the fields it changed.
 */
export function repairMarketSettings(loaded: Settings, defaults: Settings): Partial<Settings> {
  return changedFields(loaded, {
    watch: Array.isArray(loaded.watch) ? repairWatch(loaded.watch) : defaults.watch.map((w) => ({ ...w })),
    homeMarket: Array.isArray(loaded.homeMarket) ? keepWhere(loaded.homeMarket, isText) : [...defaults.homeMarket],
    priceAlerts: Array.isArray(loaded.priceAlerts) ? repairAlerts(loaded.priceAlerts) : [],
    refreshSec: clampInt(loaded.refreshSec, ...refreshSecRange, defaults.refreshSec),
    cryptoInIdr: isBool(loaded.cryptoInIdr) ? loaded.cryptoInIdr : defaults.cryptoInIdr,
  });
}

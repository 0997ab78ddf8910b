// The market view: quotes by group, a detail of the chosen one, and the search.
import { useLayoutEffect, useRef } from 'preact/hooks';
import { isDesktop } from '../host/bridge';
import { fmtClock } from '../i18n/format';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Empty, Sparkline } from '../kit/primitives';
import { extent } from '../kit/sparkline';
import { useQuotes } from '../state/live';
import { useStore } from '../state/store';
import { useSettings } from '../state/stores';
import { refreshQuotesNow } from '../wiring/wiring';
import { isMarketStale, sparkUp } from './derive';
import { homeMarketLimit, toggleHomeMarket } from './homeMarket';
import { QuotePct, QuoteSpark } from './parts';
import { PriceAlertEditor } from './PriceAlertEditor';
import { changeText, quotePriceText } from './price';
import { marketRows, type MarketRow } from './rows';
import { SymbolSearch } from './SymbolSearch';
import { marketGroups, marketViewState, removeWatch, togglePinned } from './watch';
import './market.css';

export const groupLabels = {
  crypto: 'Kripto',
  idx: 'Saham ID',
  us: 'Saham US',
  metal: 'Emas & Perak',
  fx: 'Kurs',
} as const;

const tone = (v: number) => (v > 0 ? 'up' : v < 0 ? 'down' : '');

/** Scrolls the list just enough to show the whole row; a row in view stays put. */
function showRow(list: HTMLElement, symbol: string): void {
  const row = [...list.querySelectorAll<HTMLElement>('.mrow')].find((r) => r.dataset.symbol === symbol);
  if (!row) return;
  const l = list.getBoundingClientRect();
  const r = row.getBoundingClientRect();
  if (r.top < l.top) list.scrollTop -= l.top - r.top;
  else if (r.bottom > l.bottom) list.scrollTop += Math.min(r.bottom - l.bottom, r.top - l.top);
}

export function HomeToggleButton({ symbol }: { symbol: string }) {
  const home = useSettings((s) => s.homeMarket);
  const on = home.includes(symbol);
  const full = !on && home.length >= homeMarketLimit;
  return (
    <button
      type="button"
      class={on ? 'btn on' : 'btn'}
      disabled={full}
      title={full ? localize('Maksimal {n} item', { n: homeMarketLimit }) : undefined}
      onClick={() => toggleHomeMarket(symbol)}
    >
      <Icon name="home" size={13} />
      {localize(on ? 'Tampil di Beranda' : 'Tampilkan di Beranda')}
    </button>
  );
}

export function MarketDetail({ row }: { row: MarketRow }) {
  const { q, symbol } = row;
  const highLow = extent(q.spark) ?? { min: q.price, max: q.price };
  const figures: [string, string][] = [
    [localize('Tinggi'), quotePriceText(q, symbol, false, highLow.max)],
    [localize('Rendah'), quotePriceText(q, symbol, false, highLow.min)],
    [localize('Tutup sebelumnya'), quotePriceText(q, symbol, false, q.prevClose)],
    [localize('Simbol'), row.derived ? 'spot' : symbol],
  ];
  return (
    <div class="mk-detail">
      <div class="mk-dh">
        <div>
          <h3 dir="auto">{row.label}</h3>
          {row.failed ? (
            <div class="down">{localize('Harga tidak terbaca')}</div>
          ) : (
            <div class="dim" dir="auto">
              {q.name}
            </div>
          )}
        </div>
        {isMarketStale(q) && <span class="chip">{localize('pasar tutup')}</span>}
      </div>
      <div class="mk-price num">{quotePriceText(q, symbol)}</div>
      <div class="mk-chg">
        <QuotePct v={q.changePct} />
        <span class={`num ${tone(q.changePct)}`}>{changeText(q.change, q.price)}</span>
        <span class="dim">{localize('hari ini')}</span>
      </div>
      <div class="mk-chart">
        <Sparkline values={q.spark} width={300} height={86} up={sparkUp(q.changePct)} area lineWidth={2} base={q.prevClose} />
      </div>
      <div class="mk-figs">
        {figures.map(([title, value]) => (
          <div key={title}>
            <div class="mk-ft">{title}</div>
            <div class="num">{value}</div>
          </div>
        ))}
      </div>
      <p class="mk-note">
        {localize(
          row.derived
            ? 'Harga spot (XAU/XAG × USD/IDR ÷ 31,1035 g). Belum termasuk premi ritel seperti harga Antam.'
            : 'Data tertunda sekitar 15 menit untuk sebagian bursa.',
        )}
      </p>
      <PriceAlertEditor row={row} key={symbol} />
      <div class="mk-btns">
        <HomeToggleButton symbol={symbol} />
        {row.item && (
          <>
            <button type="button" class={row.item.pinned ? 'btn on' : 'btn'} onClick={() => togglePinned(symbol)}>
              <Icon name="pin" size={13} />
              {localize(row.item.pinned ? 'Di ticker notch' : 'Pin ke notch')}
            </button>
            <button type="button" class="btn danger" onClick={() => removeWatch(symbol)}>
              <Icon name="trash" size={13} />
              {localize('Hapus')}
            </button>
          </>
        )}
      </div>
    </div>
  );
}

function StatusText({ failed }: { failed: number }) {
  const state = useQuotes((s) => s.quotesState);
  const at = useQuotes((s) => s.quotesAt);
  if (!isDesktop) return <span class="dim">{localize('DATA DEMO')}</span>;
  if (state === 'loading') return <span class="dim">{localize('memuat…')}</span>;
  if (at <= 0) return null;
  const t = fmtClock(at);
  if (failed > 0) return <span class="down">{localize('diperbarui {t} · {n} tanpa harga', { t, n: failed })}</span>;
  return <span class="dim">{localize('diperbarui {t}', { t })}</span>;
}

export function MarketView() {
  const watch = useSettings((s) => s.watch);
  const cryptoInIdr = useSettings((s) => s.cryptoInIdr);
  const quotes = useQuotes((s) => s.quotes);
  const quotesState = useQuotes((s) => s.quotesState);
  const missing = useQuotes((s) => s.quotesMissing);
  const { group, selected } = useStore(marketViewState, (s) => s);
  const rows = marketRows(watch, quotes, group, cryptoInIdr, missing);
  const failedSet = new Set(missing);
  const failed = watch.filter((w) => failedSet.has(w.symbol)).length;
  const current = rows.find((r) => r.symbol === selected) ?? rows[0];
  const list = useRef<HTMLDivElement>(null);
  // A row that becomes the current one, a symbol just added from the search among them, is shown.
  useLayoutEffect(() => {
    if (list.current && current) showRow(list.current, current.symbol);
  }, [current?.symbol]);
  return (
    <div class="market">
      <div class="mk-top">
        <div class="chips">
          {(['all', ...marketGroups] as const).map((g) => (
            <button
              type="button"
              key={g}
              class={g === group ? 'chip-b on' : 'chip-b'}
              onClick={() => marketViewState.set({ group: g })}
            >
              {localize(g === 'all' ? 'Semua' : groupLabels[g])}
            </button>
          ))}
        </div>
        <div class="mk-r">
          <StatusText failed={failed} />
          <button type="button" class="icon-btn sm" title={localize('Muat ulang')} onClick={refreshQuotesNow}>
            <Icon name="refresh" size={14} />
          </button>
        </div>
      </div>
      <div class="mk-body">
        <div class="mk-list" ref={list}>
          <SymbolSearch />
          {rows.length === 0 ? (
            <Empty icon="chart" size={22}>
              {localize(
                quotesState === 'error' ? 'Gagal memuat harga. Periksa koneksi internet.' : 'Memuat harga…',
              )}
            </Empty>
          ) : (
            rows.map((r) => (
              <button
                type="button"
                key={r.symbol}
                class={r === current ? 'mrow on' : 'mrow'}
                data-symbol={r.symbol}
                onClick={() => marketViewState.set({ selected: r.symbol })}
              >
                <span class="mrow-l">
                  <b dir="auto">{r.label}</b>
                  {r.failed ? (
                    <span class="mrow-n down">{localize('Harga tidak terbaca')}</span>
                  ) : (
                    <span class="mrow-n" dir="auto">
                      {r.q.name}
                    </span>
                  )}
                </span>
                <QuoteSpark q={r.q} width={64} height={22} />
                <span class="num mrow-p">{quotePriceText(r.q, r.symbol, true)}</span>
                <QuotePct v={r.q.changePct} />
              </button>
            ))
          )}
        </div>
        {current && <MarketDetail row={current} />}
      </div>
    </div>
  );
}

// The closed island's market slot: the pinned quotes scrolling past.
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { quoteOf, useQuotes } from '../state/live';
import { useSettings } from '../state/stores';
import { toIdrQuote } from './derive';
import { QuotePct } from './parts';
import { tickerPriceText } from './price';
import './ticker.css';

/** Seconds for one copy to pass: 6 s an item, at least 14. */
export function tickerSeconds(items: number): number {
  return Math.max(14, 6 * items);
}

export function MarketTicker() {
  const watch = useSettings((s) => s.watch);
  const cryptoInIdr = useSettings((s) => s.cryptoInIdr);
  const quotes = useQuotes((s) => s.quotes);
  const items = watch.flatMap((w) => {
    const q = w.pinned ? quoteOf(quotes, w.symbol) : undefined;
    return q ? [{ w, q: toIdrQuote(q, cryptoInIdr, quotes) }] : [];
  });
  if (items.length === 0) {
    return (
      <>
        <Icon name="chart" size={15} />
        <span class="dim">{localize('Memuat harga…')}</span>
      </>
    );
  }
  const row = (hidden: boolean) => (
    <div class="tk-row" aria-hidden={hidden ? 'true' : undefined}>
      {items.map(({ w, q }) => (
        <span class="tk" key={w.symbol}>
          <b dir="auto">{w.label}</b>
          <em class="num">{tickerPriceText(q, w.symbol)}</em>
          <QuotePct v={q.changePct} />
        </span>
      ))}
    </div>
  );
  // The track element stays the same across refreshes, so the scroll never restarts;
  // only a new item count changes its duration. The motion-off rule still wins.
  return (
    <>
      <Icon name="chart" size={15} class="slot-ic" />
      <div class="marquee">
        <div class="marquee-track" style={{ animationDuration: `${tickerSeconds(items.length)}s` }}>
          {row(false)}
          {row(true)}
        </div>
      </div>
    </>
  );
}

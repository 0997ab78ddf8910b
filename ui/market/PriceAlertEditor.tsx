// The row's price alerts and the form that adds one.
import { useState } from 'preact/hooks';
import { localize } from '../i18n/language';
import { randomId } from '../i18n/time';
import { Icon } from '../kit/icons';
import { useQuotes } from '../state/live';
import { useSettings } from '../state/stores';
import { findQuote } from './derive';
import { alertPriceText } from './price';
import { addPriceAlert, deletePriceAlert, parseTargetPrice, rearmPriceAlert } from './priceAlerts';
import type { MarketRow } from './rows';

export function PriceAlertEditor({ row }: { row: MarketRow }) {
  const quotes = useQuotes((s) => s.quotes);
  const all = useSettings((s) => s.priceAlerts);
  const [dir, setDir] = useState<'above' | 'below'>('above');
  const [text, setText] = useState('');
  // Thresholds are in the raw quote's currency: dollars for crypto even when rupiah is shown.
  const ref = findQuote(row.symbol, quotes) ?? row.q;
  const mine = all.filter((a) => a.symbol === row.symbol);

  const add = () => {
    const t = parseTargetPrice(text);
    if (!Number.isFinite(t) || t <= 0) return;
    addPriceAlert({ id: randomId(), symbol: row.symbol, label: row.label, dir, price: t });
    setText('');
  };

  return (
    <div class="pa">
      <div class="pa-h">
        {localize('Alert harga (')}
        {ref.currency || localize('poin')})
      </div>
      {mine.map((a) => (
        <div class={a.active ? 'pa-i' : 'pa-i off'} key={a.id}>
          <Icon name="bell" size={12} />
          <span class="num">
            {a.dir === 'above' ? '≥' : '≤'} {alertPriceText(row.symbol, a.price, ref.currency)}
          </span>
          <span class="pa-s">{localize(a.active ? 'aktif' : 'terpicu')}</span>
          {!a.active && (
            <button type="button" class="linkish" onClick={() => rearmPriceAlert(a.id)}>
              {localize('aktifkan lagi')}
            </button>
          )}
          <button
            type="button"
            class="icon-btn sm pa-x"
            aria-label={localize('Hapus alert')}
            onClick={() => deletePriceAlert(a.id)}
          >
            <Icon name="x" size={12} />
          </button>
        </div>
      ))}
      <form
        class="pa-f"
        onSubmit={(e) => {
          e.preventDefault();
          add();
        }}
      >
        <select value={dir} onChange={(e) => setDir(e.currentTarget.value === 'below' ? 'below' : 'above')}>
          <option value="above">{localize('naik ke ≥')}</option>
          <option value="below">{localize('turun ke ≤')}</option>
        </select>
        <input
          type="text"
          inputMode="decimal"
          value={text}
          placeholder={alertPriceText(row.symbol, ref.price, ref.currency)}
          onInput={(e) => setText(e.currentTarget.value)}
        />
        <button type="submit" class="icon-btn sm" disabled={text.trim() === ''} aria-label={localize('Tambah alert')}>
          <Icon name="plus" size={12} />
        </button>
      </form>
    </div>
  );
}

// The home grid's market card: up to six chosen quotes.
import { localize } from '../i18n/language';
import { Card, Empty } from '../kit/primitives';
import { useQuotes } from '../state/live';
import { openView, useSettings } from '../state/stores';
import { QuotePct, QuoteSpark } from './parts';
import { tickerPriceText } from './price';
import { homeRows } from './rows';
import './market.css';

export function HomeMarketCard() {
  const home = useSettings((s) => s.homeMarket);
  const watch = useSettings((s) => s.watch);
  const cryptoInIdr = useSettings((s) => s.cryptoInIdr);
  const quotes = useQuotes((s) => s.quotes);
  const state = useQuotes((s) => s.quotesState);
  const rows = homeRows(home, watch, quotes, cryptoInIdr);
  let body;
  if (home.length === 0) body = <Empty icon="chart">{localize('Pilih item di Pengaturan > Market')}</Empty>;
  else if (rows.length === 0)
    body = <Empty icon="chart">{localize(state === 'error' ? 'Gagal memuat harga' : 'Memuat harga…')}</Empty>;
  else
    body = (
      <div class="mini-list">
        {rows.map((r) => (
          <div class="mini-row" key={r.symbol}>
            <b dir="auto">{r.label}</b>
            <QuoteSpark q={r.q} width={58} height={20} />
            <span class="num">{tickerPriceText(r.q, r.symbol)}</span>
            <QuotePct v={r.q.changePct} />
          </div>
        ))}
      </div>
    );
  return (
    <Card
      class="b-market mk-card"
      title="Market"
      icon="chart"
      right={state === 'demo' ? <span class="chip">DEMO</span> : undefined}
      onClick={() => openView('market')}
    >
      {body}
    </Card>
  );
}

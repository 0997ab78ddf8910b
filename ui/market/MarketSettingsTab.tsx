// The settings tab: refresh period, rupiah display, the watch list and the home card's symbols.
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Segmented, Toggle } from '../kit/primitives';
import { SettingRow } from '../settings/SettingRow';
import { setSettings, useSettings } from '../state/stores';
import { gramSymbols } from './derive';
import { homeMarketLimit, toggleHomeMarket } from './homeMarket';
import { groupLabels } from './MarketView';
import { marketGroups, removeWatch, restoreDefaultWatch, togglePinned } from './watch';
import './market.css';

const periods = [
  { value: '30', label: () => localize('30d') },
  { value: '60', label: () => '1m' },
  { value: '120', label: () => '2m' },
  { value: '300', label: () => '5m' },
] as const;

export function HomeMarketPicker() {
  const home = useSettings((s) => s.homeMarket);
  const watch = useSettings((s) => s.watch);
  const pills = [
    ...watch.map((w) => ({ symbol: w.symbol, label: w.label })),
    { symbol: gramSymbols[0], label: localize('Emas /g') },
    { symbol: gramSymbols[1], label: localize('Perak /g') },
  ];
  const full = home.length >= homeMarketLimit;
  return (
    <div class="wl">
      <div class="st-label">
        {localize('Tampil di kartu Market Beranda')} ({home.length}/{homeMarketLimit})
      </div>
      <div class="wl-g">
        {pills.map((p) => {
          const on = home.includes(p.symbol);
          const blocked = !on && full;
          return (
            <span key={p.symbol} class={on ? 'wl-i on' : 'wl-i'} style={blocked ? { opacity: 0.45 } : undefined}>
              <button
                type="button"
                title={blocked ? localize('Maksimal {n} item', { n: homeMarketLimit }) : localize('Tampilkan di Beranda')}
                dir="auto"
                onClick={() => toggleHomeMarket(p.symbol)}
              >
                {p.label}
              </button>
            </span>
          );
        })}
      </div>
    </div>
  );
}

export function MarketSettingsTab() {
  const refreshSec = useSettings((s) => s.refreshSec);
  const cryptoInIdr = useSettings((s) => s.cryptoInIdr);
  const watch = useSettings((s) => s.watch);
  return (
    <div class="mk-settings">
      <SettingRow label={localize('Perbarui harga tiap')}>
        <Segmented
          value={String(refreshSec)}
          options={periods.map((p) => ({ value: p.value, label: p.label() }))}
          onChange={(v) => setSettings({ refreshSec: Number(v) })}
        />
      </SettingRow>
      <SettingRow label={localize('Kripto dalam Rupiah')} desc={localize('Konversi dari USD memakai kurs USD/IDR terkini.')}>
        <Toggle on={cryptoInIdr} onChange={(on) => setSettings({ cryptoInIdr: on })} />
      </SettingRow>
      <div class="wl">
        {marketGroups.map((g) => {
          const items = watch.filter((w) => w.group === g);
          if (items.length === 0) return null;
          return (
            <div class="wl-g" key={g}>
              <span class="wl-gl">{localize(groupLabels[g])}</span>
              {items.map((w) => (
                <span class={w.pinned ? 'wl-i on' : 'wl-i'} key={w.symbol}>
                  <button
                    type="button"
                    dir="auto"
                    title={localize('Tampilkan di ticker notch')}
                    onClick={() => togglePinned(w.symbol)}
                  >
                    {w.label}
                  </button>
                  <button type="button" class="rm" aria-label={localize('Hapus')} onClick={() => removeWatch(w.symbol)}>
                    <Icon name="x" size={11} />
                  </button>
                </span>
              ))}
            </div>
          );
        })}
      </div>
      <p class="note small">
        {localize(
          'Klik nama untuk menyalakan / mematikan di ticker notch. Tambah simbol baru lewat kotak pencarian di tab Market.',
        )}
      </p>
      <HomeMarketPicker />
      <button type="button" class="btn" onClick={restoreDefaultWatch}>
        {localize('Kembalikan daftar bawaan')}
      </button>
    </div>
  );
}

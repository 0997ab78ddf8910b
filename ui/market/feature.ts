// Market: watch list, quotes, price alerts.
import type { Feature } from '../state/registry';
import { defaultWatchList } from './defaults';
import { MarketTicker } from './MarketTicker';
import { checkPriceAlerts } from './priceAlerts';
import { applyQuotes, refreshQuotes } from './quotes';
import { createMarketStores, repairMarketSettings } from './watch';

export const market: Feature = {
  id: 'market',
  rail: { icon: 'chart', label: () => 'Market' },
  view: () => import('./MarketView').then((m) => m.MarketView),
  homeCard: { area: 'b-market', icon: 'chart', card: () => import('./HomeMarketCard').then((m) => m.HomeMarketCard) },
  settingsTab: {
    id: 'market',
    label: () => 'Market',
    place: 30,
    body: () => import('./MarketSettingsTab').then((m) => m.MarketSettingsTab),
  },
  slot: { id: 'market', widget: MarketTicker },
  handlers: { loadQuotes: refreshQuotes, applyQuotes, checkPriceAlerts },
  createStores: createMarketStores,
  settings: () => ({
    watch: defaultWatchList.map((w) => ({ ...w })),
    homeMarket: ['BTC-USD', 'ETH-USD', '^JKSE', '^GSPC', 'GC=F'],
    refreshSec: 60,
    cryptoInIdr: false,
    priceAlerts: [],
  }),
  repairSettings: (loaded, defaults) => {
    const fixed = repairMarketSettings(loaded, defaults);
    // Only the fields that changed, so a sound record stays the same object.
    return Object.fromEntries(
      Object.entries(fixed).filter(([k, v]) => JSON.stringify(v) !== JSON.stringify(loaded[k as keyof typeof fixed])),
    );
  },
  dictionary: {
    Kripto: 'Crypto',
    'Saham ID': 'ID Stocks',
    'Saham US': 'US Stocks',
    'Emas & Perak': 'Gold & Silver',
    Kurs: 'FX',
    Semua: 'All',
    'Emas spot /gram': 'Gold spot /gram',
    'Perak spot /gram': 'Silver spot /gram',
    'Emas /g': 'Gold /g',
    'Perak /g': 'Silver /g',
    'Memuat harga…': 'Loading prices…',
    'Gagal memuat harga. Periksa koneksi internet.': "Couldn't load prices. Check your internet connection.",
    'Gagal memuat harga': "Couldn't load prices",
    'Pilih item di Pengaturan > Market': 'Pick items in Settings > Market',
    'DATA DEMO': 'DEMO DATA',
    'memuat…': 'loading…',
    'pasar tutup': 'market closed',
    'hari ini': 'today',
    Tinggi: 'High',
    Rendah: 'Low',
    'Tutup sebelumnya': 'Previous close',
    Simbol: 'Symbol',
    'Harga spot (XAU/XAG × USD/IDR ÷ 31,1035 g). Belum termasuk premi ritel seperti harga Antam.':
      'Spot price (XAU/XAG × USD/IDR ÷ 31.1035 g). Does not include retail premiums such as Antam prices.',
    'Data tertunda sekitar 15 menit untuk sebagian bursa.': 'Data is delayed by about 15 minutes for some exchanges.',
    'Tampil di Beranda': 'Shown on Home',
    'Tampilkan di Beranda': 'Show on Home',
    'Maksimal {n} item': 'Up to {n} items',
    'Di ticker notch': 'In notch ticker',
    'Pin ke notch': 'Pin to notch',
    'Tambah saham / kripto (mis. BBNI, TSLA, SOL)': 'Add a stock / crypto (e.g. BBNI, TSLA, SOL)',
    'Alert harga (': 'Price alert (',
    poin: 'pts',
    aktif: 'active',
    terpicu: 'triggered',
    'aktifkan lagi': 're-enable',
    'Hapus alert': 'Delete alert',
    'Tambah alert': 'Add alert',
    'naik ke ≥': 'rises to ≥',
    'turun ke ≤': 'falls to ≤',
    'naik ke': 'rose to',
    'turun ke': 'fell to',
    'Alert harga:': 'Price alert:',
    'Perbarui harga tiap': 'Refresh prices every',
    '30d': '30s',
    'Kripto dalam Rupiah': 'Crypto in Rupiah',
    'Konversi dari USD memakai kurs USD/IDR terkini.': 'Converted from USD using the current USD/IDR rate.',
    'Tampilkan di ticker notch': 'Show in notch ticker',
    'Klik nama untuk menyalakan / mematikan di ticker notch. Tambah simbol baru lewat kotak pencarian di tab Market.':
      'Click a name to turn it on / off in the notch ticker. Add new symbols from the search box in the Market tab.',
    'Tampil di kartu Market Beranda': 'Shown on the Home market card',
    'Kembalikan daftar bawaan': 'Restore default list',
  },
};


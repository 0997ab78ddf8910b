// The watch list a new installation starts with.
import type { WatchItem } from '../state/records';

export const defaultWatchList: readonly WatchItem[] = [
  { symbol: 'BTC-USD', label: 'BTC', group: 'crypto', pinned: true },
  { symbol: 'ETH-USD', label: 'ETH', group: 'crypto', pinned: true },
  { symbol: 'SOL-USD', label: 'SOL', group: 'crypto', pinned: false },
  { symbol: 'BNB-USD', label: 'BNB', group: 'crypto', pinned: false },
  { symbol: 'XRP-USD', label: 'XRP', group: 'crypto', pinned: false },
  { symbol: '^JKSE', label: 'IHSG', group: 'idx', pinned: true },
  { symbol: 'BBCA.JK', label: 'BBCA', group: 'idx', pinned: false },
  { symbol: 'BBRI.JK', label: 'BBRI', group: 'idx', pinned: false },
  { symbol: 'BMRI.JK', label: 'BMRI', group: 'idx', pinned: false },
  { symbol: 'TLKM.JK', label: 'TLKM', group: 'idx', pinned: false },
  { symbol: 'ASII.JK', label: 'ASII', group: 'idx', pinned: false },
  { symbol: 'GOTO.JK', label: 'GOTO', group: 'idx', pinned: false },
  { symbol: '^GSPC', label: 'S&P 500', group: 'us', pinned: true },
  { symbol: '^IXIC', label: 'NASDAQ', group: 'us', pinned: false },
  { symbol: 'AAPL', label: 'AAPL', group: 'us', pinned: false },
  { symbol: 'NVDA', label: 'NVDA', group: 'us', pinned: false },
  { symbol: 'TSLA', label: 'TSLA', group: 'us', pinned: false },
  { symbol: 'MSFT', label: 'MSFT', group: 'us', pinned: false },
  // Stored as data and never translated.
  { symbol: 'GC=F', label: 'Emas', group: 'metal', pinned: true },
  { symbol: 'SI=F', label: 'Perak', group: 'metal', pinned: false },
  { symbol: 'IDR=X', label: 'USD/IDR', group: 'fx', pinned: true },
  { symbol: 'EURIDR=X', label: 'EUR/IDR', group: 'fx', pinned: false },
  { symbol: 'SGDIDR=X', label: 'SGD/IDR', group: 'fx', pinned: false },
  { symbol: 'JPYIDR=X', label: 'JPY/IDR', group: 'fx', pinned: false },
];

// Quotes for the browser preview, where no host can download any: each moves
// around a base price and stays the same per symbol within a clock hour.
import type { Quote } from '../host/contract';

const bases: Readonly<Record<string, number>> = {
  'BTC-USD': 69_500,
  'ETH-USD': 3_650,
  'SOL-USD': 168,
  'BNB-USD': 610,
  'XRP-USD': 0.52,
  '^JKSE': 7_250,
  'BBCA.JK': 9_850,
  'BBRI.JK': 4_720,
  'BMRI.JK': 6_300,
  'TLKM.JK': 3_080,
  'ASII.JK': 4_650,
  'GOTO.JK': 68,
  '^GSPC': 5_410,
  '^IXIC': 17_300,
  AAPL: 212,
  NVDA: 121,
  TSLA: 178,
  MSFT: 445,
  'GC=F': 2_380,
  'SI=F': 29.6,
  'IDR=X': 16_320,
  'EURIDR=X': 17_600,
  'SGDIDR=X': 12_080,
  'JPYIDR=X': 104,
};

const sparkLength = 28;

/** A small seeded generator, so an hour's numbers repeat for the same symbol. */
function seeded(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
}

function hash(text: string): number {
  let h = 2166136261;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619);
  return h >>> 0;
}

const inRupiah = (symbol: string) => symbol.endsWith('.JK') || symbol === '^JKSE' || /IDR=X$/.test(symbol);

export function demoQuotes(symbols: readonly string[], now = Date.now()): Quote[] {
  const hour = Math.floor(now / 3_600_000);
  return symbols.map((symbol) => {
    const rnd = seeded(hash(symbol) ^ hour);
    const base = bases[symbol] ?? 100;
    const prevClose = base * (1 + (rnd() - 0.5) * 0.04);
    const spark: number[] = [];
    let p = prevClose;
    for (let i = 0; i < sparkLength; i++) {
      p *= 1 + (rnd() - 0.5) * 0.008;
      spark.push(p);
    }
    const price = spark[sparkLength - 1]!;
    const change = price - prevClose;
    return {
      symbol,
      name: symbol,
      price,
      prevClose,
      change,
      changePct: (change / prevClose) * 100,
      currency: inRupiah(symbol) ? 'IDR' : 'USD',
      spark,
      ts: Math.floor(now / 1000),
    };
  });
}

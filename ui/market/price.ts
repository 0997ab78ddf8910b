// Price and number texts of the market: which formatter each place uses.
import type { Quote } from '../host/contract';
import { fmtNumber } from '../i18n/format';
import { localeTag, uiLanguage } from '../i18n/language';

const dash = '\u2014';

/** Indexes ("^…") and exchange rates ("…=X") are shown as bare numbers. */
export function isIndexOrFx(symbol: string): boolean {
  return symbol.startsWith('^') || symbol.endsWith('=X');
}

// Built once per locale; the page language never changes within a page.
const rupiahFormats = new Map<string, Intl.NumberFormat>();
let enGrouped: Intl.NumberFormat[] | undefined;

// Below this many rupiah whole rupiah would hide the figure (a token at Rp 0.378 would read
// "Rp 0", one at Rp 4.6 "Rp 5"), so smaller amounts keep three significant digits.
const smallRupiah = 100;

function rupiahText(value: number): string {
  const small = value !== 0 && Math.abs(value) < smallRupiah;
  const key = `${localeTag()}:${small ? 'small' : 'whole'}`;
  let f = rupiahFormats.get(key);
  if (!f) {
    const digits = small ? { maximumSignificantDigits: 3 } : { maximumFractionDigits: 0 };
    rupiahFormats.set(key, (f = new Intl.NumberFormat(localeTag(), digits)));
  }
  return f.format(small ? value : Math.round(value));
}

function enUs(compact: boolean): Intl.NumberFormat {
  enGrouped ??= [
    new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 }),
    new Intl.NumberFormat('en-US', { maximumFractionDigits: 0 }),
  ];
  return enGrouped[compact ? 1 : 0]!;
}

// Six decimals keep three significant digits down to 0.0001; below that a price keeps its first
// three significant digits instead (a 1e-9 token would otherwise read as zero), trailing zeros
// dropped as rupiah drops them. Past twenty decimals the figure is written with its exponent.
const mostDecimals = 20;

function smallDecimals(abs: number): number {
  return Math.max(6, Math.ceil(-Math.log10(abs)) + 2);
}

function smallText(abs: number): string {
  const decimals = smallDecimals(abs);
  if (decimals > mostDecimals) return String(Number(abs.toPrecision(3)));
  const text = abs.toFixed(decimals);
  return abs < 0.0001 ? text.replace(/0+$/, '') : text;
}

/** How many decimals the price text of a value below one shows; the change beside it shows as many. */
export function priceDecimals(value: number): number {
  const abs = Math.abs(value);
  if (!(abs < 1) || abs === 0) return 2;
  return abs >= 0.01 ? 4 : Math.min(mostDecimals, smallDecimals(abs));
}

/**
 * A money text: rupiah in the page's own forms, anything else with a currency mark. A value below
 * zero (a futures close can be) reads as its size with a minus sign in front ("−$37.63").
 */
export function fmtPrice(value: number, currency: string, compact = false): string {
  if (!Number.isFinite(value)) return dash;
  if (value < 0) return `\u2212${fmtPrice(-value, currency, compact)}`;
  const id = uiLanguage() === 'id';
  if (currency === 'IDR') {
    if (compact && value >= 1e9) return `Rp ${(value / 1e9).toFixed(2)}${id ? 'M' : 'B'}`;
    if (compact && value >= 1e6) return `Rp ${(value / 1e6).toFixed(1)}${id ? 'jt' : 'M'}`;
    return `Rp ${rupiahText(value)}`;
  }
  const prefix = currency === 'USD' || currency === '' ? '$' : `${currency} `;
  if (value >= 1000) return prefix + enUs(compact).format(value);
  if (value >= 1) return prefix + value.toFixed(2);
  if (value >= 0.01) return prefix + value.toFixed(4);
  if (value === 0) return prefix + value.toFixed(6);
  return prefix + smallText(value);
}

/** `fmtNumber`, with a dash for a value the host could not give as a number. */
export function marketNumber(value: number, decimals = 2): string {
  return Number.isFinite(value) ? fmtNumber(value, decimals) : dash;
}

const bareNumber = (value: number) => marketNumber(value, value > 1000 ? 0 : 2);

/** The ticker's and the home card's price text. */
export function tickerPriceText(q: Quote, symbol: string): string {
  return isIndexOrFx(symbol) ? bareNumber(q.price) : fmtPrice(q.price, q.currency, true);
}

/** The market list's and detail's price text; `value` stands in for the price (high, low, previous close). */
export function quotePriceText(q: Quote, symbol: string, compact = false, value = q.price): string {
  const rupiah = q.currency === 'IDR';
  if ((isIndexOrFx(symbol) && !rupiah) || (rupiah && symbol.endsWith('=X'))) return bareNumber(value);
  return fmtPrice(value, q.currency, compact);
}

/** Price texts of the alerts: rupiah rates are full rupiah amounts here. */
export function alertPriceText(symbol: string, value: number, currency: string): string {
  if (isIndexOrFx(symbol) && currency !== 'IDR') return marketNumber(value, 2);
  return fmtPrice(value, currency, false);
}

/**
 * The detail's absolute change: sign, then two decimals below 10, else none; beside a price below
 * one, as many decimals as that price shows, so a small price's change never reads as zero.
 */
export function changeText(change: number, price = NaN): string {
  if (!Number.isFinite(change)) return dash;
  const abs = Math.abs(change);
  const decimals = abs < 10 ? Math.max(2, Number.isFinite(price) ? priceDecimals(price) : 2) : 0;
  return `${change >= 0 ? '+' : '\u2212'}${fmtNumber(abs, decimals, Math.min(2, decimals))}`;
}

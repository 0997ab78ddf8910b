import { describe, expect, it } from 'vitest';
import type { Quote } from '../host/contract';
import { setPageLanguage } from '../i18n/language';
import { alertPriceText, changeText, fmtPrice, marketNumber, quotePriceText, tickerPriceText } from './price';

const quote = (price: number, currency: string): Quote =>
  ({ symbol: 'X', name: 'X', price, prevClose: price, change: 0, changePct: 0, currency, spark: [], ts: 0 }) as Quote;

describe('fmtPrice', () => {
  it.each([
    // value, currency, compact, Indonesian, English
    [NaN, 'USD', false, '—', '—'],
    [Infinity, 'IDR', true, '—', '—'],
    [null as unknown as number, 'EUR', false, '—', '—'],
    [999_999, 'IDR', true, 'Rp 999.999', 'Rp 999,999'],
    [1_000_000, 'IDR', true, 'Rp 1.0jt', 'Rp 1.0M'],
    [3_400_000, 'IDR', true, 'Rp 3.4jt', 'Rp 3.4M'],
    [2_500_000_000, 'IDR', true, 'Rp 2.50M', 'Rp 2.50B'],
    [2_500_000_000, 'IDR', false, 'Rp 2.500.000.000', 'Rp 2,500,000,000'],
    [16_320.4, 'IDR', false, 'Rp 16.320', 'Rp 16,320'],
    // Below 100 rupiah whole rupiah would hide the figure: three significant digits.
    [0.37825, 'IDR', true, 'Rp 0,378', 'Rp 0.378'],
    [0.0000123456, 'IDR', false, 'Rp 0,0000123', 'Rp 0.0000123'],
    [4.6, 'IDR', false, 'Rp 4,6', 'Rp 4.6'],
    [68, 'IDR', true, 'Rp 68', 'Rp 68'],
    [99.98, 'IDR', false, 'Rp 100', 'Rp 100'],
    [100.4, 'IDR', false, 'Rp 100', 'Rp 100'],
    [0, 'IDR', false, 'Rp 0', 'Rp 0'],
    [12.5, 'EUR', false, 'EUR 12.50', 'EUR 12.50'],
    [64_004.567, 'USD', false, '$64,004.57', '$64,004.57'],
    [64_004.567, 'USD', true, '$64,005', '$64,005'],
    [64_004.5, '', false, '$64,004.5', '$64,004.5'],
    [212.4, 'USD', false, '$212.40', '$212.40'],
    [0.52, 'USD', false, '$0.5200', '$0.5200'],
    [0.0001234, 'USD', false, '$0.000123', '$0.000123'],
    [0, 'USD', false, '$0.000000', '$0.000000'],
    // Below 0.0001 three significant digits in every currency, never a zero.
    [0.00002314, 'USD', false, '$0.0000231', '$0.0000231'],
    [1e-9, 'USD', false, '$0.000000001', '$0.000000001'],
    [4.2e-7, 'EUR', true, 'EUR 0.00000042', 'EUR 0.00000042'],
    [1.234e-30, '', false, '$1.23e-30', '$1.23e-30'],
    // A price below zero reads as its size with the sign in front.
    [-37.63, 'USD', false, '\u2212$37.63', '\u2212$37.63'],
    [-1234.5, 'EUR', true, '\u2212EUR 1,235', '\u2212EUR 1,235'],
    [-4.6, 'IDR', false, '\u2212Rp 4,6', '\u2212Rp 4.6'],
    [-3_400_000, 'IDR', true, '\u2212Rp 3.4jt', '\u2212Rp 3.4M'],
  ])('%s %s compact=%s', (value, currency, compact, id, en) => {
    setPageLanguage('id');
    expect(fmtPrice(value, currency, compact)).toBe(id);
    setPageLanguage('en');
    expect(fmtPrice(value, currency, compact)).toBe(en);
  });
});

describe('the place rules', () => {
  it.each([
    // symbol, price, currency, ticker/home id, en, list (compact) en, detail en, alert en
    ['^GSPC', 5412.3, 'USD', '5.412', '5,412', '5,412', '5,412', '5,412.30'],
    ['IDR=X', 16320.7, 'IDR', '16.321', '16,321', '16,321', '16,321', 'Rp 16,321'],
    ['AAPL', 999.5, 'USD', '$999.50', '$999.50', '$999.50', '$999.50', '$999.50'],
    ['^JKSE', 7250.4, 'IDR', '7.250', '7,250', 'Rp 7,250', 'Rp 7,250', 'Rp 7,250'],
    ['EURIDR=X', 17600, 'IDR', '17.600', '17,600', '17,600', '17,600', 'Rp 17,600'],
    ['BTC-USD', 69500.5, 'USD', '$69,501', '$69,501', '$69,501', '$69,500.5', '$69,500.5'],
    ['BBCA.JK', 9850, 'IDR', 'Rp 9.850', 'Rp 9,850', 'Rp 9,850', 'Rp 9,850', 'Rp 9,850'],
    ['^IXIC', 999.5, 'USD', '999,50', '999.50', '999.50', '999.50', '999.50'],
    // A dollar token shown in rupiah (0.00002314 USD at 16,345.5).
    ['SHIB-USD', 0.378234, 'IDR', 'Rp 0,378', 'Rp 0.378', 'Rp 0.378', 'Rp 0.378', 'Rp 0.378'],
  ])('%s at %s', (symbol, price, currency, tickerId, tickerEn, list, detail, alert) => {
    const q = quote(price, currency);
    setPageLanguage('id');
    expect(tickerPriceText(q, symbol)).toBe(tickerId);
    setPageLanguage('en');
    expect(tickerPriceText(q, symbol)).toBe(tickerEn);
    expect(quotePriceText(q, symbol, true)).toBe(list);
    expect(quotePriceText(q, symbol)).toBe(detail);
    expect(alertPriceText(symbol, price, currency)).toBe(alert);
  });

  it('shows a figure in place of the price, and a dash for a number the host could not give', () => {
    setPageLanguage('en');
    expect(quotePriceText(quote(5000, 'USD'), 'AAPL', false, 4800.25)).toBe('$4,800.25');
    expect(tickerPriceText(quote(null as unknown as number, 'USD'), '^GSPC')).toBe('—');
    expect(marketNumber(NaN)).toBe('—');
  });

  it.each([
    [-12.6, '\u221213', '\u221213'],
    [9.5, '+9,50', '+9.50'],
    [0, '+0,00', '+0.00'],
    [1234.5, '+1.235', '+1,235'],
  ])('the detail change %s', (change, id, en) => {
    setPageLanguage('id');
    expect(changeText(change)).toBe(id);
    setPageLanguage('en');
    expect(changeText(change)).toBe(en);
  });

  it.each([
    // change, price, Indonesian, English: as many decimals as the price shows
    [-1e-9, 2e-9, '\u22120,000000001', '\u22120.000000001'],
    [0.0012, 0.52, '+0,0012', '+0.0012'],
    [-12.6, 0.52, '\u221213', '\u221213'],
    [0.25, 212.4, '+0,25', '+0.25'],
  ])('the detail change %s beside a price of %s', (change, price, id, en) => {
    setPageLanguage('id');
    expect(changeText(change, price)).toBe(id);
    setPageLanguage('en');
    expect(changeText(change, price)).toBe(en);
  });

  it('shows high, low and previous close of a tiny price with their digits', () => {
    setPageLanguage('en');
    const q = { ...quote(1e-9, 'USD'), prevClose: 2e-9 };
    expect(quotePriceText(q, 'TINY-USD', false, q.prevClose)).toBe('$0.000000002');
    expect(tickerPriceText(q, 'TINY-USD')).toBe('$0.000000001');
  });
});

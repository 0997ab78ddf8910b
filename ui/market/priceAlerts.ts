// One-shot price thresholds: tested after every refresh that brought quotes;
// each one met peeks once with a tone and switches itself off.
import { localize } from '../i18n/language';
import { playSound } from '../kit/sound';
import { pushAlert } from '../state/alerts';
import { quotesStore } from '../state/live';
import { settingsStore } from '../state/stores';
import { findQuote } from './derive';
import { alertPriceText } from './price';
import type { PriceAlert } from './records';

export const priceAlertTtl = 12_000;

export function checkPriceAlerts(): void {
  const alerts = settingsStore.get().priceAlerts;
  if (!alerts.some((a) => a.active)) return;
  const quotes = quotesStore.get().quotes;
  const fired = new Set<string>();
  for (const a of alerts) {
    if (!a.active) continue;
    // Raw quotes only: a crypto threshold is in dollars even while rupiah is shown.
    const q = findQuote(a.symbol, quotes);
    // A price the host could not read (null) must neither fire nor switch the alert off.
    if (!q || typeof q.price !== 'number' || !Number.isFinite(q.price)) continue;
    const met = a.dir === 'above' ? q.price >= a.price : q.price <= a.price;
    if (!met) continue;
    const above = a.dir === 'above';
    pushAlert({
      key: `pa-${a.id}`,
      icon: above ? 'bolt' : 'chart',
      title: `${a.label} ${localize(above ? 'naik ke' : 'turun ke')} ${alertPriceText(a.symbol, q.price, q.currency)}`,
      text: `${localize('Alert harga:')} ${above ? '≥' : '≤'} ${alertPriceText(a.symbol, a.price, q.currency)}`,
      tone: above ? 'up' : 'down',
      ttl: priceAlertTtl,
      action: { label: localize('Buka'), kind: 'view', value: 'market' },
    });
    playSound('alert');
    fired.add(a.id);
  }
  if (fired.size === 0) return;
  settingsStore.set((s) => ({
    priceAlerts: s.priceAlerts.map((a) => (fired.has(a.id) ? { ...a, active: false } : a)),
  }));
}

/**
 * A typed threshold: with both marks the Indonesian reading (full stops group,
 * the comma is decimal); a lone mark is decimal. Anything else is NaN.
 */
export function parseTargetPrice(text: string): number {
  let t = text.trim().replace(/\s+/g, '');
  if (t.includes(',') && t.includes('.')) t = t.replace(/\./g, '').replace(',', '.');
  else if (t.includes(',')) t = t.replace(',', '.');
  // Number('') is 0 and Number('0x10') is 16: only plain decimal notation counts.
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t)) return NaN;
  return Number(t);
}

export function addPriceAlert(alert: Omit<PriceAlert, 'active'>): void {
  settingsStore.set((s) => ({ priceAlerts: [...s.priceAlerts, { ...alert, active: true }] }));
}

export function rearmPriceAlert(id: string): void {
  settingsStore.set((s) => ({ priceAlerts: s.priceAlerts.map((a) => (a.id === id ? { ...a, active: true } : a)) }));
}

export function deletePriceAlert(id: string): void {
  settingsStore.set((s) => ({ priceAlerts: s.priceAlerts.filter((a) => a.id !== id) }));
}

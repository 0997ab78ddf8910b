import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage } from '../app/testSupport';
import { quotesStore } from '../state/live';
import { settingsStore, uiStore } from '../state/stores';
import { checkPriceAlerts, parseTargetPrice } from './priceAlerts';
import type { PriceAlert } from './records';
import { mapOf, q } from './testQuotes';

const sound = vi.hoisted(() => ({ played: [] as string[] }));
vi.mock('../kit/sound', () => ({ playSound: (name: string) => sound.played.push(name) }));

const alert = (id: string, symbol: string, dir: 'above' | 'below', price: number, active = true): PriceAlert => ({
  id,
  symbol,
  label: symbol.split('-')[0]!,
  dir,
  price,
  active,
});

let writes: PriceAlert[][];

beforeEach(() => {
  vi.useFakeTimers();
  freshPage('en');
  sound.played = [];
  writes = [];
  settingsStore.sub(() => writes.push(settingsStore.get().priceAlerts));
});

afterEach(() => vi.useRealTimers());

function run(alerts: PriceAlert[], ...quotes: Parameters<typeof mapOf>) {
  settingsStore.set({ priceAlerts: alerts });
  writes = [];
  quotesStore.set({ quotes: mapOf(...quotes) });
  checkPriceAlerts();
}

const peeks = () => uiStore.get().alerts;

describe('checkPriceAlerts', () => {
  it('fires at equality both ways: two peeks (newest first), two tones, one write', () => {
    run([alert('a', 'BTC-USD', 'above', 70_000), alert('b', 'BTC-USD', 'below', 70_000)], q('BTC-USD', 70_000));
    expect(peeks().map((p) => [p.key, p.tone, p.icon, p.ttl])).toEqual([
      ['pa-b', 'down', 'chart', 12_000],
      ['pa-a', 'up', 'bolt', 12_000],
    ]);
    expect(peeks()[1]).toMatchObject({
      title: 'BTC rose to $70,000',
      text: 'Price alert: ≥ $70,000',
      action: { label: 'Open', kind: 'view', value: 'market' },
    });
    expect(peeks()[0]!.title).toBe('BTC fell to $70,000');
    expect(sound.played).toEqual(['alert', 'alert']);
    expect(writes).toHaveLength(1);
    expect(writes[0]!.map((a) => a.active)).toEqual([false, false]);
  });

  it('leaves unmet, inactive and unquoted alerts alone, and keeps the order', () => {
    run(
      [
        alert('a', 'BTC-USD', 'above', 71_000),
        alert('b', 'ETH-USD', 'below', 5_000),
        alert('c', 'BTC-USD', 'below', 80_000, false),
        alert('d', 'BTC-USD', 'below', 80_000),
      ],
      q('BTC-USD', 70_000),
    );
    expect(peeks().map((p) => p.key)).toEqual(['pa-d']);
    expect(writes[0]!.map((a) => `${a.id}${a.active ? '+' : '-'}`)).toEqual(['a+', 'b+', 'c-', 'd-']);
  });

  it('compares crypto in dollars while rupiah is shown', () => {
    settingsStore.set({ cryptoInIdr: true });
    run([alert('a', 'BTC-USD', 'above', 70_000)], q('BTC-USD', 70_125.5), q('IDR=X', 16_000, { currency: 'IDR' }));
    expect(peeks()[0]!.title).toBe('BTC rose to $70,125.5');
  });

  it('tests gram alerts on the derived price, and not at all without the dollar rate', () => {
    run([alert('g', 'XAU-IDR-G', 'above', 1_000_000)], q('GC=F', 2_400));
    expect(peeks()).toEqual([]);
    run([alert('g', 'XAU-IDR-G', 'above', 1_000_000)], q('GC=F', 2_400), q('IDR=X', 16_000, { currency: 'IDR' }));
    expect(peeks()[0]!.title).toMatch(/^XAU rose to Rp 1,234,/);
  });

  it('lets a price the host wrote as null neither fire nor switch off', () => {
    run([alert('a', 'BTC-USD', 'below', 70_000)], q('BTC-USD', null as unknown as number));
    expect(peeks()).toEqual([]);
    expect(writes).toEqual([]);
    expect(sound.played).toEqual([]);
  });

  it('fires once per arming: re-armed, it fires at the next refresh', () => {
    run([alert('a', 'BTC-USD', 'above', 1)], q('BTC-USD', 2));
    checkPriceAlerts();
    expect(sound.played).toHaveLength(1);
    settingsStore.set((s) => ({ priceAlerts: s.priceAlerts.map((a) => ({ ...a, active: true })) }));
    checkPriceAlerts();
    expect(sound.played).toHaveLength(2);
  });
});

describe('parseTargetPrice', () => {
  it.each([
    ['1.234,56', 1234.56],
    ['0,75', 0.75],
    ['70000', 70000],
    ['1,5', 1.5],
    [' 2 500 ', 2500],
    ['1.500', 1.5],
    ['1,234.56', 1.23456],
    ['-5', -5],
    ['0', 0],
  ])('%s reads %s', (text, value) => {
    expect(parseTargetPrice(text)).toBe(value);
  });

  it.each(['1.500.000', '1,500,000', '', 'abc', '0x10', '12abc', 'Infinity'])('%s is refused', (text) => {
    expect(parseTargetPrice(text)).toBeNaN();
  });
});

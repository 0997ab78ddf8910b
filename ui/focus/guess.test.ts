import { beforeEach, describe, expect, it } from 'vitest';
import { setPageLanguage } from '../i18n/language';
import { installFeatures } from '../state/registry';
import { appFeatures } from '../app/features';
import { defaultWatchList } from '../market/defaults';
import { guessCommand } from './guess';

const now = new Date(2025, 9, 22, 10, 0).getTime();
const guess = (text: string, watch: readonly unknown[] = defaultWatchList) => guessCommand(text, watch, now);

beforeEach(() => {
  setPageLanguage('en');
  installFeatures(appFeatures);
});

describe('the command box guess', () => {
  it.each([
    ['timer 25', { kind: 'timer', minutes: 25, hint: 'Start a 25-minute timer' }],
    ['alarm 0', { kind: 'timer', minutes: 0, hint: 'Start a 0-minute timer' }],
    ['Timer 25 rapat', { kind: 'timer', minutes: 25 }],
    ['timer 0025', { kind: 'timer', minutes: 25, hint: 'Start a 0025-minute timer' }],
    ['g cuaca besok', { kind: 'search', query: 'cuaca besok', hint: 'Search the web: cuaca besok' }],
    ['search 2+2', { kind: 'search', query: '2+2' }],
    ['CARI  harga emas', { kind: 'search', query: 'harga emas' }],
    ['=5', { kind: 'calc', value: 5, hint: '= 5  ·  Enter to copy' }],
    ['2 x 3', { kind: 'calc', value: 6 }],
    ['=2X3', { kind: 'calc', value: 6 }],
    ['3,5 + 1', { kind: 'calc', value: 4.5, hint: '= 4,5  ·  Enter to copy' }],
    ['=1/3', { kind: 'calc', value: 1 / 3, hint: '= 0,33333333  ·  Enter to copy' }],
    ['ihsg', { kind: 'market', symbol: '^JKSE', hint: 'Open IHSG in Market' }],
    ['IHSG', { kind: 'market', symbol: '^JKSE' }],
    ['^jkse', { kind: 'market', symbol: '^JKSE' }],
    ['btc', { kind: 'market', symbol: 'BTC-USD' }],
    ['5', { kind: 'task', hint: 'New task: 5' }],
    ['2X3', { kind: 'task', hint: 'New task: 2X3' }],
    ['1/0', { kind: 'task', hint: 'New task: 1/0' }],
    ['(2+3', { kind: 'task', hint: 'New task: (2+3' }],
    ['10^400', { kind: 'task' }],
    ['=' + '('.repeat(10_000), { kind: 'task' }],
    ['gym', { kind: 'task', hint: 'New task: gym' }],
    ['timer', { kind: 'task' }],
    ['bayar listrik besok jam 9', { kind: 'task', hint: 'Task: bayar listrik · Tomorrow 09:00' }],
  ])('%s', (text, expected) => expect(guess(text)).toMatchObject(expected));

  it('gives nothing for an empty line', () => {
    expect(guess('   ')).toBeNull();
  });

  it('passes over watch entries that are not entries', () => {
    expect(guess('btc', [null, 3, { symbol: 'X' }, { symbol: 'BTC-USD', label: 'BTC' }])).toMatchObject({ symbol: 'BTC-USD' });
    expect(guess('btc', 'nope' as never)).toMatchObject({ kind: 'task' });
  });

  it('keeps the hint in Indonesian on an Indonesian page, the number style the same', () => {
    setPageLanguage('id');
    expect(guess('3,5 + 1')!.hint).toBe('= 4,5  ·  Enter untuk menyalin');
    expect(guess('timer 5')!.hint).toBe('Mulai timer 5 menit');
  });
});

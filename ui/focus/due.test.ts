import { describe, expect, it } from 'vitest';
import { dueUnitMs, parseDue } from './due';

// Wednesday 22 October 2025, 10:00 local time; the following Sunday is the
// day Berlin's clocks go back, so "next Wednesday" runs over a 25-hour day.
const at = (day: number, h: number, m = 0) => new Date(2025, 9, day, h, m).getTime();
const wed = at(22, 10);

describe('parseDue', () => {
  it.each([
    ['bayar listrik besok jam 9', 'bayar listrik', at(23, 9)],
    ['meeting jam 8', 'meeting', at(23, 8)],
    ['meeting hari ini jam 8', 'meeting', at(22, 8)],
    ['call mom at 7.30 pm', 'call mom', at(22, 19, 30)],
    ['rapat pukul 2 siang', 'rapat', at(22, 14)],
    ['jam 12 pagi', 'jam 12 pagi', at(23, 0)],
    ['laporan jumat', 'laporan', at(24, 9)],
    ['laporan rabu', 'laporan', at(29, 9)],
    ['laporan next Mon', 'laporan', at(27, 9)],
    ["bayar hari jum'at", 'bayar', at(24, 9)],
    ['dalam 30 menit beli kopi', 'beli kopi', at(22, 10, 30)],
    ['in 2 days', 'in 2 days', wed + 2 * 86_400_000],
    ['3 hari lagi', '3 hari lagi', wed + 3 * 86_400_000],
    ['2 jam lagi besok', '2 jam lagi besok', at(22, 12)],
    ['besok lusa', 'besok lusa', at(24, 9)],
    ['besok', 'besok', at(23, 9)],
    ['jam 25', 'jam 25', at(23, 1)],
    ['chat 7pm', 'chat', at(22, 19)],
    ['rapat 14.30', 'rapat', at(22, 14, 30)],
    ['9pm', '9pm', at(22, 21)],
    ['lapor 9:15 PM', 'lapor', at(22, 21, 15)],
    ['main 2 days', 'main 2 days', undefined],
    ['beli susu', 'beli susu', undefined],
    ['  Tomorrow   @7  ', 'Tomorrow   @7', at(23, 7)],
    ['jam 930', 'jam 930', undefined],
    ['jam 10.75', 'jam 10.75', at(22, 11, 15)],
  ])('%s', (line, text, due) => {
    expect(parseDue(line, wed)).toEqual(due === undefined ? { text } : { text, due });
  });

  it('finds the first match only and leaves a second one in the text', () => {
    expect(parseDue('jam 8 lalu jam 9', wed)).toEqual({ text: 'lalu jam 9', due: at(23, 8) });
  });

  it('counts calendar days over the night the clocks go back', () => {
    // Berlin's 26 October 2025 has 25 hours; the next morning is still the 27th.
    const sunday = new Date(2025, 9, 26, 10).getTime();
    expect(parseDue('besok jam 9', sunday)).toEqual({ text: 'besok jam 9', due: new Date(2025, 9, 27, 9).getTime() });
    expect(new Date(parseDue('senin', sunday).due!).getDate()).toBe(27);
    const late = new Date(2025, 9, 26, 23).getTime();
    expect(new Date(parseDue('jam 8', late).due!)).toEqual(new Date(2025, 9, 27, 8));
  });

  it.each([
    ['bayar dalam 99999999999 hari'],
    ['in 200000000 days'],
    ['lapor 999999999999999999999 jam lagi besok'],
  ])('gives %s, which names no day a calendar holds, no due time and keeps the line', (line) => {
    expect(parseDue(line, wed)).toEqual({ text: line });
  });

  it('still gives the last day a calendar holds', () => {
    const days = Math.floor((8.64e15 - wed) / 86_400_000);
    expect(parseDue(`in ${days} days`, wed).due).toBe(wed + days * 86_400_000);
  });

  it('gives a blank line an empty text and no due time', () => {
    expect(parseDue('   ', wed)).toEqual({ text: '' });
  });
});

describe('dueUnitMs', () => {
  it.each([
    [2, 'MENIT', 120_000],
    [1, 'hours', 3_600_000],
    [3, 'Hari', 259_200_000],
    [5, 'weeks', 0],
  ])('%i %s', (n, unit, ms) => expect(dueUnitMs(n, unit)).toBe(ms));
});

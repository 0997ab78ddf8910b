import { describe, expect, it } from 'vitest';
import { calcFormat, calcPlain, evalCalc } from './calc';

describe('evalCalc', () => {
  it.each([
    ['1+2*3', 7],
    ['(1+2)*3', 9],
    ['10-4-3', 3],
    ['8/4/2', 1],
    ['2^3^2', 512],
    ['-2^2', 4],
    ['2^-1', 0.5],
    ['50%', 0.5],
    ['200*10%', 20],
    ['10%%', 0.001],
    ['1,5*2', 3],
    ['2 x 3', 6],
    ['2X3', 6],
    ['6÷4', 1.5],
    ['.5+1', 1.5],
    ['--3', 3],
    ['+4', 4],
    [' 7 ', 7],
  ])('%s = %d', (text, value) => expect(evalCalc(text)).toBe(value));

  it.each(['', '1/0', '0/0', '(2+3', '2+3)', '10^400', '1.000,5', '5.', '2+', 'abc', '()', '1e5', '2**3'])(
    '%j is not a calculation',
    (text) => expect(evalCalc(text)).toBeNull(),
  );

  it('answers null, not a stack overflow, for very deep nesting', () => {
    expect(evalCalc('('.repeat(10_000) + '1' + ')'.repeat(10_000))).toBeNull();
    expect(evalCalc('-'.repeat(100_000) + '1')).toBeNull();
    expect(evalCalc('2^'.repeat(5_000) + '1')).toBeNull();
    // Ordinary nesting still works.
    expect(evalCalc('('.repeat(50) + '1' + ')'.repeat(50))).toBe(1);
    expect(evalCalc('-'.repeat(150) + '1')).toBe(1);
  });
});

describe('calcFormat', () => {
  it.each([
    [4.5, '4,5'],
    [1 / 3, '0,33333333'],
    [1234567.25, '1.234.567,25'],
    [-0.5, '-0,5'],
    [-0, '0'],
    [-1e-9, '0'],
  ])('%d → %s', (n, text) => expect(calcFormat(n)).toBe(text));
});

describe('calcPlain', () => {
  it.each([
    [0.1 + 0.2, '0.30000000000000004'],
    [-0, '0'],
    [1e21, '1000000000000000000000'],
    [-1.2345e25, '-12345000000000000000000000'],
    [Number.MAX_VALUE, '17976931348623157' + '0'.repeat(292)],
    [1e-7, '0.0000001'],
    [-1.5e-10, '-0.00000000015'],
    [5e-324, '0.' + '0'.repeat(323) + '5'],
  ])('%d → %s', (n, text) => {
    expect(calcPlain(n)).toBe(text);
    expect(Number(calcPlain(n))).toBe(n === 0 ? 0 : n);
  });
});

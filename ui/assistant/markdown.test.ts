import { describe, expect, it } from 'vitest';
import { cutRuns, groupBlocks, inlinePieces, parseMarkdown, rawBlocks, type Piece, type RawBlock } from './markdown';

const t = (text: string): Piece => ({ kind: 'text', text });
const c = (text: string): Piece => ({ kind: 'code', text });
const b = (text: string): Piece => ({ kind: 'bold', text });

describe('inline pieces', () => {
  it.each<[string, Piece[]]>([
    ['plain words', [t('plain words')]],
    ['run `npm ci` now', [t('run '), c('npm ci'), t(' now')]],
    ['a **bold** word', [t('a '), b('bold'), t(' word')]],
    ['**x**`y`', [b('x'), c('y')]],
    // Too short to hold anything: literal.
    ['two `` ticks', [t('two `` ticks')]],
    ['****', [t('****')]],
    ['a ` b', [t('a ` b')]],
    ['** a', [t('** a')]],
    // The pattern skips asterisks inside bold, but the piece's shape still makes it bold.
    ['**a*b**', [b('a*b')]],
    ['*****', [b('*')]],
    // Code is taken first where it starts first; bold marks inside it stay literal.
    ['`**x**`', [c('**x**')]],
    ['``a``', [t('`'), c('a'), t('`')]],
  ])('%j', (line, pieces) => {
    expect(inlinePieces(line)).toEqual(pieces);
  });

  it('leaves an empty line without pieces', () => {
    expect(inlinePieces('')).toEqual([]);
  });
});

describe('blocks', () => {
  it('splits paragraphs at blank lines, drops blank ones and keeps single line feeds as lines', () => {
    expect(parseMarkdown('one\ntwo\n\n\n  \n\nthree')).toEqual([
      { kind: 'para', lines: [[t('one')], [t('two')]] },
      { kind: 'para', lines: [[t('three')]] },
    ]);
    expect(parseMarkdown('')).toEqual([]);
    expect(parseMarkdown('\n\n \n')).toEqual([]);
  });

  it('takes fenced code out with its tag dropped and trailing white space removed', () => {
    expect(parseMarkdown('Look:\n```ts\nconst a = 1;\n  return a;  \n\n```\nDone **now**.')).toEqual([
      // The line feed before a fence stays with the text: a last empty line shows nothing.
      { kind: 'para', lines: [[t('Look:')], []] },
      { kind: 'code', code: 'const a = 1;\n  return a;' },
      { kind: 'para', lines: [[t('Done '), b('now'), t('.')]] },
    ]);
  });

  it.each<[string, string, string]>([
    ['an unclosed fence runs to the end', 'a\n```c++\nint x;\n\nmore', 'int x;\n\nmore'],
    ['a fence on one line', '``` x = 1```', ' x = 1'],
    ['a tag of its allowed characters only', '```my_lang-2+\nbody```', 'body'],
    // A tag char set that stops early leaves the rest in the code.
    ['a tag followed by other text', '```js code()```', ' code()'],
    ['an empty fence', '``````', ''],
  ])('%s', (_, text, code) => {
    expect(parseMarkdown(text).filter((x) => x.kind === 'code')).toEqual([{ kind: 'code', code }]);
  });

  it('keeps markdown inside code blocks literal and reads paragraphs between two blocks', () => {
    expect(parseMarkdown('```\n**not bold** `x`\n```\nmid\n```\n<b>\n```')).toEqual([
      { kind: 'code', code: '**not bold** `x`' },
      { kind: 'para', lines: [[t('mid')], []] },
      { kind: 'code', code: '<b>' },
    ]);
  });
});

describe('runs of a long block', () => {
  const lines = (n: number, width: number) =>
    Array.from({ length: n }, (_, i) => `${i}`.padEnd(width, 'x')).join('\n');
  const pair = '\u{1F600}';

  it.each<[string, string, number]>([
    ['a short text', 'abc', 10],
    ['exactly one run', 'abcdefghij', 10],
    ['short lines', lines(40, 7), 20],
    ['a trailing line feed', `${lines(9, 5)}\n`, 12],
    ['one line longer than a run', 'y'.repeat(95), 10],
    ['a long line among short ones', `ab\n${'z'.repeat(33)}\ncd\nef`, 8],
    ['surrogate pairs across every cut', pair.repeat(30), 7],
    ['line feeds only', '\n'.repeat(25), 4],
  ])('%s: joined they give the text back, none longer than a run', (_, text, most) => {
    const runs = cutRuns(text, most);
    expect(runs.join('')).toBe(text);
    for (const run of runs) {
      expect(run.length).toBeLessThanOrEqual(most);
      expect(run).not.toBe('');
      // No run starts with the low half of a pair.
      expect(run.charCodeAt(0) >= 0xdc00 && run.charCodeAt(0) <= 0xdfff).toBe(false);
    }
  });

  it('ends a run just after the last line feed in reach', () => {
    expect(cutRuns('aaa\nbb\ncccc\nd', 8)).toEqual(['aaa\nbb\n', 'cccc\nd']);
    expect(cutRuns('aaa\nbbbbbbbbbbbb', 8)).toEqual(['aaa\n', 'bbbbbbbb', 'bbbb']);
  });

  it('keeps every run but the last as the text grows', () => {
    const full = `${lines(30, 9)}\n${'w'.repeat(50)}\n${lines(12, 3)}`;
    const whole = cutRuns(full, 16);
    for (let end = 0; end <= full.length; end += 7) {
      const runs = cutRuns(full.slice(0, end), 16);
      expect(runs.slice(0, -1)).toEqual(whole.slice(0, runs.length - 1));
    }
  });
});

describe('parts of an answer of many blocks', () => {
  const para = (text: string): RawBlock => ({ kind: 'para', text });
  const size = (part: RawBlock[]) => part.reduce((n, b) => n + b.text.length, 0);

  it.each<[string, RawBlock[], number]>([
    ['no blocks', [], 10],
    ['small blocks', Array.from({ length: 30 }, (_, i) => para('p'.repeat(1 + (i % 4)))), 10],
    ['blocks larger than a part', [para('a'.repeat(25)), { kind: 'code', text: 'c'.repeat(3) }, para('b'.repeat(40))], 10],
    ['one block', [para('x')], 10],
  ])('%s: in order they hold every block, each part closing at its size', (_, blocks, most) => {
    const parts = groupBlocks(blocks, most);
    expect(parts.flat()).toEqual(blocks);
    for (const [i, part] of parts.entries()) {
      expect(part.length).toBeGreaterThan(0);
      expect(size(part.slice(0, -1))).toBeLessThan(most);
      if (i < parts.length - 1) expect(size(part)).toBeGreaterThanOrEqual(most);
    }
  });

  it('keeps every part but the last as the answer grows', () => {
    const full = Array.from({ length: 120 }, (_, i) => `${i} `.repeat(1 + (i % 9))).join('\n\n');
    const whole = groupBlocks(rawBlocks(full), 40);
    for (let end = 0; end <= full.length; end += 11) {
      const parts = groupBlocks(rawBlocks(full.slice(0, end)), 40);
      expect(parts.slice(0, -1)).toEqual(whole.slice(0, Math.max(0, parts.length - 1)));
    }
  });
});

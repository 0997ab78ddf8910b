import { describe, expect, it } from 'vitest';
import { boundedPlain, findLyricLine, maxLineLength, maxLyricLines, maxTagsPerLine, parseLrc } from './lrc';

describe('parseLrc', () => {
  it.each([
    ['[00:12.5]a', 12.5],
    ['[00:12.50]a', 12.5],
    ['[00:12:50]a', 12.5],
    ['[00:12.05]a', 12.05],
    ['[00:12.345]a', 12.345],
    ['[1:02]a', 62],
    ['[00:75]a', 75],
  ])('reads %s as %s s', (text, t) => {
    const [line] = parseLrc(text);
    expect(line?.t).toBeCloseTo(t, 9);
    expect(line?.text).toBe('a');
  });

  it.each([['[123:00]a'], ['[00:1]a'], ['[00:12.1234]a'], ['[ar:Someone]'], ['no tag at all'], ['']])(
    'finds no time tag in %j',
    (text) => expect(parseLrc(text)).toEqual([]),
  );

  it('gives one line per tag, drops every bracket group from the words and sorts stably', () => {
    const text = [
      '[ar:Plen]',
      '[00:40.00][00:10.00]Chorus line',
      '[00:05.00]  first <x> [tag] words  ',
      '[00:20.00]',
      '[00:10.00]same time, later in the text',
    ].join('\r\n');
    expect(parseLrc(text)).toEqual([
      { t: 5, text: 'first <x>  words' },
      { t: 10, text: 'Chorus line' },
      { t: 10, text: 'same time, later in the text' },
      { t: 20, text: '' },
      { t: 40, text: 'Chorus line' },
    ]);
  });
});

describe('parseLrc within its bounds', () => {
  it.each([
    ['300,000 tags on one line', '[0:01]'.repeat(300_000) + 'la', maxTagsPerLine, 1],
    ['60,000 lines', Array.from({ length: 60_000 }, (_, i) => `[${String(i % 60).padStart(2, '0')}:00]l${i}`).join('\n'), maxLyricLines, 0],
    ['lines of many tags each', Array.from({ length: 1000 }, () => '[00:02][00:01]x'.repeat(20)).join('\n'), maxLyricLines, 1],
    ['one line of 1.9 MB', '[00:01]' + 'la '.repeat(633_000) + '\n[00:02]next', 2, 1],
  ])('keeps the first lines of %s, still sorted', (_what, text, count, first) => {
    const lines = parseLrc(text);
    expect(lines).toHaveLength(count);
    expect(lines[0]!.t).toBe(first);
    expect(lines.every((l, i) => i === 0 || lines[i - 1]!.t <= l.t)).toBe(true);
    expect(lines.every((l) => l.text.length <= maxLineLength)).toBe(true);
  });

  it('cuts untimed lines the same way, never between the halves of a character', () => {
    const long = 'a'.repeat(maxLineLength - 1) + '😀' + 'b'.repeat(1_900_000);
    expect(boundedPlain(`${long}\r\nshort`).split('\n')).toEqual(['a'.repeat(maxLineLength - 1), 'short']);
    expect(boundedPlain(Array(maxLyricLines + 5).fill('x').join('\n')).split('\n')).toHaveLength(maxLyricLines);
  });

  it('reads no line past the cap, so a later early tag does not get in', () => {
    const text = Array.from({ length: maxLyricLines }, () => '[00:30]kept').join('\n') + '\n[00:01]late';
    expect(parseLrc(text).map((l) => l.text)).not.toContain('late');
  });
});

describe('findLyricLine', () => {
  const lines = [
    { t: 6, text: 'a' },
    { t: 12, text: 'b' },
    { t: 12, text: 'c' },
    { t: 20, text: 'd' },
  ];

  it.each([
    [0, 0, -1],
    [5.9, 0, -1],
    [5.85, 0.15, 0],
    [6, 0, 0],
    [11.99, 0, 0],
    [12, 0, 2],
    [100, 0, 3],
    // Offset +1.0 with the view's 0.15 s lead: 20 s is current from 18.85 s.
    [18.85, 1.15, 3],
    [18.84, 1.15, 2],
    // Offset -0.5: from 20.35 s.
    [20.35, -0.35, 3],
    [20.34, -0.35, 2],
  ])('at %s s with lead %s picks %s', (seconds, lead, index) => {
    expect(findLyricLine(lines, seconds, lead)).toBe(index);
  });

  it('answers -1 for no lines and defaults the lead to 0', () => {
    expect(findLyricLine([], 10)).toBe(-1);
    expect(findLyricLine(lines, 6)).toBe(0);
  });
});

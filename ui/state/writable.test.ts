// What JSON.parse takes and JSON.stringify cannot write back is left out part
// by part: known fields and the user's entries stay with all they can hold.
import { describe, expect, it } from 'vitest';
import { writableCopy } from './writable';

const deep = (): unknown => JSON.parse('['.repeat(50_000) + ']'.repeat(50_000));

describe('writableCopy', () => {
  const defaults = { todos: [], ai: { cfg: { ollama: { model: 'm' } } }, notes: '' };

  it.each<[string, () => Record<string, unknown>, Record<string, unknown>, string[]]>([
    ['a sound record is answered as it is', () => ({ notes: 'a', extra: { x: 1 } }), { notes: 'a', extra: { x: 1 } }, []],
    ['an unknown field is left out whole', () => ({ notes: 'a', foreign: { inner: deep() } }), { notes: 'a' }, ['foreign']],
    [
      'an entry keeps its other fields',
      () => ({ todos: [{ id: 'a', text: 'A', nested: deep() }, { id: 'b', text: 'B' }] }),
      { todos: [{ id: 'a', text: 'A' }, { id: 'b', text: 'B' }] },
      ['todos.0.nested'],
    ],
    ['an entry that is no record goes', () => ({ todos: [deep(), { id: 'b' }] }), { todos: [{ id: 'b' }] }, ['todos.0']],
    [
      'known records are followed to the failing field',
      () => ({ ai: { provider: 'x', cfg: { ollama: { model: 'q', x: deep() } } } }),
      { ai: { provider: 'x', cfg: { ollama: { model: 'q' } } } },
      ['ai.cfg.ollama.x'],
    ],
  ])('%s', (_name, make, expected, dropped) => {
    const out = writableCopy(make(), defaults);
    expect(out.dropped).toEqual(dropped);
    expect(out.value).toEqual(expected);
    expect(() => JSON.stringify(out.value)).not.toThrow();
  });

  it('keeps a "__proto__" field as plain data', () => {
    const record = JSON.parse('{"__proto__":{"a":1},"x":1}') as Record<string, unknown>;
    record.y = deep();
    const out = writableCopy(record, {});
    expect(JSON.stringify(out.value)).toBe('{"__proto__":{"a":1},"x":1}');
  });
});

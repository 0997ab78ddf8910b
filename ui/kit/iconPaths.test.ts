import { describe, expect, it } from 'vitest';
import { filledIcons, iconChoices, iconPath, iconPaths } from './iconPaths';

const names =
  'home chart music moon timer check tools cpu settings plug battery volume volume-x droplet pin x search plus trash refresh clipboard folder note sun cloud rain storm fog snow up down prev next play pause coffee file external bolt gem coin globe copy skip lap wifi arrowdown arrowup swap calendar bot bell send stop camera terminal link keyboard edit mail video trophy chev-l chev-r pin2'.split(
    ' ',
  );

// Number of arguments each path command takes per repetition.
const arity: Record<string, number> = { m: 2, l: 2, h: 1, v: 1, c: 6, s: 4, q: 4, t: 2, a: 7, z: 0 };

/** Walks a path and returns every end point it reaches, or throws on a malformed one. */
function endPoints(d: string): [number, number][] {
  const tokens = d.match(/[a-zA-Z]|-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/g) ?? [];
  expect(tokens.join('').length, `stray characters in "${d}"`).toBe(d.replace(/[\s,]/g, '').length);
  const points: [number, number][] = [];
  let x = 0;
  let y = 0;
  let start: [number, number] = [0, 0];
  let i = 0;
  while (i < tokens.length) {
    const cmd = tokens[i++]!;
    if (!/[a-zA-Z]/.test(cmd)) throw new Error(`number where a command belongs in "${d}"`);
    const n = arity[cmd.toLowerCase()];
    if (n === undefined) throw new Error(`unknown command ${cmd}`);
    const rel = cmd === cmd.toLowerCase();
    if (n === 0) {
      [x, y] = start;
      continue;
    }
    let first = true;
    while (i < tokens.length && !/[a-zA-Z]/.test(tokens[i]!)) {
      const args = tokens.slice(i, i + n).map(Number);
      if (args.length < n || args.some(Number.isNaN)) throw new Error(`short argument list for ${cmd} in "${d}"`);
      i += n;
      const k = cmd.toLowerCase();
      if (k === 'h') x = rel ? x + args[0]! : args[0]!;
      else if (k === 'v') y = rel ? y + args[0]! : args[0]!;
      else {
        const ex = args[n - 2]!;
        const ey = args[n - 1]!;
        x = rel ? x + ex : ex;
        y = rel ? y + ey : ey;
      }
      if (k === 'm' && first) start = [x, y];
      first = false;
      points.push([x, y]);
    }
    if (first) throw new Error(`${cmd} without arguments in "${d}"`);
  }
  return points;
}

describe('icon set', () => {
  it('holds exactly the named drawings', () => {
    expect(Object.keys(iconPaths).sort()).toEqual([...names].sort());
    expect(names).toHaveLength(65);
  });

  it('draws each icon as one well-formed path inside the 24 × 24 grid', () => {
    for (const [name, d] of Object.entries(iconPaths)) {
      expect(d, name).toMatch(/^M/);
      for (const [px, py] of endPoints(d)) {
        expect(px, `${name} x`).toBeGreaterThanOrEqual(0);
        expect(px, `${name} x`).toBeLessThanOrEqual(24);
        expect(py, `${name} y`).toBeGreaterThanOrEqual(0);
        expect(py, `${name} y`).toBeLessThanOrEqual(24);
      }
    }
  });

  it('gives every icon its own drawing except skip, which is next', () => {
    expect(iconPaths.skip).toBe(iconPaths.next);
    const seen = new Map<string, string>();
    for (const [name, d] of Object.entries(iconPaths)) {
      if (name === 'skip') continue;
      expect(seen.get(d), `${name} repeats ${seen.get(d)}`).toBeUndefined();
      seen.set(d, name);
    }
  });

  it('falls back to the globe for names outside the set', () => {
    for (const name of ['', 'nope', 'Home', 'toString', '__proto__', 'constructor']) {
      expect(iconPath(name), name).toBe(iconPaths.globe);
    }
    expect(iconPath('home')).toBe(iconPaths.home);
  });

  it('fills only the playback shapes', () => {
    expect([...filledIcons].sort()).toEqual(['next', 'pause', 'play', 'prev', 'skip', 'stop']);
  });

  it('offers the deck its 24 choices in order, all drawable', () => {
    expect(iconChoices.join(' ')).toBe(
      'camera play volume-x tools link terminal folder globe music note mail bolt chart bell calendar coffee cpu moon sun coin gem bot keyboard video',
    );
    for (const name of iconChoices) expect(names).toContain(name);
  });
});

describe('path walker', () => {
  it('follows relative moves and closes back to the sub-path start', () => {
    expect(endPoints('M2 2h4v4zm1 1l2 0')).toEqual([
      [2, 2],
      [6, 2],
      [6, 6],
      [3, 3],
      [5, 3],
    ]);
  });

  it('rejects malformed paths', () => {
    expect(() => endPoints('M2 2L3')).toThrow(/short/);
    expect(() => endPoints('M2 2X3 3')).toThrow();
    expect(() => endPoints('M2 2a1 1 0 1 1 2')).toThrow(/short/);
  });
});

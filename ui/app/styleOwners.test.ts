// Every folder's style sheets reach only that folder's own elements. Sheets
// load with their views, one after another and in any order, so a class that
// two folders both style takes whichever rule came last, and opening one view
// reshapes another until the page reloads. Each selector here has an anchor,
// the first class in it that the shared kit does not define, and no class may
// be the anchor of two folders' rules; a folder's rule with no such class
// would restyle the shared kit everywhere.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';

const uiRoot = resolve(__dirname, '..');
const kit = 'kit';

interface Rule {
  folder: string;
  sheet: string;
  selector: string;
}

function sheetsUnder(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sheetsUnder(path);
    return name.endsWith('.css') ? [path] : [];
  });
}

/** Splits at the separator where it stands outside brackets, parentheses and quotes. */
function splitTop(text: string, isSeparator: (c: string) => boolean): string[] {
  const parts: string[] = [];
  let depth = 0;
  let quote = '';
  let part = '';
  for (const c of text) {
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(' || c === '[') depth++;
    else if (c === ')' || c === ']') depth--;
    else if (depth === 0 && isSeparator(c)) {
      parts.push(part);
      part = '';
      continue;
    }
    part += c;
  }
  parts.push(part);
  return parts.map((p) => p.trim()).filter((p) => p !== '');
}

/** One selector per alternative of its first `:is()`/`:where()`, repeated until none is left. */
function expandAlternatives(selector: string): string[] {
  const m = /:(?:is|where)\(/.exec(selector);
  if (!m) return [selector];
  const open = m.index + m[0].length;
  let depth = 1;
  let end = open;
  while (depth > 0 && end < selector.length) {
    const c = selector[end++];
    if (c === '(') depth++;
    else if (c === ')') depth--;
  }
  const inner = selector.slice(open, end - 1);
  return splitTop(inner, (c) => c === ',').flatMap((alt) =>
    expandAlternatives(selector.slice(0, m.index) + alt + selector.slice(end)),
  );
}

/** The classes of each compound, left to right; negations and attribute values name none. */
function compoundClasses(selector: string): string[][] {
  const plain = selector.replace(/:(?:not|has)\((?:[^()]|\([^()]*\))*\)/g, '').replace(/\[[^\]]*\]/g, '[]');
  return splitTop(plain.replace(/[>+~]/g, ' '), (c) => /\s/.test(c)).map((compound) =>
    [...compound.matchAll(/\.(-?[_a-zA-Z][\w-]*)/g)].map((m) => m[1] ?? ''),
  );
}

/** Every selector of every sheet, with the folder under ui/ it belongs to. */
function rules(): Rule[] {
  return sheetsUnder(uiRoot).flatMap((path) => {
    const sheet = relative(uiRoot, path);
    const folder = sheet.split('/')[0] ?? '';
    const css = readFileSync(path, 'utf8')
      .replace(/\/\*[\s\S]*?\*\//g, '')
      // Keyframe steps select no element.
      .replace(/@keyframes[^{]*\{(?:[^{}]*\{[^{}]*\})*[^{}]*\}/g, '');
    return [...css.matchAll(/([^{};]+)\{/g)]
      .map((m) => (m[1] ?? '').trim())
      .filter((prelude) => !prelude.startsWith('@'))
      .flatMap((prelude) => splitTop(prelude, (c) => c === ','))
      .flatMap(expandAlternatives)
      .map((selector) => ({ folder, sheet, selector }));
  });
}

/** The first class of the selector that `shared` does not hold, or null when it has none. */
function anchorOf(selector: string, shared: ReadonlySet<string>): string | null {
  for (const classes of compoundClasses(selector)) {
    const own = classes.find((c) => !shared.has(c));
    if (own) return own;
  }
  return null;
}

describe('style sheet owners', () => {
  it('reads anchors through combinators, alternatives, negations and attribute values', () => {
    const shared = new Set(['stage', 'btn', 'on']);
    const cases: [string, string | null][] = [
      ['.sw', 'sw'],
      ['.sw-btns .icon-btn.on', 'sw-btns'],
      ['.stage[data-motion="off"] > .pill .nb-tuft', 'pill'],
      ['[data-theme="terminal"] .mrow', 'mrow'],
      [':is([data-theme="a"], [data-theme="b"]).tprev::before', 'tprev'],
      ['.btn.on:not(.ghost)', null],
      ['a[href$=".pdf"] .btn', null],
      ['.cal-ev.past', 'cal-ev'],
    ];
    for (const [selector, anchor] of cases) expect(anchorOf(selector, shared), selector).toBe(anchor);
    expect(expandAlternatives('[x] :is(.a b, .c) > .d')).toEqual(['[x] .a b > .d', '[x] .c > .d']);
  });

  it('gives each class to one folder, and anchors every feature rule at a class of its own', () => {
    // The gallery is a page of its own; its sheet never loads beside the island's.
    const all = rules().filter((r) => r.folder !== 'gallery');
    const none = new Set<string>();
    const kitClasses = new Set(
      all.filter((r) => r.folder === kit).flatMap((r) => anchorOf(r.selector, none) ?? []),
    );
    const owners = new Map<string, Set<string>>();
    const problems: string[] = [];
    for (const r of all) {
      // The kit's own rules anchor at their first class; everyone else's at the first class not the kit's.
      const anchor = anchorOf(r.selector, r.folder === kit ? none : kitClasses);
      if (anchor === null) {
        if (r.folder !== kit) problems.push(`${r.sheet}: "${r.selector}" styles only the kit's classes`);
        continue;
      }
      const folders = owners.get(anchor) ?? new Set<string>();
      folders.add(r.folder);
      owners.set(anchor, folders);
    }
    for (const [cls, folders] of owners) {
      if (folders.size > 1) problems.push(`.${cls} is styled by ${[...folders].sort().join(' and ')}`);
    }
    expect(problems).toEqual([]);
    expect(all.length).toBeGreaterThan(500);
  });
});

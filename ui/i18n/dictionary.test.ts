// Every text handed to the translator as a literal must have an English entry
// or be one of the few texts that read the same in both languages; otherwise an
// English page would quietly show Indonesian.
import { readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { appFeatures } from '../app/features';
import { pageDictionary, sourceFiles } from '../app/testSupport';
import { dictionary as ownEntries, sameInBothLanguages } from './dictionary';

const dictionary = pageDictionary();

const uiRoot = join(__dirname, '..');

// localize("…") / localize('…') / t("…"), first argument a plain literal.
const call = /\b(?:localize|t)\(\s*(?:"((?:[^"\\\n]|\\.)*)"|'((?:[^'\\\n]|\\.)*)')/g;

function translatedLiterals(source: string): string[] {
  const out: string[] = [];
  for (const m of source.matchAll(call)) {
    const raw = m[1] ?? m[2] ?? '';
    out.push(raw.replace(/\\(.)/g, '$1'));
  }
  return out;
}

describe('dictionary coverage', () => {
  it('finds literals in both quote styles and both call names', () => {
    expect(translatedLiterals(`localize("A b") + t('C \\'d\\'', { n }) + notlocalize("x")`)).toEqual(["A b", "C 'd'"]);
  });

  it('has an entry for every text handed to the translator', () => {
    const missing: string[] = [];
    let found = 0;
    for (const file of sourceFiles(uiRoot)) {
      for (const text of translatedLiterals(readFileSync(file, 'utf8'))) {
        found++;
        if (!(text in dictionary) && !sameInBothLanguages.has(text)) missing.push(`${relative(uiRoot, file)}: ${text}`);
      }
    }
    expect(found).toBeGreaterThan(0);
    expect(missing).toEqual([]);
  });

  it('writes plural entries as exactly two forms', () => {
    for (const [id, en] of Object.entries(dictionary)) {
      if (en.includes('|')) expect(en.split('|'), id).toHaveLength(2);
    }
  });

  it('lets no feature give a text the page or another feature already gives', () => {
    const seen = new Map<string, string>(Object.keys(ownEntries).map((id) => [id, 'the page']));
    const clashes: string[] = [];
    for (const f of appFeatures) {
      for (const id of Object.keys(f.dictionary ?? {})) {
        const owner = seen.get(id);
        if (owner) clashes.push(`${f.id}: "${id}" is also given by ${owner}`);
        seen.set(id, f.id);
      }
    }
    expect(clashes).toEqual([]);
  });

  it('keeps the same-in-both list free of texts that do have an entry', () => {
    for (const text of sameInBothLanguages) expect(text in dictionary, text).toBe(false);
  });
});

// Every text handed to the translator as a literal must have an English entry
// or be one of the few texts that read the same in both languages; otherwise an
// English page would quietly show Indonesian.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { appFeatures } from '../app/features';
import type { Feature } from '../state/registry';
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

  it('lets no feature give a text the page gives, nor two features one text in different English', () => {
    const clashes: string[] = [];
    const given = new Map<string, { en: string; by: string }>();
    for (const f of appFeatures) {
      for (const [id, en] of Object.entries(f.dictionary ?? {})) {
        if (id in ownEntries) clashes.push(`${f.id}: "${id}" is also given by the page`);
        const earlier = given.get(id);
        if (earlier && earlier.en !== en) clashes.push(`${f.id}: "${id}" is "${earlier.en}" in ${earlier.by}, "${en}" here`);
        given.set(id, { en, by: f.id });
      }
    }
    expect(clashes).toEqual([]);
  });

  it('has every feature carry the English of the texts its own folder hands to the translator', async () => {
    // A feature left out of the page must not take another feature's English with it.
    const missing: string[] = [];
    for (const folder of readdirSync(uiRoot)) {
      const entry = join(uiRoot, folder, 'feature.ts');
      if (!existsSync(entry)) continue;
      const exported = Object.values((await import(entry)) as Record<string, unknown>);
      const own = Object.assign(
        {},
        ownEntries,
        ...exported.filter((v): v is Feature => appFeatures.includes(v as Feature)).map((f) => f.dictionary ?? {}),
      );
      for (const file of sourceFiles(join(uiRoot, folder))) {
        for (const text of translatedLiterals(readFileSync(file, 'utf8'))) {
          if (!(text in own) && !sameInBothLanguages.has(text)) missing.push(`${relative(uiRoot, file)}: ${text}`);
        }
      }
    }
    expect(missing).toEqual([]);
  });

  it('keeps the same-in-both list free of texts that do have an entry', () => {
    for (const text of sameInBothLanguages) expect(text in dictionary, text).toBe(false);
  });
});

import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { App } from '../app/App';
import { setPageLanguage } from '../i18n/language';
import { themeIds } from '../state/records';
import { setSettings } from '../state/stores';
import { freshPage, offlineFetch } from '../app/testSupport';
import { accentPresets, accentStyle, themeDescription, themes } from './themes';

const themeCss = readFileSync(join(__dirname, 'themes.css'), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '');

/** Custom properties declared by rules whose selector list names the theme itself. */
function declaredFor(id: string): Set<string> {
  const props = new Set<string>();
  for (const [, selectors, body] of themeCss.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const own = selectors!.split(',').some((s) => s.trim() === `[data-theme='${id}']`);
    if (!own) continue;
    for (const [, name] of body!.matchAll(/(--[\w-]+)\s*:/g)) props.add(name!);
  }
  return props;
}

const everyTheme = [
  '--bg',
  '--pop',
  '--fg',
  '--fg-2',
  '--line',
  '--line-soft',
  '--panel',
  '--panel-h',
  '--accent',
  '--on-accent',
  '--up',
  '--down',
  '--gold',
  '--warn',
  '--font-ui',
  '--font-num',
  '--font-head',
  '--rcard',
  '--shadow',
];

describe('theme list', () => {
  it('offers the nine themes in the stored ids order', () => {
    expect(themes.map((t) => t.id)).toEqual([...themeIds]);
  });

  it('gives each description in the page language', () => {
    setPageLanguage('id');
    expect(themeDescription(themes[7]!)).toBe('Terang krem hangat dengan huruf serif, tenang di mata.');
    setPageLanguage('en');
    expect(themeDescription(themes[7]!)).toBe('Warm cream and light with serif type, easy on the eyes.');
    for (const t of themes) expect(themeDescription(t), t.id).not.toBe(t.desc);
  });

  it('offers the accent presets in order', () => {
    expect(accentPresets).toEqual(['#2de2a7', '#5aa9ff', '#a78bfa', '#ff6b9d', '#ffb84d', '#a3e635', '#ff5d73']);
  });
});

describe('theme style sheet', () => {
  it.each([...themeIds])('%s sets every theme property', (id) => {
    const props = declaredFor(id);
    expect(everyTheme.filter((p) => !props.has(p))).toEqual([]);
    expect(props.has('--batik')).toBe(['parang', 'kawung', 'megamendung'].includes(id));
  });

  it('leaves a theme id outside the list without any property', () => {
    expect(declaredFor('sunset').size).toBe(0);
  });
});

describe('accent on the stage', () => {
  let root: HTMLElement | null = null;
  beforeEach(() => {
    offlineFetch();
  });
  afterEach(() => {
    if (root) render(null, root);
    root?.remove();
    root = null;
  });

  it('sets --accent only while an accent is chosen', () => {
    expect(accentStyle('')).toEqual({});
    expect(accentStyle('#ff6b9d')).toEqual({ '--accent': '#ff6b9d' });
  });

  it('carries the chosen accent inline and drops it again for the theme default', () => {
    freshPage('en');
    root = document.createElement('div');
    document.body.append(root);
    act(() => render(<App />, root!));
    const stage = () => root!.querySelector<HTMLElement>('.stage')!;
    expect(stage().style.getPropertyValue('--accent')).toBe('');
    act(() => setSettings({ theme: 'kawung', accent: '#ff6b9d' }));
    expect(stage().dataset.theme).toBe('kawung');
    expect(stage().style.getPropertyValue('--accent')).toBe('#ff6b9d');
    expect(stage().style.getPropertyValue('--on-accent')).toBe('');
    act(() => setSettings({ accent: '' }));
    expect(stage().style.getPropertyValue('--accent')).toBe('');
  });
});

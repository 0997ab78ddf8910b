import { afterEach, describe, expect, it } from 'vitest';
import { connectBridge } from './bridge';
import { makeDefaultSettings } from '../state/defaults';
import { appFeatures } from '../app/features';
import { pageDictionary } from '../app/testSupport';
import { sameInBothLanguages } from '../i18n/dictionary';
import { installFeatures } from '../state/registry';
import { setPageLanguage } from '../i18n/language';
import { createMockBridge } from './mockBridge';
import { platformDefaults, platforms } from './platform';

afterEach(() => connectBridge({}));

describe('platformDefaults', () => {
  it.each([
    ['linux', 'linux'],
    ['windows', 'windows'],
    [null, 'linux'],
    ['freebsd', 'linux'],
  ])('picks %s → %s', (name, expected) => {
    expect(platformDefaults(name).name).toBe(expected);
  });

  it('gives Linux bare executable names and no suffix', () => {
    const linux = platforms.linux;
    expect(linux.exeSuffix).toBe('');
    expect(linux.overlapApps).toEqual(['chrome', 'chromium', 'msedge', 'firefox', 'firefox-esr', 'brave', 'opera', 'vivaldi-bin', 'zen']);
    expect(linux.overlapApps.every((n) => n === n.toLowerCase() && !n.endsWith('.exe'))).toBe(true);
  });

  it('keeps the Windows names and deck', () => {
    const win = platforms.windows;
    expect(win.exeSuffix).toBe('.exe');
    expect(win.overlapApps).toHaveLength(9);
    expect(win.overlapApps.every((n) => n.endsWith('.exe'))).toBe(true);
    expect(win.deck.map((b) => [b.kind, b.value])).toEqual([
      ['keys', 'win+shift+s'],
      ['keys', 'playpause'],
      ['keys', 'mute'],
      ['cmd', 'calc'],
    ]);
  });

  it('gives the Linux deck a screenshot key and a Debian calculator', () => {
    expect(platforms.linux.deck.map((b) => [b.id, b.icon, b.kind, b.value])).toEqual([
      ['d1', 'camera', 'keys', 'printscreen'],
      ['d2', 'play', 'keys', 'playpause'],
      ['d3', 'volume-x', 'keys', 'mute'],
      ['d4', 'tools', 'cmd', 'gnome-calculator'],
    ]);
  });

  it.each(Object.values(platforms).map((p) => [p.name, p] as const))('has every %s text in the dictionary', (_, p) => {
    const texts = [...Object.values(p.texts), ...p.deck.map((b) => b.label)];
    const dictionary = pageDictionary();
    for (const text of texts) expect(text in dictionary || sameInBothLanguages.has(text), text).toBe(true);
  });

  it('follows the host platform when building the settings defaults', () => {
    setPageLanguage('en');
    installFeatures(appFeatures);
    connectBridge({ __NIMBARA__: createMockBridge('windows') });
    const win = makeDefaultSettings();
    expect(win.overlapApps[0]).toBe('chrome.exe');
    expect(win.ai.system).toMatch(/Windows notch/);
    connectBridge({ __NIMBARA__: createMockBridge('linux') });
    const linux = makeDefaultSettings();
    expect(linux.overlapApps[0]).toBe('chrome');
    expect(linux.ai.system).toMatch(/Linux desktop notch/);
  });
});

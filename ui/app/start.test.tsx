import { render } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import * as bridge from '../host/bridge';
import { setPageLanguage, uiLanguage } from '../i18n/language';
import { createMockBridge } from '../host/mockBridge';
import { startPage } from './start';
import { settingsStore, uiStore } from '../state/stores';
import { memoryStorage } from './testSupport';

let root: HTMLElement;

afterEach(() => {
  if (root) render(null, root);
  setPageLanguage('en');
  bridge.connectBridge({});
});

function start(stored: Record<string, string>, scope: object = {}) {
  const mem = memoryStorage(stored);
  root = document.createElement('div');
  startPage(root, { storage: mem.get, scope });
  return mem;
}

describe('startPage', () => {
  it('migrates old keys before it reads the language and loads the stores', () => {
    const mem = start({ 'zedezuviv.settings.v1': JSON.stringify({ lang: 'id', size: 'l', theme: 'paper' }) });
    expect(mem.data.get('nimbara.settings.v1')).toBe(mem.data.get('zedezuviv.settings.v1'));
    expect(uiLanguage()).toBe('id');
    expect(document.documentElement.lang).toBe('id');
    expect(settingsStore.get().size).toBe('l');
    // Default texts are produced in the page language, so the language came first.
    expect(settingsStore.get().deck[1]?.label).toBe('Putar / jeda');
  });

  it('mounts the root view with the look settings', () => {
    start({ 'nimbara.settings.v1': JSON.stringify({ theme: 'paper', shape: 'float', motion: false }) });
    expect(document.documentElement.lang).toBe('en');
    const stage = root.querySelector('.stage');
    expect(stage?.getAttribute('data-theme')).toBe('paper');
    expect(stage?.getAttribute('data-shape')).toBe('float');
    expect(stage?.getAttribute('data-motion')).toBe('off');
    expect(root.querySelector('.pill')?.getAttribute('data-mode')).toBe(uiStore.get().mode);
  });

  it('renders with defaults in a plain browser and sends nothing', () => {
    start({});
    expect(bridge.isDesktop).toBe(false);
    expect(uiLanguage()).toBe('en');
    expect(root.querySelector('.stage')?.getAttribute('data-theme')).toBe('parang');
  });

  it('renders a page with a broken stored record', () => {
    start({ 'nimbara.settings.v1': '{"theme":"neon","size":"xl"', 'nimbara.data.v1': '7' });
    expect(root.querySelector('.stage')?.getAttribute('data-theme')).toBe('parang');
  });

  it('recognises the desktop shell by its bridge object', () => {
    const host = createMockBridge('linux');
    start({}, { __NIMBARA__: host });
    expect(bridge.isDesktop).toBe(true);
    expect(settingsStore.get().overlapApps).toContain('firefox-esr');
  });
});

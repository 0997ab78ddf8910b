// The registry end to end: a feature described in its own folder reaches the
// rail, the open panel, the home grid, the settings tabs, the closed island
// and the wiring, and the frame around it never imports a feature folder.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import { createMockBridge } from '../host/mockBridge';
import { installFeatures, type Feature } from '../state/registry';
import { settingsStore, uiStore } from '../state/stores';
import { App } from './App';
import { appFeatures } from './features';
import { freshPage, loadViews, offlineFetch, sourceFiles } from './testSupport';

const uiRoot = resolve(__dirname, '..');

const featureFolders = readdirSync(uiRoot).filter((name) => {
  try {
    return statSync(join(uiRoot, name, 'feature.ts')).isFile();
  } catch {
    return false;
  }
});

/** The top folder under ui/ of every relative import in a file. */
function importedFolders(file: string): string[] {
  const source = readFileSync(file, 'utf8');
  const specs = [...source.matchAll(/(?:from\s+|import\s*\(\s*|import\s+)['"](\.{1,2}\/[^'"]+)['"]/g)].map((m) => m[1] ?? '');
  return specs.map((spec) => relative(uiRoot, resolve(file, '..', spec)).split('/')[0] ?? '');
}

describe('folders', () => {
  it('has a feature folder for every feature the page lists, and lists every feature folder', () => {
    const listed = readFileSync(join(__dirname, 'features.ts'), 'utf8');
    for (const folder of featureFolders) expect(listed, folder).toContain(`'../${folder}/feature'`);
    expect(featureFolders.length).toBe(appFeatures.length);
  });

  it('keeps the frame from importing any feature folder', () => {
    const frame = ['host', 'state', 'i18n', 'kit', 'island', 'settings', 'wiring'];
    const found: string[] = [];
    for (const folder of frame) {
      for (const file of sourceFiles(join(uiRoot, folder))) {
        for (const target of importedFolders(file)) {
          if (featureFolders.includes(target)) found.push(`${relative(uiRoot, file)} → ${target}/`);
        }
      }
    }
    expect(featureFolders).toContain('desk');
    expect(found).toEqual([]);
  });
});

describe('the registry', () => {
  it('refuses a feature listed twice', () => {
    expect(() => installFeatures([{ id: 'x' }, { id: 'x' }])).toThrow(/listed twice/);
  });
});

describe('a feature described in its own folder', () => {
  let root: HTMLElement;
  const tick = vi.fn();
  const started = vi.fn();
  const probe: Feature = {
    id: 'probe',
    rail: { icon: 'bell', label: () => 'Probe' },
    view: async () => () => <p class="probe-view">probe view</p>,
    homeCard: { area: 'b-probe', icon: 'bell', card: async () => () => <div class="probe-card" /> },
    settingsTab: { id: 'probe', label: () => 'Probe tab', place: 85, body: async () => () => <p class="probe-tab" /> },
    settings: () => ({ probeLevel: 3 }) as never,
    handlers: { tickPomodoro: tick },
    wiring: [{ name: 'probe', key: () => settingsStore.get().theme, start: () => started() }],
  };
  // A later feature's handler wins, so the focus feature's own tick is left out here.
  const withoutFocusTick = (f: Feature): Feature => {
    if (f.id !== 'focus' || !f.handlers) return f;
    const { tickPomodoro: _, ...handlers } = f.handlers;
    return { ...f, handlers };
  };
  const list = [...appFeatures.slice(0, 1), probe, ...appFeatures.slice(1).map(withoutFocusTick)];

  beforeEach(() => {
    offlineFetch();
  });

  afterEach(() => {
    act(() => render(null, root));
    root.remove();
    vi.useRealTimers();
    connectBridge({});
  });

  it('shows up in the rail, the panel, the home grid, the settings, the defaults and the wiring', async () => {
    vi.useFakeTimers();
    await loadViews(list);
    freshPage('en', () => null, { __NIMBARA__: createMockBridge('linux') }, list);
    root = document.createElement('div');
    document.body.append(root);
    act(() => render(<App />, root));
    act(() => uiStore.set({ mode: 'open' }));
    const rail = [...root.querySelectorAll('.rail > button')].map((b) => b.getAttribute('aria-label'));
    expect(rail.slice(0, 3)).toEqual(['Home', 'Probe', 'Market']);
    expect(root.querySelector('.bento .probe-card')).not.toBeNull();
    expect(root.querySelectorAll('.bento > *')).toHaveLength(6);

    act(() => uiStore.set({ view: 'probe' }));
    expect(root.querySelector('.probe-view')?.textContent).toBe('probe view');
    expect(root.querySelector('.topbar h2')?.textContent).toBe('Probe');

    act(() => uiStore.set({ view: 'settings', settingsTab: 'probe' }));
    const tabs = [...root.querySelectorAll('.chips > button')].map((b) => b.textContent);
    expect(tabs.slice(-3)).toEqual(['Focus', 'Probe tab', 'General']);
    expect(root.querySelector('.st-body .probe-tab')).not.toBeNull();

    expect((settingsStore.get() as unknown as { probeLevel: number }).probeLevel).toBe(3);
    expect(started).toHaveBeenCalledTimes(1);
    act(() => settingsStore.set({ theme: 'paper' }));
    expect(started).toHaveBeenCalledTimes(2);
    await act(async () => void (await vi.advanceTimersByTimeAsync(1000)));
    expect(tick).toHaveBeenCalledTimes(2);
  });

  it('shows the placeholder for a rail entry whose feature has no view yet', async () => {
    await loadViews();
    const later: Feature = { id: 'later', rail: { icon: 'home', label: () => 'Later' } };
    freshPage('en', () => null, {}, [...appFeatures, later]);
    root = document.createElement('div');
    document.body.append(root);
    act(() => render(<App />, root));
    act(() => uiStore.set({ mode: 'open', view: 'later' }));
    expect(root.querySelector('.view')?.textContent).toBe('Not available in this version yet.');
  });
});

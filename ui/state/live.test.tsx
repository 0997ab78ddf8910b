// A statistics sample arrives every second; it must wake only what reads
// statistics, not every view bound to the shared UI state.
import { options, render, type VNode } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../app/App';
import { freshPage, loadViews, offlineFetch } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import type { SysStats } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { statsStore } from './live';
import { settingsStore, uiStore } from './stores';

const sample = (over: Partial<SysStats>): SysStats =>
  ({ cpu: 1, fgApp: 'gimp', fullscreen: false, covering: false, tabKnown: false, ...over }) as SysStats;

let root: HTMLElement;
let host: MockBridge;
let renders: string[];
let previousDiffed: typeof options.diffed;

beforeAll(() => loadViews());

beforeEach(() => {
  vi.useFakeTimers();
  offlineFetch();
  host = createMockBridge('linux');
  freshPage('en', () => null, { __NIMBARA__: host });
  uiStore.set({ mode: 'open', view: 'settings', settingsTab: 'look' });
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<App />, root));
  renders = [];
  previousDiffed = options.diffed;
  options.diffed = (vnode: VNode) => {
    if (typeof vnode.type === 'function') renders.push(vnode.type.name);
    previousDiffed?.(vnode);
  };
});

afterEach(() => {
  options.diffed = previousDiffed;
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  connectBridge({});
});

describe('statistics samples', () => {
  it('re-render nothing across ten samples that change only what no view shows', async () => {
    await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
    // The Look tab is open: its app list reads the foreground application.
    expect(root.querySelector('.ov-apps')).not.toBeNull();
    act(() => host.emit('sys://stats', sample({ cpu: 0 })));
    renders = [];
    const uiChanges = vi.fn();
    const settingsChanges = vi.fn();
    uiStore.sub(uiChanges);
    settingsStore.sub(settingsChanges);
    for (let i = 1; i <= 10; i++) act(() => host.emit('sys://stats', sample({ cpu: i * 7, ramUsed: i })));
    expect(statsStore.get().sys?.cpu).toBe(70);
    expect(renders).toEqual([]);
    expect(uiChanges).not.toHaveBeenCalled();
    expect(settingsChanges).not.toHaveBeenCalled();
  });

  it('re-render the view that reads the changed statistic, and only that one', () => {
    act(() => host.emit('sys://stats', sample({ fgApp: 'gimp' })));
    renders = [];
    act(() => host.emit('sys://stats', sample({ fgApp: 'inkscape' })));
    // The editor and what it draws; no frame, tab or island around it.
    expect([...new Set(renders)].sort()).toEqual(['AppChip', 'Icon', 'OverlapAppsEditor']);
    expect(root.querySelector('.ov-add')?.textContent).toContain('inkscape');
  });

  it('touch the UI state only when the full-screen flag flips', () => {
    const uiChanges = vi.fn();
    uiStore.sub(uiChanges);
    for (const fullscreen of [false, true, true, true, false]) act(() => host.emit('sys://stats', sample({ fullscreen })));
    expect(uiChanges).toHaveBeenCalledTimes(2);
    expect(uiStore.get().fullscreen).toBe(false);
  });
});

// A part that throws while it renders fails in its own place: the rail, the
// top bar and every other view keep working, and its error reaches the debug log.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import type { Lang } from '../state/records';
import type { Feature } from '../state/registry';
import { settingsStore, uiStore } from '../state/stores';
import { App } from './App';
import { appFeatures } from './features';
import { freshPage, loadViews, offlineFetch } from './testSupport';

function Broken(): never {
  throw new Error('broken on purpose');
}

// A feature that fails everywhere it can show, listed first so its slot stands for the market's.
const broken: Feature = {
  id: 'broken',
  rail: { icon: 'bell', label: () => 'Broken' },
  view: async () => Broken,
  homeCard: { area: 'b-broken', icon: 'bell', card: async () => Broken },
  settingsTab: { id: 'broken', label: () => 'Broken tab', place: 85, body: async () => Broken },
  slot: { id: 'market', widget: Broken },
};
const list = [broken, ...appFeatures];

let root: HTMLElement;
let warn: { mock: { calls: unknown[][] } };

async function page(lang: Lang = 'en') {
  await loadViews(list);
  freshPage(lang, () => null, {}, list);
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<App />, root));
}

const view = () => root.querySelector('.open .view') as HTMLElement;
const failedIn = (el: Element | null) => el?.querySelector('.part-failed')?.textContent;
function click(el: Element | null | undefined): void {
  act(() => void (el as HTMLElement).click());
}
const railButton = (label: string) => root.querySelector(`.rail > button[aria-label="${label}"]`);
const loggedFor = (where: string) => warn.mock.calls.filter((c) => c[0] === `[${where}]`).map((c) => (c[1] as Error).message);

beforeEach(() => {
  vi.useFakeTimers();
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  offlineFetch();
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  connectBridge({});
});

describe('a part that throws', () => {
  it('shows its line in the view while the rail, the top bar and the other views keep working', async () => {
    await page();
    act(() => uiStore.set({ mode: 'open', view: 'broken' }));
    expect(failedIn(view())).toBe('This part failed to load.');
    expect(root.querySelector('.topbar h2')?.textContent).toBe('Broken');
    expect(loggedFor('part view broken')).toEqual(['broken on purpose']);

    click(railButton('Focus'));
    expect(failedIn(view())).toBeUndefined();
    expect(view().querySelector('.cmdbox, input, textarea')).not.toBeNull();

    // Home after it: the grid renders, the broken card fails in its own place beside the others.
    click(railButton('Home'));
    const card = view().querySelector('.bento > .b-broken');
    expect(failedIn(card)).toBe('This part failed to load.');
    expect(view().querySelectorAll('.bento > *').length).toBeGreaterThan(3);
    expect(view().querySelectorAll('.bento .part-failed')).toHaveLength(1);
  });

  it('fails in its settings tab while the chips and the other tabs work', async () => {
    await page();
    act(() => uiStore.set({ mode: 'open', view: 'settings', settingsTab: 'broken' }));
    expect(failedIn(root.querySelector('.st-body'))).toBe('This part failed to load.');
    const chips = [...root.querySelectorAll('.chips > button')];
    click(chips[0]);
    expect(failedIn(root.querySelector('.st-body'))).toBeUndefined();
    expect(root.querySelector('.st-body')?.children.length).toBeGreaterThan(0);
  });

  it('shows the clock slot when the whole closed island throws', async () => {
    await loadViews();
    freshPage('en', () => null, {}, [{ id: 'brokenDesk', closedIsland: Broken }, ...appFeatures]);
    root = document.createElement('div');
    document.body.append(root);
    act(() => render(<App />, root));
    expect(root.querySelector('.l-closed .slot[data-slot="clock"] .num.big')).not.toBeNull();
    expect(loggedFor('part closed island')).toEqual(['broken on purpose']);
  });

  it('gives way to the clock in the closed island, and says its line in Indonesian', async () => {
    await page('id');
    // The preview's demo song would otherwise take the slot.
    act(() => settingsStore.set({ slots: ['market'], musicPriority: false }));
    expect(root.querySelector('.slot[data-slot="market"] .num.big')).not.toBeNull();
    act(() => uiStore.set({ mode: 'open', view: 'broken' }));
    expect(failedIn(view())).toBe('Bagian ini gagal dimuat.');
  });
});

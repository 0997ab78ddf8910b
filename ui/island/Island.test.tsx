import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../app/App';
import { pushAlert } from '../state/alerts';
import { connectBridge } from '../host/bridge';
import type { SysStats } from '../host/contract';
import { setPageLanguage } from '../i18n/language';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import type { Settings } from '../state/records';
import { settingsStore, uiStore } from '../state/stores';
import { freshPage, loadViews, offlineFetch } from '../app/testSupport';
import { quotesStore, statsStore, weatherStore } from '../state/live';
import { statsSample } from '../system/testSamples';

let root: HTMLElement;
let host: MockBridge;

function mount(settings: Partial<Settings> = {}, lang: 'en' | 'id' = 'en') {
  host = createMockBridge('linux');
  freshPage(lang, () => null, { __NIMBARA__: host });
  settingsStore.set(settings);
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<App />, root));
}

/** Lets pending host answers and the renders they cause run. */
async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const sizeRequests = () =>
  host.calls.filter((c) => c.cmd === 'set_window_size').map((c) => c.args as { w: number; h: number; align: string });
const lastSize = () => {
  const all = sizeRequests();
  const last = all[all.length - 1];
  return last ? `${last.w}x${last.h}` : '';
};
const pill = () => root.querySelector('.pill') as HTMLElement;
const stage = () => root.querySelector('.stage') as HTMLElement;

beforeAll(() => loadViews());

beforeEach(() => {
  vi.useFakeTimers();
  offlineFetch();
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  setPageLanguage('en');
  connectBridge({});
});

describe('start-up requests', () => {
  it('asks for the closed size, then shows the window once that is answered, and names the language', async () => {
    let answer!: () => void;
    const answered = new Promise<null>((resolve) => (answer = () => resolve(null)));
    host = createMockBridge('linux');
    host.answer('set_window_size', () => answered);
    freshPage('id', () => null, { __NIMBARA__: host });
    root = document.createElement('div');
    act(() => render(<App />, root));
    await settle();
    expect(host.calls[0]).toEqual({ cmd: 'set_window_size', args: { w: 344, h: 38, align: 'center' } });
    // Only the background wiring's visibility request so far; the island's own waits for the answer.
    const visible = () => host.calls.filter((c) => c.cmd === 'set_visible');
    expect(visible()).toHaveLength(1);
    expect(host.calls.filter((c) => c.cmd === 'set_language')).toEqual([{ cmd: 'set_language', args: { lang: 'id' } }]);

    answer();
    await settle();
    expect(visible()).toEqual([
      { cmd: 'set_visible', args: { visible: true } },
      { cmd: 'set_visible', args: { visible: true } },
    ]);

    act(() => settingsStore.set({ size: 'l' }));
    act(() => uiStore.set({ mode: 'open' }));
    await settle(1000);
    expect(visible()).toHaveLength(2);
    expect(host.commands().filter((c) => c === 'set_language')).toHaveLength(1);
  });

  /** Starts the page with the first size request held until the test answers or refuses it. */
  async function startHeld(settings: Partial<Settings> = {}) {
    const held: { answer: () => void; refuse: () => void } = { answer: () => {}, refuse: () => {} };
    host = createMockBridge('linux');
    host.answer(
      'set_window_size',
      () => new Promise<null>((resolve, reject) => Object.assign(held, { answer: () => resolve(null), refuse: () => reject('monitor tidak ditemukan') })),
    );
    freshPage('en', () => null, { __NIMBARA__: host });
    settingsStore.set(settings);
    root = document.createElement('div');
    act(() => render(<App />, root));
    await settle();
    return held;
  }
  const visibility = () => host.calls.filter((c) => c.cmd === 'set_visible').map((c) => (c.args as { visible: boolean }).visible);

  it('still shows the window when the first size request fails', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const held = await startHeld();
    // The background wiring's request; the island's own waits for the answer.
    expect(visibility()).toEqual([true]);
    held.refuse();
    await settle();
    expect(visibility()).toEqual([true, true]);
  });

  it.each([
    ['keeps the window hidden', true, [true, false, false]],
    ['with hiding turned off still shows the window', false, [true, true, true]],
  ])('%s over a full-screen application reported before the first answer', async (_what, hideFullscreen, expected) => {
    const held = await startHeld({ hideFullscreen });
    host.emit('sys://stats', statsSample({ fullscreen: true }));
    await settle();
    expect(visibility()).toEqual(expected.slice(0, 2));
    held.answer();
    await settle();
    expect(visibility()).toEqual(expected);
  });
});

describe('displayed mode and window requests', () => {
  it('grows at once for an alert and shrinks 460 ms after it ends', async () => {
    mount();
    await settle();
    act(() => {
      pushAlert({ icon: 'bell', title: 'Hi', tone: 'info', ttl: 1000 });
    });
    expect(pill().dataset.mode).toBe('peek');
    expect(lastSize()).toBe('450x86');

    await settle(1000);
    expect(pill().dataset.mode).toBe('closed');
    expect(lastSize()).toBe('450x86');
    await settle(459);
    expect(lastSize()).toBe('450x86');
    await settle(1);
    expect(lastSize()).toBe('344x38');
  });

  it('never shrinks when the island is closed and reopened within 460 ms', async () => {
    mount();
    act(() => uiStore.set({ mode: 'open' }));
    expect(lastSize()).toBe('820x450');
    const count = sizeRequests().length;
    act(() => uiStore.set({ mode: 'closed' }));
    await settle(300);
    act(() => uiStore.set({ mode: 'open' }));
    await settle(300);
    act(() => uiStore.set({ mode: 'closed' }));
    await settle(459);
    expect(sizeRequests()).toHaveLength(count);
    await settle(1);
    expect(lastSize()).toBe('344x38');
  });

  it('keeps the larger window until 460 ms after the last of a burst of changes', async () => {
    mount();
    act(() => uiStore.set({ mode: 'open' }));
    act(() => uiStore.set({ mode: 'closed' }));
    await settle(200);
    act(() => {
      pushAlert({ icon: 'bell', title: 'x', tone: 'up', ttl: 300 });
    });
    expect(pill().dataset.mode).toBe('peek');
    await settle(300);
    await settle(459);
    expect(lastSize()).toBe('820x450');
    await settle(1);
    // Straight to the closed size: the peek size was never the settled one.
    expect(lastSize()).toBe('344x38');
    expect(sizeRequests().map((s) => `${s.w}x${s.h}`)).toEqual(['344x38', '820x450', '344x38']);
  });

  it('with motion off shrinks on the next timer tick', async () => {
    mount({ motion: false });
    act(() => uiStore.set({ mode: 'open' }));
    act(() => uiStore.set({ mode: 'closed' }));
    expect(lastSize()).toBe('820x450');
    await settle(0);
    expect(lastSize()).toBe('344x38');
  });

  it('sends size, shape and alignment changes at once, also when the window gets smaller', async () => {
    mount({ shape: 'float', size: 'l' });
    act(() => uiStore.set({ mode: 'open' }));
    expect(sizeRequests().at(-1)).toEqual({ w: 940, h: 520, align: 'center' });
    act(() => settingsStore.set({ size: 's' }));
    expect(sizeRequests().at(-1)).toEqual({ w: 700, h: 402, align: 'center' });
    act(() => settingsStore.set({ shape: 'notch' }));
    expect(sizeRequests().at(-1)).toEqual({ w: 700, h: 392, align: 'center' });
    act(() => settingsStore.set({ align: 'right' }));
    expect(sizeRequests().at(-1)).toEqual({ w: 700, h: 392, align: 'right' });
    const count = sizeRequests().length;
    act(() => settingsStore.set({ theme: 'paper', accent: '#ff6b9d' }));
    expect(sizeRequests()).toHaveLength(count);
  });

  it('shows the thin line for a covering listed app, without the float gap, unless an alert is queued', async () => {
    mount({ shape: 'float', size: 'l' });
    const sys = { covering: true, fgApp: 'chrome', tabKnown: false } as SysStats;
    act(() => statsStore.set({ sys }));
    expect(pill().dataset.mode).toBe('thin');
    await settle(460);
    expect(sizeRequests().at(-1)).toEqual({ w: 157, h: 6, align: 'center' });
    expect(stage().style.paddingTop).toBe('0px');
    act(() => {
      pushAlert({ icon: 'bell', title: 'x', tone: 'info', ttl: 0 });
    });
    expect(pill().dataset.mode).toBe('peek');
    expect(lastSize()).toBe('500x104');
  });
});

describe('stage and pill', () => {
  it('carries the look as attributes and the sizes as custom properties', async () => {
    mount({ theme: 'kawung', shape: 'float', align: 'left', motion: false, size: 's' });
    const s = stage();
    expect(s.dataset).toMatchObject({ theme: 'kawung', shape: 'float', align: 'left', motion: 'off' });
    expect(s.style.getPropertyValue('--cw')).toBe('300px');
    expect(s.style.getPropertyValue('--ph')).toBe('70px');
    expect(s.style.getPropertyValue('--ow')).toBe('660px');
    expect(s.style.getPropertyValue('--accent')).toBe('');
    expect(s.style.getPropertyValue('--edge')).toBe('var(--accent)');
    expect(s.style.paddingTop).toBe('10px');
    expect(pill().style.width).toBe('300px');

    act(() => settingsStore.set({ accent: '#ff6b9d' }));
    expect(s.style.getPropertyValue('--accent')).toBe('#ff6b9d');
    act(() => uiStore.set({ mode: 'open' }));
    expect(s.style.paddingLeft).toBe('20px');
    expect(s.style.paddingBottom).toBe('20px');
    expect(pill().style.height).toBe('372px');
  });

  it("colours the edge by the first pinned quote's change, an alert's tone first", () => {
    mount({ watch: [{ symbol: 'X', label: 'X', group: 'us', pinned: true }] });
    const edge = () => stage().style.getPropertyValue('--edge');
    const quote = (changePct: number) => ({ symbol: 'X', name: 'X', price: 1, prevClose: 1, change: 0, changePct, currency: 'USD', spark: [], ts: 0 });
    act(() => quotesStore.set({ quotes: { X: quote(1) } }));
    expect(edge()).toBe('var(--up)');
    act(() => quotesStore.set({ quotes: { X: quote(-1) } }));
    expect(edge()).toBe('var(--down)');
    act(() => {
      pushAlert({ icon: 'bell', title: 'x', tone: 'warn', ttl: 0 });
    });
    expect(edge()).toBe('var(--warn)');
    act(() => quotesStore.set({ quotes: { X: quote(0.004) } }));
    expect(edge()).toBe('var(--warn)');
    act(() => uiStore.set({ alerts: [] }));
    expect(edge()).toBe('var(--accent)');
  });

  it('marks only the wanted layer visible to assistive technology', () => {
    mount();
    const hidden = () =>
      [...root.querySelectorAll('.layer')].map((l) => `${l.classList[1]}:${l.getAttribute('aria-hidden') ?? '-'}`);
    expect(hidden()).toEqual(['l-closed:-', 'l-peek:true', 'l-open:true']);
    act(() => uiStore.set({ mode: 'open' }));
    expect(hidden()).toEqual(['l-closed:true', 'l-peek:true', 'l-open:-']);
  });

  it('keeps the open panel until the window has shrunk', async () => {
    mount();
    expect(root.querySelector('.open')).toBeNull();
    act(() => uiStore.set({ mode: 'open' }));
    expect(root.querySelector('.open')).not.toBeNull();
    act(() => uiStore.set({ mode: 'closed' }));
    await settle(400);
    expect(root.querySelector('.open')).not.toBeNull();
    await settle(60);
    expect(root.querySelector('.open')).toBeNull();
  });

  it('opens on hover and closes on Escape pressed anywhere', async () => {
    mount();
    act(() => {
      pill().dispatchEvent(new MouseEvent('mouseenter'));
    });
    await settle(120);
    expect(uiStore.get().mode).toBe('open');
    act(() => uiStore.set({ pinned: true }));
    act(() => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(uiStore.get()).toMatchObject({ mode: 'closed', pinned: false });
  });
});

describe('peek card', () => {
  it('closes from its close button without opening the island', () => {
    mount();
    act(() => {
      pushAlert({ icon: 'bell', title: 'One', tone: 'warn', ttl: 0 });
    });
    act(() => (root.querySelector('.peek-x') as HTMLElement).click());
    expect(uiStore.get().alerts).toEqual([]);
    expect(uiStore.get().mode).toBe('closed');
  });

  it('runs its action: a view opens the island there, an address goes to the host', () => {
    mount();
    act(() => {
      pushAlert({ icon: 'bell', title: 'One', tone: 'up', ttl: 0, action: { label: 'Go', kind: 'view', value: 'settings' } });
    });
    act(() => (root.querySelector('.peek-go') as HTMLElement).click());
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'settings', alerts: [] });

    act(() => uiStore.set({ mode: 'closed' }));
    act(() => {
      pushAlert({ icon: 'bell', title: 'Two', tone: 'up', ttl: 0, action: { label: 'Web', kind: 'url', value: 'https://x.test/' } });
    });
    act(() => (root.querySelector('.peek-go') as HTMLElement).click());
    expect(uiStore.get()).toMatchObject({ mode: 'closed', alerts: [] });
    expect(host.calls.at(-1)).toEqual({ cmd: 'open_url', args: { url: 'https://x.test/' } });
  });

  it('opens the panel from a click on its body and keeps the alert queued', () => {
    mount();
    act(() => {
      pushAlert({ icon: 'bell', title: 'One', text: 'more', tone: 'info', ttl: 0 });
    });
    act(() => (root.querySelector('.peek-title') as HTMLElement).click());
    expect(uiStore.get().mode).toBe('open');
    expect(uiStore.get().alerts).toHaveLength(1);
    act(() => uiStore.set({ mode: 'closed' }));
    expect(pill().dataset.mode).toBe('peek');
  });

  it.each([
    [1.4, '100%'],
    [-0.2, '0%'],
    [0.456, '46%'],
    [undefined, null],
  ])('draws progress %s as %s', (value, width) => {
    mount();
    act(() => {
      pushAlert({ icon: 'bell', title: 'p', tone: 'info', ttl: 0, ...(value === undefined ? {} : { value }) });
    });
    const bar = root.querySelector('.peek-bar > i') as HTMLElement | null;
    expect(bar?.style.width ?? null).toBe(width);
  });
});

describe('open panel', () => {
  it('labels the rail in English and switches views, keeping the island open', () => {
    mount();
    act(() => uiStore.set({ mode: 'open' }));
    const rail = [...root.querySelectorAll('.rail > button')];
    expect(rail.map((b) => b.getAttribute('aria-label'))).toEqual([
      'Home',
      'Market',
      'Sports',
      'Music',
      'Prayer',
      'Calendar',
      'Focus',
      'AI Assistant',
      'Tools',
    ]);
    expect(rail[0]?.classList.contains('on')).toBe(true);
    const area = root.querySelector('.view');
    act(() => (rail[0] as HTMLElement).click());
    expect(root.querySelector('.view')).toBe(area);
    act(() => (rail[3] as HTMLElement).click());
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'music' });
    expect(root.querySelector('.view')).not.toBe(area);
    expect(root.querySelector('.topbar h2')?.textContent).toBe('Music');
  });

  it('shows Indonesian labels in an Indonesian page', () => {
    mount({}, 'id');
    act(() => uiStore.set({ mode: 'open', view: 'system' }));
    expect(root.querySelector('.topbar h2')?.textContent).toBe('Sistem');
    expect(root.querySelector('.rail > button')?.getAttribute('title')).toBe('Beranda');
  });

  it('pins, opens settings and closes from the top bar', () => {
    mount();
    act(() => uiStore.set({ mode: 'open' }));
    const [settings, pin, close] = [...root.querySelectorAll('.top-r > .icon-btn')] as HTMLElement[];
    act(() => settings?.click());
    expect(uiStore.get().view).toBe('settings');
    expect(root.querySelector('.topbar h2')?.textContent).toBe('Settings');
    act(() => pin?.click());
    expect(uiStore.get().pinned).toBe(true);
    expect(pin?.getAttribute('title')).toBe('Unpin');
    act(() => close?.click());
    expect(uiStore.get()).toMatchObject({ mode: 'closed', pinned: false });
  });

  it.each([
    [30.6, '31°'],
    [-0.4, '0°'],
  ])('shows a temperature of %s as %s', (temp, text) => {
    mount();
    act(() => {
      weatherStore.set({ weather: { temp, feels: temp, code: 3, isDay: true, wind: 0, hi: 0, lo: 0, rain: 0 }, place: settingsStore.get().city });
      uiStore.set({ mode: 'open' });
    });
    expect(root.querySelector('.top-r .chip')?.textContent).toBe(text);
  });

  it('leaves the weather chip out until there is weather for the chosen city', () => {
    mount();
    act(() => uiStore.set({ mode: 'open' }));
    expect(root.querySelector('.top-r .chip')).toBeNull();
    act(() => weatherStore.set({ weather: { temp: 31, feels: 31, code: 3, isDay: true, wind: 0, hi: 0, lo: 0, rain: 0 }, place: { lat: -7.25, lon: 112.75 } }));
    expect(root.querySelector('.top-r .chip')).toBeNull();
  });
});

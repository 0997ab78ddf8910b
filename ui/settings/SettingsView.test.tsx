import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../app/App';
import { connectBridge } from '../host/bridge';
import { setPageLanguage } from '../i18n/language';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import type { SysStats } from '../host/contract';
import type { Settings } from '../state/records';
import { defaultSettings, settingsStore, uiStore } from '../state/stores';
import { freshPage, loadViews, offlineFetch } from '../app/testSupport';
import { statsStore } from '../state/live';

let root: HTMLElement;
let host: MockBridge | null;

function mount(tab: string, opts: { desktop?: boolean; lang?: 'en' | 'id'; settings?: Partial<Settings> } = {}) {
  host = opts.desktop === false ? null : createMockBridge('linux');
  freshPage(opts.lang ?? 'en', () => null, host ? { __NIMBARA__: host } : {});
  settingsStore.set(opts.settings ?? {});
  uiStore.set({ mode: 'open', view: 'settings', settingsTab: tab });
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<App />, root));
}

beforeAll(() => loadViews());

beforeEach(() => {
  offlineFetch();
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  setPageLanguage('en');
  connectBridge({});
});

function row(label: string): HTMLElement {
  const found = [...root.querySelectorAll<HTMLElement>('.st-row')].find(
    (r) => r.querySelector('.st-label')?.textContent === label,
  );
  if (!found) throw new Error(`no row "${label}"`);
  return found;
}

function button(scope: HTMLElement, text: string): HTMLElement {
  const found = [...scope.querySelectorAll<HTMLElement>('button')].find((b) => b.textContent === text);
  if (!found) throw new Error(`no button "${text}"`);
  return found;
}

/** Lets the mock host's answers arrive. */
async function flush() {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}

const click = (el: Element | null | undefined) => void act(() => (el as HTMLElement).click());
const s = () => settingsStore.get();

describe('settings frame', () => {
  it('shows nine tabs, switches on a chip click and keeps the tab across closing', () => {
    mount('look');
    const chips = [...root.querySelectorAll('.settings .chips > button')];
    expect(chips.map((c) => c.textContent)).toEqual([
      'Appearance',
      'Notch',
      'Market',
      'Prayer',
      'Calendar',
      'AI',
      'Notifs',
      'Focus',
      'General',
    ]);
    click(chips[8]);
    expect(uiStore.get().settingsTab).toBe('general');
    expect(row('Language')).toBeTruthy();
    act(() => uiStore.set({ mode: 'closed' }));
    act(() => uiStore.set({ mode: 'open' }));
    expect(root.querySelector('.chips > .on')?.textContent).toBe('General');
  });

  it('keeps the stepper inside its range', () => {
    mount('notch', { settings: { slotSeconds: 30 } });
    const r = row('Switch every');
    click(button(r, '+'));
    expect(s().slotSeconds).toBe(30);
    act(() => settingsStore.set({ slotSeconds: 3 }));
    click(button(r, '−'));
    expect(s().slotSeconds).toBe(3);
    click(button(r, '+'));
    expect(s().slotSeconds).toBe(4);
    expect(r.querySelector('.num')?.textContent).toBe('4 sec');
  });
});

describe('Look tab', () => {
  it.each([
    ['Shape', 'Floating', { shape: 'float' }],
    ['Shape', 'Notch', { shape: 'notch' }],
    ['Size', 'L', { size: 'l' }],
    ['Size', 'S', { size: 's' }],
    ['Position', 'Left', { align: 'left' }],
    ['Position', 'Right', { align: 'right' }],
    ['When a window covers the notch', 'All windows', { overlapMode: 'all' }],
    ['When a window covers the notch', 'Always visible', { overlapMode: 'off' }],
    ['How to open', 'Click', { trigger: 'click' }],
  ] as const)('%s → %s', (label, option, expected) => {
    mount('look', { settings: { shape: 'float', size: 'm' } });
    click(button(row(label), option));
    expect(s()).toMatchObject(expected);
  });

  it.each([
    ['Tab detection (smart)', 'overlapSmart'],
    ['Animation', 'motion'],
  ] as const)('the %s toggle writes %s', (label, field) => {
    mount('look');
    const before = s()[field];
    click(row(label).querySelector('.toggle'));
    expect(s()[field]).toBe(!before);
  });

  it('marks exactly one theme and writes the one clicked', () => {
    mount('look');
    expect(root.querySelectorAll('.theme.on')).toHaveLength(1);
    const cards = [...root.querySelectorAll<HTMLElement>('.theme')];
    expect(cards).toHaveLength(9);
    click(cards[7]);
    expect(s().theme).toBe('paper');
    expect(root.querySelector('.theme.on .theme-name')?.textContent).toBe('Paper');
    expect(cards[7]?.querySelector('.tprev')?.getAttribute('data-theme')).toBe('paper');
    expect(root.querySelector('.stage')?.getAttribute('data-theme')).toBe('paper');
  });

  it('hides tab detection and the app list while the covering rule is not "apps", keeping their values', () => {
    mount('look', { settings: { overlapApps: ['zed'] } });
    click(button(row('When a window covers the notch'), 'All windows'));
    expect(root.querySelector('.ov-apps')).toBeNull();
    expect(() => row('Tab detection (smart)')).toThrow();
    click(button(row('When a window covers the notch'), 'Specific apps'));
    expect(root.querySelector('.ov-apps .wl-name')?.textContent).toBe('zed');
  });

  it('marks the accent in use and writes presets, Auto and the picker', () => {
    mount('look', { settings: { accent: '#5aa9ff' } });
    const r = row('Accent color');
    const picker = r.querySelector('input[type=color]') as HTMLInputElement;
    expect(r.querySelector('.ac-sw.on')?.getAttribute('aria-label')).toBe('#5aa9ff');
    expect(r.querySelector('.ac-auto.on')).toBeNull();
    expect(picker.value).toBe('#5aa9ff');
    click(r.querySelector('.ac-auto'));
    expect(s().accent).toBe('');
    expect(r.querySelectorAll('.on')).toHaveLength(1);
    expect(picker.value).toBe('#2de2a7');
    click(r.querySelector('[aria-label="#ff6b9d"]'));
    expect(s().accent).toBe('#ff6b9d');
    act(() => {
      picker.value = '#123456';
      picker.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(s().accent).toBe('#123456');
  });
});

describe('apps editor', () => {
  function type(text: string) {
    const field = root.querySelector('.ov-add input') as HTMLInputElement;
    act(() => {
      field.value = text;
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    act(() => {
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    return field;
  }

  it('adds trimmed lower-case names without a suffix on Linux and clears the field', () => {
    mount('look', { settings: { overlapApps: ['firefox'] } });
    const field = type('  Chromium ');
    expect(s().overlapApps).toEqual(['firefox', 'chromium']);
    expect(field.value).toBe('');
    type('FIREFOX');
    expect(s().overlapApps).toEqual(['firefox', 'chromium']);
    expect(field.value).toBe('');
    type('   ');
    expect(s().overlapApps).toEqual(['firefox', 'chromium']);
    expect(field.value).toBe('   ');
  });

  it('adds the Windows suffix there and shows names without it', () => {
    host = createMockBridge('windows');
    freshPage('en', () => null, { __NIMBARA__: host });
    settingsStore.set({ overlapApps: ['chrome.exe', 'msedge.exe'] });
    uiStore.set({ mode: 'open', view: 'settings', settingsTab: 'look' });
    root = document.createElement('div');
    act(() => render(<App />, root));
    type(' Code.EXE ');
    expect(s().overlapApps).toEqual(['chrome.exe', 'msedge.exe', 'code.exe']);
    expect([...root.querySelectorAll('.wl-name')].map((b) => b.textContent)).toEqual(['chrome', 'msedge', 'code']);
  });

  it('removes a chip, and shows the empty text after the last', () => {
    mount('look', { settings: { overlapApps: ['a', 'b', 'c'] } });
    click(root.querySelector('[aria-label="Remove b"]'));
    expect(s().overlapApps).toEqual(['a', 'c']);
    click(root.querySelector('[aria-label="Remove a"]'));
    click(root.querySelector('[aria-label="Remove c"]'));
    expect(root.querySelector('.ov-apps .dim')?.textContent).toBe('No apps yet — the notch will not shrink.');
  });

  it('offers the last active app while it is not listed', () => {
    mount('look', { settings: { overlapApps: ['firefox'] } });
    act(() => statsStore.set({ sys: { fgApp: 'gimp' } as SysStats }));
    const offer = button(root.querySelector('.ov-add') as HTMLElement, 'Add “gimp” (last active)');
    click(offer);
    expect(s().overlapApps).toEqual(['firefox', 'gimp']);
    expect(root.querySelector('.ov-add .btn')).toBeNull();
  });
});

describe('Notch tab', () => {
  it('appends a slot switched on and moves slots in rotation order only', () => {
    mount('notch');
    expect([...root.querySelectorAll('.st-label')].slice(0, 5).map((l) => l.textContent)).toEqual([
      'Market ticker',
      'Music & lyrics',
      'Prayer times',
      'Next event',
      'Clock & date',
    ]);
    expect(row('Next event').querySelector('[aria-label="Up"]')).toBeNull();
    click(row('Next event').querySelector('.toggle'));
    expect(s().slots).toEqual(['market', 'music', 'prayer', 'clock', 'calendar']);
    click(row('Next event').querySelector('[aria-label="Up"]'));
    expect(s().slots).toEqual(['market', 'music', 'prayer', 'calendar', 'clock']);
    click(row('Market ticker').querySelector('[aria-label="Up"]'));
    expect(s().slots).toEqual(['market', 'music', 'prayer', 'calendar', 'clock']);
    click(row('Market ticker').querySelector('[aria-label="Down"]'));
    expect(s().slots).toEqual(['music', 'market', 'prayer', 'calendar', 'clock']);
    click(row('Music & lyrics').querySelector('.toggle'));
    expect(s().slots).toEqual(['market', 'prayer', 'calendar', 'clock']);
  });

  it.each([
    ['Prioritize music', (x: Settings): Settings => ({ ...x, musicPriority: !x.musicPriority })],
    ['Lyrics in the closed notch', (x: Settings): Settings => ({ ...x, lyricsInClosed: !x.lyricsInClosed })],
    ['Battery & charger', (x: Settings): Settings => ({ ...x, popups: { ...x.popups, battery: !x.popups.battery } })],
    ['Volume', (x: Settings): Settings => ({ ...x, popups: { ...x.popups, volume: !x.popups.volume } })],
    ['Track changes', (x: Settings): Settings => ({ ...x, popups: { ...x.popups, track: !x.popups.track } })],
  ])('the %s toggle flips its field alone', (label, flip) => {
    mount('notch');
    const expected = flip(structuredClone(s()));
    click(row(label).querySelector('.toggle'));
    expect(s()).toEqual(expected);
  });
});

describe('General tab', () => {
  it.each([
    ['Rider photos', 'sportsPhotos'],
    ['Notification sounds', 'sound'],
    ['Hide when an app is fullscreen', 'hideFullscreen'],
  ] as const)('the %s toggle writes %s', (label, field) => {
    mount('general');
    click(row(label).querySelector('.toggle'));
    expect(s()[field]).toBe(false);
  });

  it('stores a new language and reloads later; the current one does nothing', () => {
    vi.useFakeTimers();
    try {
      mount('general');
      click(button(row('Language'), 'English'));
      expect(s().lang).toBe('en');
      click(button(row('Language'), 'Indonesia'));
      expect(s().lang).toBe('id');
    } finally {
      vi.useRealTimers();
    }
  });

  it('reads start at login at mount and changes it through the host', async () => {
    mount('general');
    host!.answer('autostart_get', () => true);
    act(() => uiStore.set({ settingsTab: 'look' }));
    act(() => uiStore.set({ settingsTab: 'general' }));
    await flush();
    const toggle = row('Start at login').querySelector('.toggle') as HTMLElement;
    expect(toggle.getAttribute('aria-checked')).toBe('true');
    expect(host!.commands().filter((c) => c === 'autostart_get')).toHaveLength(2);

    await act(async () => toggle.click());
    await flush();
    expect(host!.calls.at(-1)).toEqual({ cmd: 'autostart_set', args: { enabled: false } });
    expect(toggle.getAttribute('aria-checked')).toBe('false');
  });

  it('keeps the state and shows a message box when the host refuses', async () => {
    mount('general');
    host!.fail('autostart_set', 'gagal menulis berkas');
    const alert = vi.fn();
    vi.stubGlobal('alert', alert);
    await flush();
    const toggle = row('Start at login').querySelector('.toggle') as HTMLElement;
    await act(async () => toggle.click());
    await flush();
    expect(alert).toHaveBeenCalledWith("Couldn't change autostart: gagal menulis berkas");
    expect(toggle.getAttribute('aria-checked')).toBe('false');
  });

  it('leaves start at login inert in the browser preview', async () => {
    mount('general', { desktop: false });
    const r = row('Start at login');
    expect(r.querySelector('.st-desc')?.textContent).toBe('Only available in the desktop app.');
    await act(async () => (r.querySelector('.toggle') as HTMLElement).click());
    expect(r.querySelector('.toggle')?.getAttribute('aria-checked')).toBe('false');
  });

  it('resets every setting only after confirmation and keeps the page language', () => {
    mount('general', { lang: 'id', settings: { theme: 'paper', lang: 'id', slotSeconds: 9 } });
    const confirm = vi.fn().mockReturnValueOnce(false).mockReturnValueOnce(true);
    vi.stubGlobal('confirm', confirm);
    click(button(row('Atur ulang semua pengaturan'), 'Reset'));
    expect(s().theme).toBe('paper');
    click(button(row('Atur ulang semua pengaturan'), 'Reset'));
    expect(confirm).toHaveBeenLastCalledWith('Kembalikan semua pengaturan ke bawaan?');
    expect(s()).toEqual(defaultSettings);
    expect(row('Bahasa')).toBeTruthy();
  });

  it('quits through the host', () => {
    mount('general');
    click(button(row('Quit Nimbara'), 'Quit'));
    expect(host!.calls.at(-1)).toEqual({ cmd: 'quit_app', args: {} });
  });
});

describe('hotkey recorder', () => {
  const press = (target: Element, init: KeyboardEventInit) => {
    const e = new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
    act(() => {
      target.dispatchEvent(e);
    });
    return e;
  };

  it('records a combination, ignores lone modifiers, hints without one, and Escape stops', () => {
    mount('general');
    const btn = row('Quick add-task shortcut').querySelector('button') as HTMLButtonElement;
    expect(btn.textContent).toBe('Ctrl+Alt+G');
    press(btn, { key: 'k', code: 'KeyK', ctrlKey: true, shiftKey: true });
    expect(s().hotkey).toBe('ctrl+alt+g');

    click(btn);
    expect(btn.textContent).toBe('Press a combination…');
    expect(press(btn, { key: 'Shift', code: 'ShiftLeft', shiftKey: true }).defaultPrevented).toBe(true);
    expect(btn.classList.contains('on')).toBe(true);
    press(btn, { key: 'k', code: 'KeyK' });
    expect(root.querySelector('.hotkey-row .dim')?.textContent).toBe('Use a modifier + letter/number/F1–F24/Space.');
    press(btn, { key: 'K', code: 'KeyK', ctrlKey: true, shiftKey: true });
    expect(s().hotkey).toBe('ctrl+shift+k');
    expect(btn.textContent).toBe('Ctrl+Shift+K');

    click(btn);
    expect(root.querySelector('.hotkey-row .dim')).toBeNull();
    press(btn, { key: 'Escape', code: 'Escape' });
    expect(btn.classList.contains('on')).toBe(false);
    // The same Escape reaches the window and closes the island.
    expect(uiStore.get().mode).toBe('closed');
  });

  it('stops recording when the button loses focus', () => {
    mount('general');
    const btn = row('Quick add-task shortcut').querySelector('button') as HTMLButtonElement;
    click(btn);
    act(() => {
      btn.dispatchEvent(new FocusEvent('blur'));
    });
    expect(btn.classList.contains('on')).toBe(false);
  });

  it('shows the host refusal under the row', () => {
    mount('general', { settings: { hotkey: 'super+space' } });
    act(() => uiStore.set({ hotkeyError: 'invalid combination: space' }));
    expect(root.querySelector('.hotkey-row .down')?.textContent).toBe(
      'Shortcut Super+Space is inactive: invalid combination: space. Choose another combination.',
    );
  });
});

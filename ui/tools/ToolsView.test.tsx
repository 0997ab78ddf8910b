import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage, loadViews } from '../app/testSupport';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import type { Lang } from '../state/records';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { ToolsView } from './ToolsView';

let root: HTMLElement;
let host: MockBridge;

async function mount(tab: string, opts: { lang?: Lang; desktop?: boolean } = {}) {
  host = createMockBridge();
  freshPage(opts.lang ?? 'en', () => null, opts.desktop === false ? {} : { __NIMBARA__: host });
  await loadViews();
  uiStore.set({ toolsTab: tab });
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<ToolsView />, root));
}

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.unstubAllGlobals();
});

const q = <E extends Element = HTMLElement>(sel: string) => root.querySelector<E>(sel);
const all = <E extends Element = HTMLElement>(sel: string) => [...root.querySelectorAll<E>(sel)];
const flush = () => act(async () => await new Promise((r) => setTimeout(r, 0)));
const body = () => q('.tools-body')?.textContent ?? '';

function click(el: Element | null | undefined) {
  act(() => (el as HTMLElement).click());
}

function type(el: Element | null, value: string) {
  act(() => {
    const input = el as HTMLInputElement;
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

it('offers the seven tools, the chosen one below and a dashed body while files are dragged over', async () => {
  await mount('translate');
  const tabs = all<HTMLButtonElement>('.seg button');
  expect(tabs.map((b) => b.textContent)).toEqual(['Translate', 'Clipboard', 'File shelf', 'Notes', 'Deck', 'Notifs', 'System']);
  expect(q('.tools-body .translate')).not.toBeNull();
  click(tabs[3]);
  expect(uiStore.get().toolsTab).toBe('notes');
  expect(q('.tools-body textarea.notes-pad')).not.toBeNull();
  click(tabs[5]);
  await flush();
  expect(q('.tools-body .nf-enable')).not.toBeNull();
  click(tabs[6]);
  await flush();
  expect(q('.tools-body .sys-wait, .tools-body .sys-grid')).not.toBeNull();
  act(() => uiStore.set({ dragging: true }));
  expect(q('.tools-body')?.className).toBe('tools-body drop-on');
});

describe('clipboard tab', () => {
  const smile = '\u{1F642}';

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 9, 26, 10, 0));
  });
  afterEach(() => vi.useRealTimers());

  it('lists pinned entries first with a 160-unit preview and the length in UTF-16 units, skipping malformed entries', async () => {
    await mount('clip');
    const now = Date.now();
    act(() =>
      dataStore.set({
        clips: [
          { text: 'x'.repeat(159) + smile + 'rest', at: now },
          null,
          { text: 'pinned', at: now - 1000, pinned: true },
          { text: 42, at: now },
          { text: smile, at: now - 2000 },
        ] as never,
      }),
    );
    const rows = all('.tool-row');
    expect(rows.map((r) => r.querySelector('.clip-text')?.textContent)).toEqual(['pinned', 'x'.repeat(159), smile]);
    expect(rows.map((r) => r.querySelector('.tool-sub')?.textContent)).toEqual([
      'Today 09:59 · 6 characters',
      'Today 10:00 · 165 characters',
      'Today 09:59 · 2 characters',
    ]);
    expect(rows[0]?.querySelector('.pin')?.className).toContain('on');
    expect(rows[1]?.querySelector('.tool-main')?.getAttribute('title')).toBe('Copy again');
  });

  it('copies back through the page clipboard, ignores a refusal, pins and deletes', async () => {
    const writeText = vi.fn().mockRejectedValueOnce(new DOMException('denied', 'NotAllowedError')).mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    await mount('clip');
    act(() =>
      dataStore.set({
        clips: [
          { text: 'a', at: 2 },
          { text: 'b', at: 1 },
        ],
      }),
    );
    click(q('.tool-main'));
    click(all('.tool-main')[1]);
    await flush();
    expect(writeText.mock.calls).toEqual([['a'], ['b']]);
    // The copy itself changes nothing: the host's report of it does.
    expect(dataStore.get().clips.map((c) => c.text)).toEqual(['a', 'b']);

    // A copy reported after the last render is kept when a row is pinned before the next one.
    const stalePin = all('.pin')[1];
    dataStore.set((d) => ({ clips: [{ text: 'c', at: 3 }, ...d.clips] }));
    stalePin?.click();
    await flush();
    expect(dataStore.get().clips.map((c) => [c.text, !!c.pinned])).toEqual([
      ['c', false],
      ['a', false],
      ['b', true],
    ]);
    expect(all('.clip-text').map((e) => e.textContent)).toEqual(['b', 'c', 'a']);
    click(all('.del')[1]);
    expect(dataStore.get().clips).toEqual([
      { text: 'a', at: 2 },
      { text: 'b', at: 1, pinned: true },
    ]);
    expect(all('.clip-text').map((e) => e.textContent)).toEqual(['b', 'a']);
    click(all('.del')[0]);
    expect(dataStore.get().clips).toEqual([{ text: 'a', at: 2 }]);
    click(q('.del'));
    expect(body()).toBe('Copy text in any app — the history shows up here (stored locally).');
  });
});

describe('file shelf tab', () => {
  it('keeps a path dropped twice as two rows and opens, reveals and removes by position', async () => {
    await mount('shelf');
    expect(body()).toBe(
      'Drag files onto the notch from anywhere — this shelf only keeps their location, not a copy of the file.',
    );
    act(() =>
      dataStore.set({
        shelf: [
          { path: '/tmp/a.txt', name: 'a.txt', addedAt: 1 },
          { path: '/tmp/a.txt', name: 'a.txt', addedAt: 1 },
          { path: 7, name: 'broken' },
          { path: '/home/u/dir/', name: '/home/u/dir/', addedAt: 0 },
        ] as never,
      }),
    );
    expect(all('.tool-row')).toHaveLength(3);
    expect(all('.tool-main').map((b) => b.getAttribute('title'))).toEqual(['/tmp/a.txt', '/tmp/a.txt', '/home/u/dir/']);
    click(all('.tool-main')[2]);
    click(all('.reveal')[0]);
    await flush();
    expect(host.calls).toContainEqual({ cmd: 'open_path', args: { path: '/home/u/dir/' } });
    expect(host.calls).toContainEqual({ cmd: 'reveal_path', args: { path: '/tmp/a.txt' } });
    click(all('.del')[1]);
    expect(dataStore.get().shelf.map((i) => i.path)).toEqual(['/tmp/a.txt', '/home/u/dir/']);
  });
});

describe('notes tab', () => {
  it('stores every keystroke and reads a stored text back', async () => {
    await mount('notes');
    const pad = q<HTMLTextAreaElement>('.notes-pad')!;
    expect(pad.placeholder).toBe('Quick notes… saved automatically on this device.');
    type(pad, 'b');
    type(pad, 'beli');
    expect(dataStore.get().notes).toBe('beli');
    act(() => dataStore.set({ notes: 'dari tempat lain' }));
    expect(pad.value).toBe('dari tempat lain');
  });
});

describe('deck tab', () => {
  const labels = () => all('.deck-btn .deck-name').map((e) => e.textContent);
  const editMode = () => click(q('.deck-mode'));

  it('runs a button with its stored kind and value and shows a refusal as a translated alert', async () => {
    await mount('deck');
    expect(labels()).toEqual(['Screenshot', 'Play / pause', 'Muted', 'Calculator']);
    click(all('.deck-btn')[1]);
    await flush();
    expect(host.calls.filter((c) => c.cmd === 'deck_run')).toEqual([
      { cmd: 'deck_run', args: { kind: 'keys', value: 'playpause' } },
    ]);
    expect(uiStore.get().alerts).toEqual([]);

    act(() => settingsStore.set({ deck: [{ id: 'u', label: 'FTP', icon: 'link', kind: 'url', value: 'ftp://x' }] }));
    host.fail('deck_run', 'hanya http/https');
    click(q('.deck-btn'));
    await flush();
    expect(uiStore.get().alerts).toMatchObject([
      { icon: 'x', title: 'Failed: FTP', text: 'only http/https are allowed', tone: 'down', ttl: 5000 },
    ]);
    expect(uiStore.get().alerts[0]?.key).toBeUndefined();
  });

  it('says the deck needs the desktop app in a plain browser, in Indonesian too', async () => {
    await mount('deck', { lang: 'id', desktop: false });
    click(q('.deck-btn'));
    await flush();
    expect(uiStore.get().alerts).toMatchObject([{ title: 'Gagal: Screenshot', text: 'hanya tersedia di aplikasi desktop' }]);
  });

  it('builds, edits and deletes buttons in the editor by the saving rules', async () => {
    await mount('deck');
    editMode();
    expect(q('.deck-top .small')?.textContent).toBe('Edit mode: click a button to edit it.');
    expect(q('.deck-mode')?.textContent).toBe('Finished');
    click(q('.deck-add'));
    expect(q<HTMLInputElement>('.deck-label')?.value).toBe('');
    expect(q<HTMLSelectElement>('.deck-kind')?.value).toBe('keys');
    expect(q('.deck-icon.on')?.dataset.icon).toBe('bolt');
    expect(all('.deck-icon')).toHaveLength(24);
    expect(q('.deck-delete')).toBeNull();

    type(q('.deck-label'), '  ');
    type(q('.deck-value'), 'calc  ');
    click(q('.deck-save'));
    expect(q('.deck-editor')).not.toBeNull();
    expect(settingsStore.get().deck).toHaveLength(4);

    type(q('.deck-label'), 'Calc');
    act(() => {
      const sel = q<HTMLSelectElement>('.deck-kind')!;
      sel.value = 'cmd';
      sel.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(q<HTMLInputElement>('.deck-value')?.placeholder).toBe('xdg-open ~  ·  notify-send Halo');
    expect(q('.deck-help')?.textContent).toBe(
      'Runs through /bin/sh without a window and without confirmation. Only enter commands you understand.',
    );
    click(all('.deck-icon')[5]);
    click(q('.deck-save'));
    expect(settingsStore.get().deck[4]).toMatchObject({ label: 'Calc', icon: 'terminal', kind: 'cmd', value: 'calc  ' });
    // Edit mode stays on after saving.
    expect(labels()).toEqual(['Screenshot', 'Play / pause', 'Muted', 'Calculator', 'Calc', 'Add']);

    click(all('.deck-btn')[0]);
    type(q('.deck-label'), 'Shot');
    click(q('.deck-cancel'));
    expect(settingsStore.get().deck[0]?.label).toBe('Screenshot');
    click(all('.deck-btn')[0]);
    type(q('.deck-label'), 'Shot');
    click(q('.deck-save'));
    expect(settingsStore.get().deck.map((b) => b.label)).toEqual(['Shot', 'Play / pause', 'Muted', 'Calculator', 'Calc']);
    expect(host.calls.filter((c) => c.cmd === 'deck_run')).toEqual([]);

    for (let i = 0; i < 5; i++) {
      click(q('.deck-btn'));
      click(q('.deck-delete'));
    }
    expect(settingsStore.get().deck).toEqual([]);
    expect(labels()).toEqual(['Add']);
    editMode();
    expect(body()).toContain('No buttons yet. Press “Edit” to add one.');
  });

  it('skips malformed stored buttons instead of failing the panel', async () => {
    await mount('deck');
    act(() =>
      settingsStore.set({
        deck: [null, { id: 'a', label: 'Ok', icon: 'bolt', kind: 'keys', value: 'a' }, { id: 'b', label: 3 }] as never,
      }),
    );
    expect(labels()).toEqual(['Ok']);
  });
});

// Stored records with one field damaged the ways users' storage was found
// damaged, started through the page start and shown in the view that broke.
// Each must load repaired and render as a page with that field's default (or
// its well-formed part) would.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetCursorHubForTests } from '../desk/pointerHub';
import { connectBridge } from '../host/bridge';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { settingsKey } from '../i18n/language';
import { quotesStore } from '../state/live';
import type { Settings, UiState, UserData } from '../state/records';
import { dataKey, dataStore, settingsStore, uiStore } from '../state/stores';
import { App } from './App';
import { freshPage, loadViews, memoryStorage, offlineFetch } from './testSupport';

const stored: Record<string, string> = JSON.parse(
  readFileSync(join(__dirname, '..', 'state', 'fixtures', 'stored-v1.json'), 'utf8'),
);
type Fields = Record<string, unknown>;
const fixtureSettings = (): Fields => JSON.parse(stored[settingsKey]!) as Fields;
const fixtureData = (): Fields => JSON.parse(stored[dataKey]!) as Fields;

let root: HTMLElement;
let host: MockBridge;

beforeAll(() => loadViews());

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse('2026-01-01T02:00:00Z') });
  resetCursorHubForTests();
  offlineFetch();
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  connectBridge({});
  vi.useRealTimers();
});

interface Damage {
  settings?: (s: Fields) => void;
  data?: (d: Fields) => void;
  /** Stored texts as they stand, for what JSON.stringify cannot make. */
  settingsText?: string;
  dataText?: string;
}

/** Starts a desktop page on the fixture with the damage done, showing `ui`. */
async function start(damage: Damage, ui: Partial<UiState>) {
  const settings = fixtureSettings();
  const data = fixtureData();
  damage.settings?.(settings);
  damage.data?.(data);
  const mem = memoryStorage({ [settingsKey]: damage.settingsText ?? JSON.stringify(settings), [dataKey]: damage.dataText ?? JSON.stringify(data) });
  host = createMockBridge('linux');
  freshPage('en', mem.get, { __NIMBARA__: host });
  uiStore.set(ui);
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<App />, root));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });
  return mem;
}

/** What the open panel's view shows; it must not be blank. */
const viewText = () => root.querySelector('.open .view')?.textContent ?? '';
const slotText = () => root.querySelector('.slot')?.textContent ?? '';

const openOn = (view: string, settingsTab?: string): Partial<UiState> =>
  settingsTab ? { mode: 'open', view, settingsTab } : { mode: 'open', view };

const startUpCommands = ['notif_set_enabled', 'set_hotkey', 'set_probe_apps', 'set_visible', 'set_language'];

describe('a stored settings field of another shape', () => {
  it.each<[string, (s: Fields) => void, Partial<UiState>, (s: Settings) => void]>([
    [
      'overlapApps {}',
      (s) => (s.overlapApps = {}),
      openOn('settings', 'look'),
      (s) => expect(s.overlapApps).toContain('firefox-esr'),
    ],
    ['overlapApps "firefox"', (s) => (s.overlapApps = 'firefox'), openOn('settings', 'look'), (s) => expect(s.overlapApps).not.toBe('firefox')],
    [
      'overlapApps ["firefox", null, 3]',
      (s) => (s.overlapApps = ['firefox', null, 3]),
      openOn('settings', 'look'),
      (s) => expect(s.overlapApps).toEqual(['firefox']),
    ],
    ['calendar []', (s) => (s.calendar = []), openOn('calendar'), (s) => expect(s.calendar).toEqual({ sources: [], remindMin: 10 })],
    ['calendar as a text', (s) => (s.calendar = 'x'), openOn('settings', 'cal'), (s) => expect(s.calendar.sources).toEqual([])],
    ['calendar as a number', (s) => (s.calendar = 5), openOn('calendar'), (s) => expect(s.calendar.remindMin).toBe(10)],
    ['calendar true', (s) => (s.calendar = true), openOn('settings', 'cal'), (s) => expect(s.calendar.sources).toEqual([])],
    [
      'calendar.sources as a text',
      (s) => ((s.calendar as Fields).sources = 'https://x.test/a.ics'),
      openOn('settings', 'cal'),
      (s) => expect(s.calendar).toEqual({ sources: [], remindMin: 30 }),
    ],
    [
      'a calendar source without url',
      (s) => ((s.calendar as Fields).sources = [{ id: 'c1', name: 'Kantor' }, { id: 'c2', name: 'Rumah', url: 'https://cal.test/r.ics' }]),
      openOn('settings', 'cal'),
      (s) => expect(s.calendar.sources.map((c) => c.id)).toEqual(['c2']),
    ],
    ['hotkey 5 (General tab)', (s) => (s.hotkey = 5), openOn('settings', 'general'), (s) => expect(s.hotkey).toBe('ctrl+alt+g')],
    ['hotkey 5 (focus view)', (s) => (s.hotkey = 5), openOn('focus'), (s) => expect(s.hotkey).toBe('ctrl+alt+g')],
    ['slots "market"', (s) => (s.slots = 'market'), openOn('settings', 'notch'), (s) => expect(s.slots).toEqual(['market', 'music', 'prayer', 'clock'])],
    ['slots 5', (s) => (s.slots = 5), openOn('settings', 'notch'), (s) => expect(s.slots).toHaveLength(4)],
    ['slots {}', (s) => (s.slots = {}), openOn('settings', 'notch'), (s) => expect(s.slots).toHaveLength(4)],
    ['ai "x" (chat)', (s) => (s.ai = 'x'), openOn('ai'), (s) => expect(s.ai.provider).toBe('anthropic')],
    ['ai "x" (tab)', (s) => (s.ai = 'x'), openOn('settings', 'ai'), (s) => expect(s.ai.cfg.ollama.baseUrl).toMatch(/^http/)],
    [
      'ai.cfg with a provider that is no record',
      (s) => ((s.ai as Fields).cfg = { ...((s.ai as Fields).cfg as Fields), ollama: 'qwen' }),
      openOn('settings', 'ai'),
      (s) => expect(s.ai.cfg.ollama).toEqual({ model: 'llama3.2', baseUrl: 'http://localhost:11434/v1' }),
    ],
    ['refreshSec 3000000', (s) => (s.refreshSec = 3_000_000), openOn('market'), (s) => expect(s.refreshSec).toBe(300)],
    ['slotSeconds 3000000', (s) => (s.slotSeconds = 3_000_000), { mode: 'closed' }, (s) => expect(s.slotSeconds).toBe(30)],
    [
      'a price alert without a price',
      (s) => (s.priceAlerts = [{ id: 'p2', symbol: 'BBCA.JK', label: 'BBCA', dir: 'above', active: true }]),
      openOn('market'),
      (s) => expect(s.priceAlerts).toEqual([]),
    ],
    [
      'a price alert going "sideways"',
      (s) => (s.priceAlerts = [{ id: 'p2', symbol: 'BBCA.JK', label: 'BBCA', dir: 'sideways', price: 9000, active: true }]),
      openOn('market'),
      (s) => expect(s.priceAlerts).toEqual([]),
    ],
  ])('%s loads repaired and renders', async (_name, damage, ui, check) => {
    await start({ settings: damage }, ui);
    check(settingsStore.get());
    expect(root.querySelector('.open') ? viewText() : slotText()).not.toBe('');
    // The wiring went through start-up: every configuring request reached the host.
    expect(host.commands()).toEqual(expect.arrayContaining(startUpCommands));
    expect(host.calls.find((c) => c.cmd === 'set_hotkey')?.args).toEqual({ combo: settingsStore.get().hotkey });
  });

  it('switching a slot on after slots "market" appends it to the default rotation', async () => {
    await start({ settings: (s) => (s.slots = 'market') }, openOn('settings', 'notch'));
    const row = [...root.querySelectorAll<HTMLElement>('.st-row')].find((r) => r.textContent?.includes('Next event'));
    act(() => row!.querySelector<HTMLElement>('.toggle, [role="switch"]')!.click());
    expect(settingsStore.get().slots).toEqual(['market', 'music', 'prayer', 'clock', 'calendar']);
  });
});

describe('a stored user-data field of another shape', () => {
  it.each<[string, (d: Fields) => void, Partial<UiState>, (d: UserData) => void]>([
    ['events {} (closed island)', (d) => (d.events = {}), { mode: 'closed' }, (d) => expect(d.events).toEqual([])],
    ['events {} (calendar)', (d) => (d.events = {}), openOn('calendar'), (d) => expect(d.events).toEqual([])],
    ['events [null] (home)', (d) => (d.events = [null, ...(d.events as unknown[])]), openOn('home'), (d) => expect(d.events.map((e) => e.id)).toEqual(['e1'])],
    ['events [null] (calendar)', (d) => (d.events = [null]), openOn('calendar'), (d) => expect(d.events).toEqual([])],
    ['chat [null]', (d) => (d.chat = [null]), openOn('ai'), (d) => expect(d.chat).toEqual([])],
    [
      'a chat entry whose content is a number',
      (d) => (d.chat = [...(d.chat as unknown[]), { role: 'user', content: 42, at: 1 }]),
      openOn('ai'),
      (d) => expect(d.chat.map((c) => c.content)).toEqual(['Halo', '']),
    ],
    ['chat "x"', (d) => (d.chat = 'x'), openOn('ai'), (d) => expect(d.chat).toEqual([])],
    [
      'a task due at 1e300',
      (d) => (d.todos = [{ id: 'big', text: 'far', due: 1e300, done: false, createdAt: 1 }, ...(d.todos as unknown[])]),
      openOn('focus'),
      (d) => expect(d.todos.map((t) => [t.id, t.due])).toEqual([['big', undefined], ['t1', 1767240000000]]),
    ],
    [
      'a task due at 8.64e18',
      (d) => (d.todos = [{ id: 'big', text: 'far', due: 8.64e18, done: false, createdAt: 1 }]),
      openOn('home'),
      (d) => expect(d.todos).toEqual([{ id: 'big', text: 'far', done: false, createdAt: 1 }]),
    ],
    ['a water count stored as text', (d) => (d.water = { date: '2026-01-01', count: '3' }), openOn('focus'), (d) => expect(d.water).toEqual({ date: '2026-01-01', count: 0 })],
    ['notes as a number', (d) => (d.notes = 5), openOn('tools'), (d) => expect(d.notes).toBe('')],
  ])('%s loads repaired and renders', async (_name, damage, ui, check) => {
    await start({ data: damage }, ui);
    check(dataStore.get());
    expect(root.querySelector('.open') ? viewText() : slotText()).not.toBe('');
    expect(host.commands()).toEqual(expect.arrayContaining(startUpCommands));
  });

  it('a view opened after the broken one is not blank', async () => {
    await start({ data: (d) => (d.chat = [null]) }, openOn('ai'));
    act(() => uiStore.set({ view: 'home' }));
    expect(viewText()).not.toBe('');
    act(() => uiStore.set({ view: 'calendar' }));
    expect(viewText()).not.toBe('');
  });

  it('the clock card counts only whole, open tasks', async () => {
    await start(
      { data: (d) => (d.todos = [null, { done: false }, 'x', { id: 'a', text: 'A', done: false, createdAt: 1 }, ...(d.todos as unknown[])]) },
      openOn('home'),
    );
    expect(root.querySelector('.b-clock')?.textContent).toContain('2 tasks');
  });
});

describe('stored entries with a field another build left null', () => {
  type Row = [string, 'settings' | 'data', (r: Fields) => void, Partial<UiState>, (stored: Fields) => unknown, unknown];
  const first = (r: Fields, list: string) => (r[list] as Fields[])[0]!;
  it.each<Row>([
    ['a task due null', 'data', (d) => (first(d, 'todos').due = null), openOn('focus'), (d) => first(d, 'todos'), { id: 't1', text: 'Kirim laporan', done: false, createdAt: 1767220000000, preNotified: true }],
    ['a chat answer whose error is null', 'data', (d) => ((d.chat as Fields[])[1]!.error = null), openOn('ai'), (d) => (d.chat as Fields[]).length, 2],
    ['a clip pinned null', 'data', (d) => (first(d, 'clips').pinned = null), openOn('tools'), (d) => d.clips, [{ text: 'disalin', at: 1767225500000 }]],
    ['an event whose place is null', 'data', (d) => (first(d, 'events').location = null), openOn('calendar'), (d) => first(d, 'events').title, 'Standup'],
    [
      'a calendar source without a name',
      'settings',
      (s) => delete ((s.calendar as Fields).sources as Fields[])[0]!.name,
      openOn('settings', 'cal'),
      (s) => (s.calendar as Fields).sources,
      [{ id: 'c1', url: 'https://cal.test/kantor.ics', name: 'cal.test' }],
    ],
    ['a deck button without an icon', 'settings', (s) => delete first(s, 'deck').icon, openOn('tools'), (s) => first(s, 'deck').icon, 'bolt'],
  ])('%s is kept after one unrelated change', async (_name, record, damage, ui, pick, expected) => {
    const mem = await start(record === 'data' ? { data: damage } : { settings: damage }, ui);
    expect(viewText()).not.toBe('');
    act(() => (record === 'data' ? dataStore.set({ notes: 'changed' }) : settingsStore.set({ sound: true })));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(150);
    });
    const written = JSON.parse(mem.data.get(record === 'data' ? dataKey : settingsKey)!) as Fields;
    expect(record === 'data' ? written.notes : written.sound).toBe(record === 'data' ? 'changed' : true);
    expect(pick(written)).toEqual(expected);
  });
});

describe('a stored record holding a foreign field nested 50,000 deep', () => {
  const deep = '['.repeat(50_000) + ']'.repeat(50_000);

  it('loads, and the next change is written with every known field and entry', async () => {
    const data = fixtureData();
    const task = JSON.stringify((data.todos as Fields[])[0]).replace(/^\{/, `{"nested":${deep},`);
    const dataText = JSON.stringify({ ...data, todos: [] })
      .replace('"todos":[]', `"todos":[${task}]`)
      .replace(/^\{/, `{"foreign":${deep},`);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const mem = await start({ dataText }, openOn('focus'));
    expect(viewText()).toContain('Kirim laporan');
    act(() => dataStore.set({ notes: 'after' }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(150);
    });
    const written = JSON.parse(mem.data.get(dataKey)!) as Fields;
    expect(written).toEqual({ ...data, notes: 'after' });
    expect(uiStore.get().alerts).toEqual([]);
    expect(warn.mock.calls.map((c) => String(c[1]))).toEqual(['left out what cannot be written: todos.0.nested, foreign']);
    // Later changes go through as well.
    act(() => dataStore.set({ notes: 'again' }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(150);
    });
    expect((JSON.parse(mem.data.get(dataKey)!) as Fields).notes).toBe('again');
    expect(warn).toHaveBeenCalledOnce();
  });
});

describe('symbols named like what every object inherits', () => {
  it.each(['constructor', 'toString', '__proto__'])('%s is an ordinary symbol in the ticker and the market view', async (symbol) => {
    const item = { symbol, label: symbol.toUpperCase(), group: 'us', pinned: true };
    await start({ settings: (s) => (s.watch = [item, ...(s.watch as unknown[])]) }, openOn('market'));
    // No quote for it yet: it is not shown, whatever Object.prototype holds.
    expect(viewText()).not.toContain(item.label);
    const quote = { symbol, name: symbol, price: 12.5, prevClose: 10, change: 2.5, changePct: 25, currency: 'USD', spark: [], ts: 0 };
    act(() => settingsStore.set({ slots: ['market'] }));
    await act(async () => {
      const { applyQuotes } = await import('../market/quotes');
      applyQuotes({ quotes: [quote], demo: false });
    });
    expect(Object.getPrototypeOf(quotesStore.get().quotes)).toBe(Object.prototype);
    expect(viewText()).toContain(item.label);
    act(() => uiStore.set({ mode: 'closed' }));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(slotText()).toContain(item.label);
  });
});

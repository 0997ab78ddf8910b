// Lists without a cap draw one page and the next as the user reaches the end;
// lists whose writers keep a cap are held to it when they load.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import { settingsKey } from '../i18n/language';
import { createMockBridge } from '../host/mockBridge';
import { rowsPage } from '../kit/shownRows';
import type { UiState } from '../state/records';
import { dataKey, dataStore, settingsStore, uiStore } from '../state/stores';
import { App } from './App';
import { freshPage, loadViews, memoryStorage, offlineFetch } from './testSupport';

const now = Date.parse('2026-01-01T02:00:00Z');
let root: HTMLElement;

beforeAll(() => loadViews());

beforeEach(() => {
  vi.useFakeTimers({ now });
  offlineFetch();
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  connectBridge({});
  vi.useRealTimers();
});

function start(settings: object, data: object, ui: Partial<UiState>) {
  const mem = memoryStorage({ [settingsKey]: JSON.stringify(settings), [dataKey]: JSON.stringify(data) });
  freshPage('en', mem.get, { __NIMBARA__: createMockBridge('linux') });
  uiStore.set(ui);
  act(() => render(<App />, root));
}

const n = 10_000;
const many = <T,>(make: (i: number) => T) => Array.from({ length: n }, (_, i) => make(i));
const start9 = Date.parse('2026-01-01T03:00:00Z');

describe('a list without a cap', () => {
  it.each<[string, object, object, Partial<UiState>, string, () => unknown[]]>([
    ['tasks', {}, { todos: many((i) => ({ id: `t${i}`, text: `task ${i}`, done: false, createdAt: i })) }, { view: 'focus' }, '.todo', () => dataStore.get().todos],
    [
      'muted apps',
      { notif: { enabled: false, hideContent: false, muted: many((i) => `app${i}`) } },
      {},
      { view: 'settings', settingsTab: 'notif' },
      '.nf-muted .wl-i',
      () => settingsStore.get().notif.muted,
    ],
    [
      'deck buttons',
      { deck: many((i) => ({ id: `d${i}`, label: `b${i}`, icon: 'bolt', kind: 'keys', value: 'x' })) },
      {},
      { view: 'tools', toolsTab: 'deck' },
      '.deck-btn',
      () => settingsStore.get().deck,
    ],
    ['pinned clips', {}, { clips: many((i) => ({ text: `clip ${i}`, at: i, pinned: true })) }, { view: 'tools', toolsTab: 'clip' }, '.tool-row', () => dataStore.get().clips],
    [
      "a day's events",
      { calendar: { sources: [{ id: 'c', name: 'C', url: 'https://cal.test/c.ics' }], remindMin: 10 } },
      { events: many((i) => ({ id: `e${i}`, title: `event ${i}`, start: start9, end: start9 + 60_000, allDay: false, source: 'c' })) },
      { view: 'calendar' },
      '.cal-ev',
      () => dataStore.get().events,
    ],
  ])('%s: one page drawn, the next on reaching the end', async (_name, settings, data, ui, rows, stored) => {
    start(settings, data, { mode: 'open', ...ui });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(root.querySelectorAll(rows)).toHaveLength(rowsPage);
    const more = () => root.querySelector<HTMLElement>('.more-rows');
    expect(more()?.textContent).toBe(`Show ${rowsPage} more`);
    act(() => more()!.click());
    expect(root.querySelectorAll(rows)).toHaveLength(2 * rowsPage);
    // Only the drawing is paged: the list itself is whole.
    expect(stored()).toHaveLength(n);
  });
});

describe('a list whose writer keeps a cap', () => {
  it('is held to it when it loads, newest kept', () => {
    start(
      {},
      {
        chat: many((i) => ({ role: i % 2 ? 'assistant' : 'user', content: `m${i}`, at: i })),
        notifs: many((i) => ({ id: `n${i}`, app: 'a', title: 't', text: '', ts: n - i })),
        clips: [{ text: 'pinned', at: 0, pinned: true }, ...many((i) => ({ text: `c${i}`, at: n - i }))],
        shelf: many((i) => ({ path: `/f${i}`, name: `f${i}`, addedAt: n - i })),
      },
      { mode: 'closed' },
    );
    const d = dataStore.get();
    expect([d.chat.length, d.chat.at(-1)?.content]).toEqual([40, `m${n - 1}`]);
    expect([d.notifs.length, d.notifs[0]?.id]).toEqual([60, 'n0']);
    expect([d.clips.length, d.clips.filter((c) => c.pinned).length, d.clips[1]?.text]).toEqual([31, 1, 'c0']);
    expect([d.shelf.length, d.shelf[0]?.path]).toEqual([60, '/f0']);
  });
});

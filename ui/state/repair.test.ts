import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { appFeatures } from '../app/features';
import { freshPage, memoryStorage } from '../app/testSupport';
import { setPageLanguage } from '../i18n/language';
import { defaultUserData, makeDefaultSettings } from './defaults';
import { installFeatures } from './registry';
import { matchKinds, repairStoredData, repairStoredSettings } from './repair';
import { deepMerge } from './store';
import { dataKey, dataStore, settingsStore } from './stores';
import type { Settings, UserData } from './records';

const stored: Record<string, string> = JSON.parse(readFileSync(join(__dirname, 'fixtures', 'stored-v1.json'), 'utf8'));
const settingsKey = 'nimbara.settings.v1';
const fixture = {
  settings: JSON.parse(stored[settingsKey]!) as Record<string, unknown>,
  data: JSON.parse(stored[dataKey]!) as Record<string, unknown>,
};

/** Stands for a number JSON reads as Infinity, which JSON.stringify cannot write. */
const tooBig = 'TOO_BIG';
const text = (record: object) => JSON.stringify(record).replaceAll(`"${tooBig}"`, '1e400');

function load(record: 'settings' | 'data', over: Record<string, unknown>) {
  const settings = record === 'settings' ? { ...fixture.settings, ...over } : fixture.settings;
  const data = record === 'data' ? { ...fixture.data, ...over } : fixture.data;
  freshPage('en', memoryStorage({ [settingsKey]: text(settings), [dataKey]: text(data) }).get);
  return { settings: settingsStore.get(), data: dataStore.get() };
}

describe('kinds first', () => {
  const defaults = {
    list: [1],
    text: 'a',
    count: 2,
    on: true,
    open: null as unknown,
    group: { on: false, names: ['x'], inner: { deep: 1 } },
  };

  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['a list stored as a record', { list: {} }, { list: [1] }],
    ['a text stored as a number', { text: 5 }, { text: 'a' }],
    ['a number stored as a text', { count: '3' }, { count: 2 }],
    ['a boolean stored as a text', { on: 'yes' }, { on: true }],
    ['a record stored as a list', { group: [] }, { group: defaults.group }],
    ['a field one level in', { group: { on: 1, names: 'x', inner: { deep: 1 } } }, { group: { on: false, names: ['x'], inner: { deep: 1 } } }],
    ['two levels in: left to its feature', { group: { on: true, names: [], inner: { deep: 'x' } } }, { group: { on: true, names: [], inner: { deep: 'x' } } }],
    ['a field whose default is null', { open: [3] }, { open: [3] }],
    ['a field the defaults lack', { extra: 'kept' }, { extra: 'kept' }],
  ])('%s', (_name, over, expected) => {
    const loaded = deepMerge(defaults, over) as typeof defaults;
    expect(matchKinds(loaded, defaults)).toMatchObject(expected);
  });

  it('takes a record named whole from the defaults when one of its fields is off', () => {
    const city = { name: 'Jakarta', lat: -6.2, lon: 106.8 };
    const loaded: Record<string, unknown> = { city: { name: 'Bandung', lat: 'x', lon: 107.6 } };
    expect(matchKinds(loaded, { city }, ['city']).city).toBe(city);
    expect(matchKinds(loaded, { city } as Record<string, unknown>).city).toEqual({ name: 'Bandung', lat: -6.2, lon: 107.6 });
  });

  it('answers the very record when every kind matches', () => {
    const loaded = deepMerge(defaults, { text: 'b', group: { names: [] } }) as typeof defaults;
    expect(matchKinds(loaded, defaults)).toBe(loaded);
  });
});

describe('the repair of a sound record', () => {
  it('answers both stored records as the very objects loaded', () => {
    setPageLanguage('id');
    installFeatures(appFeatures);
    const settingsDefaults = makeDefaultSettings();
    const dataDefaults = defaultUserData();
    const settings = deepMerge(settingsDefaults, fixture.settings) as Settings;
    const data = deepMerge(dataDefaults, fixture.data) as UserData;
    expect(repairStoredSettings(settings, settingsDefaults)).toBe(settings);
    expect(repairStoredData(data, dataDefaults)).toBe(data);
    // The defaults themselves are sound too.
    expect(repairStoredSettings(settingsDefaults, settingsDefaults)).toBe(settingsDefaults);
    expect(repairStoredData(dataDefaults, dataDefaults)).toBe(dataDefaults);
    setPageLanguage('en');
  });

  it('keeps the well-formed entries of a list as the same objects, in order', () => {
    const { data } = load('data', { todos: [1, ...(fixture.data.todos as unknown[]), null] });
    expect(data.todos).toEqual(fixture.data.todos);
    const { settings } = load('settings', {
      priceAlerts: [{ id: 'x' }, ...(fixture.settings.priceAlerts as unknown[])],
      deck: [...(fixture.settings.deck as unknown[]), { id: 'd2', label: 3 }],
    });
    expect(settings.priceAlerts).toEqual(fixture.settings.priceAlerts);
    expect(settings.deck).toEqual(fixture.settings.deck);
  });

  it('keeps fields no build knows, at the top and inside groups', () => {
    const { settings, data } = load('settings', {
      later: { a: 1 },
      pomodoro: { ...(fixture.settings.pomodoro as object), focus: 0, chime: 'bell' },
      prayer: { ...(fixture.settings.prayer as object), method: 'x', city2: 'y' },
    });
    expect(settings).toMatchObject({ later: { a: 1 }, pomodoro: { focus: 5, chime: 'bell' }, prayer: { method: 'kemenag', city2: 'y' } });
    expect(data).toMatchObject({ notes: fixture.data.notes });
  });
});

describe('numbers held to their ranges', () => {
  it.each<[string, Record<string, unknown>, (s: Settings) => unknown, unknown]>([
    ['refreshSec far above', { refreshSec: 3_000_000 }, (s) => s.refreshSec, 300],
    ['refreshSec below the loop floor', { refreshSec: 5 }, (s) => s.refreshSec, 15],
    ['refreshSec not finite', { refreshSec: tooBig }, (s) => s.refreshSec, 60],
    ['slotSeconds far above', { slotSeconds: 3_000_000 }, (s) => s.slotSeconds, 30],
    ['slotSeconds below the carousel floor', { slotSeconds: 1 }, (s) => s.slotSeconds, 2],
    ['slotSeconds a fraction', { slotSeconds: 7.6 }, (s) => s.slotSeconds, 8],
    ['pomodoro focus', { pomodoro: { focus: 1e9, short: -3, long: 15, longEvery: 4 } }, (s) => s.pomodoro, { focus: 120, short: 1, long: 15, longEvery: 4 }],
    ['water interval', { water: { enabled: true, everyMin: 3e9, goal: 0 } }, (s) => s.water, { enabled: true, everyMin: 180, goal: 3 }],
    ['calendar reminder minutes', { calendar: { sources: [], remindMin: 1e6 } }, (s) => s.calendar.remindMin, 30],
    ['prayer reminder minutes', { prayer: { method: 'mwl', hanafi: true, notify: false, autoPause: false, preMinutes: 3e9 } }, (s) => s.prayer.preMinutes, 10],
    ['a city no globe holds', { city: { name: 'X', lat: 1e300, lon: 0 } }, (s) => s.city.name, 'Jakarta'],
  ])('%s', (_name, over, pick, expected) => {
    expect(pick(load('settings', over).settings)).toEqual(expected);
  });

  it.each<[string, Record<string, unknown>, (d: UserData) => unknown, unknown]>([
    ['a negative glass count', { water: { date: '2026-01-01', count: -4 } }, (d) => d.water.count, 0],
    ['sessions not finite', { focusToday: { date: '2026-01-01', sessions: tooBig } }, (d) => d.focusToday.sessions, 0],
    ['a sync time no calendar holds', { eventsAt: 1e300 }, (d) => d.eventsAt, 0],
  ])('%s', (_name, over, pick, expected) => {
    expect(pick(load('data', over).data)).toEqual(expected);
  });
});

describe('entries dropped from the stored lists', () => {
  const event = (fixture.data.events as Record<string, unknown>[])[0]!;
  it.each<[string, Record<string, unknown>, (d: UserData) => unknown[]]>([
    ['events that start where no calendar reaches', { events: [{ ...event, start: 8.64e18 }, event] }, (d) => d.events],
    ['events without an id', { events: [{ ...event, id: null }, event] }, (d) => d.events],
    ['chat entries of an unknown role', { chat: [{ role: 'system', content: 'x', at: 1 }, ...(fixture.data.chat as unknown[])] }, (d) => d.chat],
    ['chat entries without content', { chat: [{ role: 'user', content: null, at: 1 }, ...(fixture.data.chat as unknown[])] }, (d) => d.chat],
    ['notifications without an app', { notifs: [{ id: 'n', title: 't', text: '', ts: 1 }, ...(fixture.data.notifs as unknown[])] }, (d) => d.notifs],
    ['tasks without text', { todos: [{ id: 'x', text: '', done: false, createdAt: 1 }, ...(fixture.data.todos as unknown[])] }, (d) => d.todos],
    ['clips that are texts', { clips: ['x', ...(fixture.data.clips as unknown[])] }, (d) => d.clips],
    ['shelf items without a path', { shelf: [{ name: 'a' }, ...(fixture.data.shelf as unknown[])] }, (d) => d.shelf],
  ])('%s', (_name, over, pick) => {
    const field = Object.keys(over)[0]!;
    const kept = field === 'events' ? [event] : fixture.data[field];
    expect(pick(load('data', over).data)).toEqual(kept);
  });

  it('drops deck buttons that run nothing and calendar sources without an address', () => {
    const deck = fixture.settings.deck as unknown[];
    const calendar = fixture.settings.calendar as { sources: unknown[] };
    const { settings } = load('settings', {
      deck: [{ id: 'k', label: 'K', icon: 'x', value: 'v' }, ...deck],
      calendar: { ...calendar, sources: [{ id: 's', name: 'S', url: '' }, ...calendar.sources] },
    });
    expect(settings.deck).toEqual(deck);
    expect(settings.calendar.sources).toEqual(calendar.sources);
  });

  it('mends a watch item and a price alert it can still use, and drops the rest', () => {
    const { settings } = load('settings', {
      watch: [{ symbol: 'X', label: 5 }, { label: 'no symbol' }],
      priceAlerts: [
        { id: 'a', symbol: 'X', dir: 'below', price: 2 },
        { id: 'b', symbol: 'X', label: 'X', dir: 'above', price: -1, active: true },
        { id: 'c', symbol: 'X', label: 'X', dir: 'above', price: tooBig, active: true },
      ],
    });
    expect(settings.watch).toEqual([{ symbol: 'X', label: 'X', group: 'us', pinned: false }]);
    expect(settings.priceAlerts).toEqual([{ id: 'a', symbol: 'X', label: 'X', dir: 'below', price: 2, active: false }]);
  });
});

describe('entries kept with a field mended', () => {
  const data = fixture.data as Record<string, Record<string, unknown>[]>;
  const settings = fixture.settings as Record<string, unknown> & { deck: Record<string, unknown>[]; calendar: { sources: Record<string, unknown>[] } };
  const [task, chat, clip, notif, event] = [data.todos![0]!, data.chat![1]!, data.clips![0]!, data.notifs![0]!, data.events![0]!];
  it.each<[string, 'settings' | 'data', Record<string, unknown>, (l: { settings: Settings; data: UserData }) => unknown, unknown]>([
    ['a task due null', 'data', { todos: [{ ...task, due: null }] }, (l) => l.data.todos, [{ ...task, due: undefined }]],
    ['a task due where no calendar reaches', 'data', { todos: [{ ...task, due: 8.64e18 }] }, (l) => l.data.todos[0]?.due, undefined],
    ['a task whose flags are null', 'data', { todos: [{ ...task, preNotified: null, dueNotified: 'yes' }] }, (l) => Object.keys(l.data.todos[0]!), ['id', 'text', 'due', 'done', 'createdAt']],
    ['a task without an id or state', 'data', { todos: [{ text: 'A', createdAt: 1 }] }, (l) => [typeof l.data.todos[0]?.id, l.data.todos[0]?.done], ['string', false]],
    ['a chat answer whose error is null', 'data', { chat: [{ ...chat, error: null }] }, (l) => l.data.chat, [{ role: 'assistant', content: '', at: chat.at }]],
    ['a chat entry without a time', 'data', { chat: [{ role: 'user', content: 'Halo' }] }, (l) => l.data.chat, [{ role: 'user', content: 'Halo', at: 0 }]],
    ['a clip pinned null', 'data', { clips: [{ ...clip, pinned: null }] }, (l) => l.data.clips, [{ text: clip.text, at: clip.at }]],
    ['a notification without a time', 'data', { notifs: [{ ...notif, ts: undefined }] }, (l) => l.data.notifs[0]?.ts, 0],
    ['an event without a title, end or place', 'data', { events: [{ ...event, title: null, end: null, location: null }] }, (l) => l.data.events, [{ ...event, title: '', end: event.start, location: undefined }]],
    ['a shelf item without a name', 'data', { shelf: [{ path: '/home/u/b.txt', addedAt: 5 }] }, (l) => l.data.shelf, [{ path: '/home/u/b.txt', name: 'b.txt', addedAt: 5 }]],
    ['a calendar source without a name', 'settings', { calendar: { sources: [{ id: 'c', url: 'webcal://cal.example.test/x.ics' }], remindMin: 10 } }, (l) => l.settings.calendar.sources, [{ id: 'c', url: 'webcal://cal.example.test/x.ics', name: 'cal.example.test' }]],
    ['a deck button without an icon', 'settings', { deck: [{ ...settings.deck[0], icon: null }] }, (l) => l.settings.deck, [{ ...settings.deck[0], icon: 'bolt' }]],
    ['a city whose name is null: another place, so the default city whole', 'settings', { city: { name: null, lat: -7.2575, lon: 112.7521 } }, (l) => l.settings.city, { name: 'Jakarta', lat: -6.2088, lon: 106.8456 }],
    ['a city without its latitude', 'settings', { city: { name: 'Surabaya', lon: 112.7521 } }, (l) => l.settings.city.name, 'Jakarta'],
    ['two notifications without an id or time from one app', 'data', { notifs: [{ app: 'Mail', title: 'a' }, { app: 'Mail', title: 'b' }] }, (l) => new Set(l.data.notifs.map((n) => n.id)).size, 2],
    ['two tasks of one id: the first keeps it', 'data', { todos: [{ ...task, text: 'A' }, { ...task, text: 'B' }] }, (l) => [l.data.todos[0]!.id === task.id, l.data.todos[1]!.id !== task.id, l.data.todos[1]!.text], [true, true, 'B']],
    ['two deck buttons and two sources of one id', 'settings', { deck: [settings.deck[0], { ...settings.deck[0], label: 'B' }], calendar: { sources: [{ id: 'c', url: 'https://a.test/x.ics' }, { id: 'c', url: 'https://b.test/y.ics' }], remindMin: 10 } }, (l) => [new Set(l.settings.deck.map((b) => b.id)).size, new Set(l.settings.calendar.sources.map((c) => c.id)).size, l.settings.deck[0]!.id], [2, 2, settings.deck[0]!.id]],
    ['a provider without a model', 'settings', { ai: { ...(settings.ai as object), cfg: { ...((settings.ai as { cfg: object }).cfg), ollama: { baseUrl: 'http://box:11434/v1', extra: 1 } } } }, (l) => l.settings.ai.cfg.ollama, { model: 'llama3.2', baseUrl: 'http://box:11434/v1', extra: 1 }],
  ])('%s', (_name, record, over, pick, expected) => {
    expect(pick(load(record, over))).toEqual(expected);
  });
});

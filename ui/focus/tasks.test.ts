// The task list through the stores: adding, ticking, the two reminders and
// stored lists that hold more than tasks.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage, memoryStorage } from '../app/testSupport';
import { settingsKey } from '../i18n/language';
import { playSound } from '../kit/sound';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { addTodo, checkTaskReminders, clearDone, deleteTodo, toggleTodo } from './actions';
import type { TodoItem } from './records';
import { sortTodos } from './todos';

vi.mock('../kit/sound', () => ({ playSound: vi.fn() }));

const min = 60_000;
const t0 = new Date(2025, 9, 22, 10, 0).getTime();
const sounds = () => vi.mocked(playSound).mock.calls.map((c) => c[0]);
const alerts = () => uiStore.get().alerts.map((a) => ({ title: a.title, text: a.text, tone: a.tone, ttl: a.ttl }));
const task = (over: Partial<TodoItem>): TodoItem => ({ id: 'a', text: 'bayar', done: false, createdAt: t0, ...over });

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(t0);
  freshPage('en');
  vi.mocked(playSound).mockClear();
});

afterEach(() => vi.useRealTimers());

describe('tasks', () => {
  it('adds a line first with its due time, and nothing for a blank line', () => {
    addTodo('old', t0 - min);
    const added = addTodo('  bayar listrik besok jam 9 ', t0);
    expect(added).toMatchObject({ text: 'bayar listrik', due: new Date(2025, 9, 23, 9).getTime(), done: false, createdAt: t0 });
    expect(added!.id).toMatch(/^[0-9a-z]{1,8}$/);
    expect(addTodo('   ', t0)).toBeNull();
    expect(dataStore.get().todos.map((t) => t.text)).toEqual(['bayar listrik', 'old']);
    expect('due' in dataStore.get().todos[1]!).toBe(false);
  });

  it('plays the soft sound only when a task is ticked done', () => {
    dataStore.set({ todos: [task({})] });
    toggleTodo('a');
    toggleTodo('a');
    expect(sounds()).toEqual(['soft']);
    expect(dataStore.get().todos[0]!.done).toBe(false);
  });

  it('sorts open before done, then by due time with none last, then newest first', () => {
    const list = [
      task({ id: 'done-early', done: true, due: t0 }),
      task({ id: 'no-due-old', createdAt: t0 - 2 }),
      task({ id: 'late', due: t0 + 2 * min }),
      task({ id: 'no-due-new', createdAt: t0 - 1 }),
      task({ id: 'soon', due: t0 + min }),
      task({ id: 'done-none', done: true }),
    ];
    expect(sortTodos(list).map((t) => t.id)).toEqual(['soon', 'late', 'no-due-new', 'no-due-old', 'done-early', 'done-none']);
  });

  it('skips what is no task and leaves it stored through every change', () => {
    const junk = [null, 'text', { id: 'x', text: '', done: false, createdAt: 1 }, { id: 'y', text: 'no flag', createdAt: 1 }];
    dataStore.set({ todos: [...junk, task({ id: 'a', done: true }), task({ id: 'b' })] as never });
    toggleTodo('a');
    toggleTodo('b');
    deleteTodo('zzz');
    clearDone();
    expect(dataStore.get().todos).toEqual([...junk, task({ id: 'a' })]);
    dataStore.set({ todos: 'broken' as never });
    checkTaskReminders(t0);
    expect(addTodo('x', t0)).not.toBeNull();
    expect(dataStore.get().todos).toHaveLength(1);
  });
});

describe('task reminders', () => {
  it.each([
    ['just over ten minutes ahead', 10 * min + 1, [], {}],
    ['ten minutes ahead', 10 * min, ['pre'], { preNotified: true }],
    ['a millisecond ahead', 1, ['pre'], { preNotified: true }],
    ['due now', 0, ['due'], { preNotified: true, dueNotified: true }],
    ['almost six hours late', -6 * 60 * min + 1, ['due'], { preNotified: true, dueNotified: true }],
    ['six hours late', -6 * 60 * min, [], {}],
  ])('%s', (_, left, kinds, flags) => {
    const due = t0 + left;
    dataStore.set({ todos: [task({ due })] });
    checkTaskReminders(t0);
    const shown = alerts();
    expect(shown.map((a) => (a.tone === 'warn' ? 'pre' : 'due'))).toEqual(kinds);
    expect(dataStore.get().todos[0]).toEqual(task({ due, ...flags }));
  });

  it('gives each alert once, with its text, sound and lifetime, and writes the list once per check', () => {
    const due = new Date(2025, 9, 22, 10, 5).getTime();
    dataStore.set({ todos: [task({ id: 'a', due }), task({ id: 'b', text: 'rapat', due: t0 - min }), task({ id: 'c', due, done: true })] });
    const writes = vi.fn();
    dataStore.sub(writes);
    checkTaskReminders(t0);
    expect(writes).toHaveBeenCalledTimes(1);
    expect(alerts()).toEqual([
      { title: 'rapat', text: "It's time now", tone: 'down', ttl: 9000 },
      { title: 'bayar', text: 'in 10 min · 10:05', tone: 'warn', ttl: 6000 },
    ]);
    expect(sounds()).toEqual(['soft', 'alert']);
    checkTaskReminders(t0 + 5 * min);
    expect(alerts()).toHaveLength(3);
    expect(alerts()[0]!.text).toBe("It's time now");
    checkTaskReminders(t0 + 6 * min);
    expect(writes).toHaveBeenCalledTimes(2);
    expect(alerts()).toHaveLength(3);
    // Reopening a task does not bring its reminders back.
    toggleTodo('a');
    toggleTodo('a');
    checkTaskReminders(t0 + 7 * min);
    expect(alerts()).toHaveLength(3);
  });
});

describe('stored focus and water settings', () => {
  it('are brought back into range when read', () => {
    const stored = memoryStorage({
      [settingsKey]: JSON.stringify({
        pomodoro: { focus: 0, short: '5', long: 9999, longEvery: null },
        water: { enabled: 'yes', everyMin: 1, goal: 99, extra: 1 },
      }),
    });
    freshPage('en', stored.get);
    expect(settingsStore.get().pomodoro).toEqual({ focus: 5, short: 5, long: 60, longEvery: 4 });
    expect(settingsStore.get().water).toEqual({ enabled: false, everyMin: 15, goal: 16, extra: 1 });
  });
});

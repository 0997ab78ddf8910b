// The task list as values. A stored list may hold anything (hand edits, older
// builds): what is not a task is skipped where read and left where it is.
import { isInstant } from '../i18n/time';
import { parseDue } from './due';
import type { TodoItem } from './records';

export const preWindowMs = 600_000;
export const dueWindowMs = 21_600_000;

export function isTodo(x: unknown): x is TodoItem {
  if (typeof x !== 'object' || x === null) return false;
  const t = x as Partial<TodoItem>;
  return (
    typeof t.id === 'string' &&
    typeof t.text === 'string' &&
    t.text !== '' &&
    typeof t.done === 'boolean' &&
    typeof t.createdAt === 'number' &&
    Number.isFinite(t.createdAt) &&
    (t.due === undefined || isInstant(t.due))
  );
}

/** The stored list as an array, whatever was stored. */
export const todoList = (stored: unknown): unknown[] => (Array.isArray(stored) ? stored : []);

export const readTodos = (stored: unknown): TodoItem[] => todoList(stored).filter(isTodo);

/** A new task, or null for a blank line. */
export function makeTodo(line: string, now: number, id: string): TodoItem | null {
  if (line.trim() === '') return null;
  const { text, due } = parseDue(line, now);
  return due === undefined ? { id, text, done: false, createdAt: now } : { id, text, due, done: false, createdAt: now };
}

/** Applies `change` to the task with the id; everything else stays as stored. */
export function updateTodo(stored: unknown, id: string, change: (t: TodoItem) => TodoItem | null): unknown[] {
  return todoList(stored).flatMap((x) => {
    if (!isTodo(x) || x.id !== id) return [x];
    const next = change(x);
    return next ? [next] : [];
  });
}

export const clearDoneTodos = (stored: unknown): unknown[] => todoList(stored).filter((x) => !isTodo(x) || !x.done);

/** Open before done, then by due time (none last), then newest first. */
export function sortTodos(list: readonly TodoItem[]): TodoItem[] {
  const due = (t: TodoItem) => t.due ?? Infinity;
  return [...list].sort((a, b) => Number(a.done) - Number(b.done) || due(a) - due(b) || b.createdAt - a.createdAt);
}

export interface TaskReminder {
  kind: 'pre' | 'due';
  todo: TodoItem;
}

/** The reminders due now and the list with their flags set; `todos` is null when nothing changed. */
export function taskReminders(stored: unknown, now: number): { todos: unknown[] | null; reminders: TaskReminder[] } {
  const reminders: TaskReminder[] = [];
  const list = todoList(stored);
  const next = list.map((x) => {
    if (!isTodo(x) || x.done || x.due === undefined) return x;
    const left = x.due - now;
    if (!x.preNotified && left > 0 && left <= preWindowMs) {
      reminders.push({ kind: 'pre', todo: x });
      return { ...x, preNotified: true };
    }
    if (!x.dueNotified && left > -dueWindowMs && left <= 0) {
      reminders.push({ kind: 'due', todo: x });
      return { ...x, dueNotified: true, preNotified: true };
    }
    return x;
  });
  return { todos: reminders.length > 0 ? next : null, reminders };
}

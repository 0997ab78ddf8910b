// The focus feature's changes to the stores, with their alerts and sounds.
// The arithmetic lives in the pure modules beside this one.
import { fmtClock, fmtRelativeDay } from '../i18n/format';
import { localize } from '../i18n/language';
import { randomId } from '../i18n/time';
import { playSound } from '../kit/sound';
import { pushAlert } from '../state/alerts';
import { timerStore } from '../state/live';
import type { PomodoroState, StopwatchState } from '../state/records';
import { dataStore, defaultSettings, settingsStore } from '../state/stores';
import { addFocusSession, addWaterGlass as nextWater } from './days';
import * as pomodoro from './pomodoro';
import type { PomodoroSettings, TodoItem } from './records';
import { repairPomodoro } from './repair';
import * as stopwatch from './stopwatch';
import { clearDoneTodos, makeTodo, taskReminders, todoList, updateTodo } from './todos';

/** The lengths as stored, each inside its range. */
export function pomodoroLengths(): PomodoroSettings {
  return repairPomodoro(settingsStore.get().pomodoro, defaultSettings.pomodoro);
}

const setPomo = (change: (p: PomodoroState) => PomodoroState) => timerStore.set((s) => ({ pomo: change(s.pomo) }));

export function startTimer(phase: PomodoroState['phase'] = 'focus', todoId: string | null = null, now = Date.now()): void {
  setPomo((p) => pomodoro.startPomodoro(p, pomodoroLengths(), now, phase, todoId));
}

/** A focus period of the given minutes (1 to 600); answers the minutes it got. */
export function startCustomTimer(minutes: number, now = Date.now()): number {
  setPomo((p) => pomodoro.startCustomFocus(p, minutes, now));
  return pomodoro.clampCustomMinutes(minutes);
}

export const pauseTimer = (now = Date.now()) => setPomo((p) => pomodoro.pausePomodoro(p, now));
export const resumeTimer = (now = Date.now()) => setPomo((p) => pomodoro.resumePomodoro(p, now));
export const stopTimer = () => setPomo(pomodoro.stopPomodoro);

/** The wiring's 500 ms tick. */
export function tickTimer(now = Date.now()): void {
  const lengths = pomodoroLengths();
  const r = pomodoro.tickPomodoro(timerStore.get().pomo, lengths, now);
  if (r.ended === null) return;
  timerStore.set({ pomo: r.pomo });
  if (r.ended === 'focus') {
    dataStore.set((d) => ({ focusToday: addFocusSession(d.focusToday, now) }));
    playSound('done');
    pushAlert({
      icon: 'coffee',
      title: localize('Sesi fokus selesai'),
      text: r.long
        ? localize('Istirahat panjang {n} menit dimulai', { n: lengths.long })
        : localize('Istirahat {n} menit dimulai', { n: lengths.short }),
      tone: 'up',
      ttl: 6000,
    });
  } else {
    playSound('soft');
    pushAlert({
      icon: 'timer',
      title: localize('Istirahat selesai'),
      text: localize('Siap mulai sesi fokus berikutnya?'),
      tone: 'info',
      ttl: 6000,
    });
  }
}

const setSw = (change: (sw: StopwatchState) => StopwatchState) => timerStore.set((s) => ({ sw: change(s.sw) }));
export const toggleWatch = (now = Date.now()) => setSw((sw) => stopwatch.toggleStopwatch(sw, now));
export const lapWatch = (now = Date.now()) => setSw((sw) => stopwatch.lapStopwatch(sw, now));
export const resetWatch = () => setSw(stopwatch.resetStopwatch);

export function addWaterGlass(now = Date.now()): void {
  dataStore.set((d) => ({ water: nextWater(d.water, now) }));
  playSound('tick');
}

/** Puts a task first in the list; a blank line adds nothing. */
export function addTodo(line: string, now = Date.now()): TodoItem | null {
  const todo = makeTodo(line, now, randomId());
  if (todo) dataStore.set((d) => ({ todos: [todo, ...todoList(d.todos)] as TodoItem[] }));
  return todo;
}

export function toggleTodo(id: string): void {
  let nowDone = false;
  const todos = updateTodo(dataStore.get().todos, id, (t) => {
    nowDone = !t.done;
    return { ...t, done: !t.done };
  });
  dataStore.set({ todos: todos as TodoItem[] });
  if (nowDone) playSound('soft');
}

export const deleteTodo = (id: string) =>
  dataStore.set((d) => ({ todos: updateTodo(d.todos, id, () => null) as TodoItem[] }));

export const clearDone = () => dataStore.set((d) => ({ todos: clearDoneTodos(d.todos) as TodoItem[] }));

/** The wiring's 20 s check: the ten-minute and the due alerts, the list written once. */
export function checkTaskReminders(now = Date.now()): void {
  const { todos, reminders } = taskReminders(dataStore.get().todos, now);
  for (const { kind, todo } of reminders) {
    if (kind === 'pre') {
      pushAlert({
        icon: 'check',
        title: todo.text,
        text: `${localize('{n} menit lagi', { n: 10 })} · ${fmtClock(todo.due!)}`,
        tone: 'warn',
        ttl: 6000,
      });
      playSound('soft');
    } else {
      pushAlert({ icon: 'check', title: todo.text, text: localize('Waktunya sekarang'), tone: 'down', ttl: 9000 });
      playSound('alert');
    }
  }
  if (todos) dataStore.set({ todos: todos as TodoItem[] });
}

/** "Task added" and its due day, for the command box. */
export function taskAddedText(todo: TodoItem, now = Date.now()): string {
  return todo.due === undefined ? todo.text : `${todo.text} · ${fmtRelativeDay(todo.due, now)}`;
}

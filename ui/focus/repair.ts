// Stored focus and water settings brought back inside the settings tab's
// ranges, and the stored task list and session count made usable. A
// hand-edited 0 or "25" would otherwise give a period that never ends or a
// modulo that is not a number.
import type { Settings, UserData } from '../state/records';
import {
  changedFields,
  clampInt,
  freshId,
  isBool,
  isFilledText,
  isFiniteNumber,
  isInstant,
  isRecord,
  isText,
  mendList,
  repairCounter,
  type EntryShape,
} from '../state/repair';
import type { WaterSettings } from '../tools/records';
import type { PomodoroSettings, TodoItem } from './records';

export const pomodoroRanges: Readonly<Record<keyof PomodoroSettings, readonly [number, number]>> = {
  focus: [5, 120],
  short: [1, 30],
  long: [5, 60],
  longEvery: [2, 8],
};

export const waterRanges = { everyMin: [15, 180], goal: [3, 16] } as const;

const inRange = (value: unknown, [min, max]: readonly [number, number], fallback: number) =>
  clampInt(value, min, max, fallback);

export function repairPomodoro(loaded: unknown, defaults: PomodoroSettings): PomodoroSettings {
  const p = isRecord(loaded) ? loaded : {};
  return {
    focus: inRange(p.focus, pomodoroRanges.focus, defaults.focus),
    short: inRange(p.short, pomodoroRanges.short, defaults.short),
    long: inRange(p.long, pomodoroRanges.long, defaults.long),
    longEvery: inRange(p.longEvery, pomodoroRanges.longEvery, defaults.longEvery),
  };
}

export function repairWater(loaded: unknown, defaults: WaterSettings): WaterSettings {
  const w = isRecord(loaded) ? loaded : {};
  return {
    enabled: typeof w.enabled === 'boolean' ? w.enabled : defaults.enabled,
    everyMin: inRange(w.everyMin, waterRanges.everyMin, defaults.everyMin),
    goal: inRange(w.goal, waterRanges.goal, defaults.goal),
  };
}

const same = (a: object, b: unknown) => isRecord(b) && Object.entries(a).every(([k, v]) => b[k] === v);

/** Only the groups that changed, so a sound record is left as it was stored. */
export function repairFocusSettings(loaded: Settings, defaults: Settings): Partial<Settings> {
  const out: Partial<Settings> = {};
  const pomodoro = repairPomodoro(loaded.pomodoro, defaults.pomodoro);
  if (!same(pomodoro, loaded.pomodoro)) out.pomodoro = { ...(isRecord(loaded.pomodoro) ? loaded.pomodoro : {}), ...pomodoro };
  const water = repairWater(loaded.water, defaults.water);
  if (!same(water, loaded.water)) out.water = { ...(isRecord(loaded.water) ? loaded.water : {}), ...water };
  return out;
}

/**
 * A task is its text: one without text is dropped. A missing id, state or
 * creation time takes a default, and a due time no calendar holds (or a null)
 * reads as no due time, so the task stays.
 */
export const todoShape: EntryShape = {
  unique: 'id',
  needs: { text: isFilledText },
  fills: { id: [isText, freshId], done: [isBool, () => false], createdAt: [isFiniteNumber, () => 0] },
  may: { due: isInstant, preNotified: isBool, dueNotified: isBool },
};

/** The tasks mended (see `todoShape`); the count is a count. */
export function repairFocusData(loaded: UserData, defaults: UserData): Partial<UserData> {
  return changedFields(loaded, {
    todos: mendList<TodoItem>(loaded.todos, todoShape),
    focusToday: repairCounter(loaded.focusToday, 'sessions', defaults.focusToday),
  });
}

// The focus timer as a value: every change makes a new record from the old
// one, the period lengths and the time, so the timer is tested without a clock.
import type { PomodoroState } from '../state/records';
import type { PomodoroSettings } from './records';

export type Phase = PomodoroState['phase'];

export const idlePomodoro: PomodoroState = {
  phase: 'idle',
  endsAt: 0,
  total: 0,
  paused: false,
  left: 0,
  cycles: 0,
  todoId: null,
};

/** Minutes of a custom focus period from the command box. */
export const customFocusRange = { min: 1, max: 600 } as const;

export function clampCustomMinutes(minutes: number): number {
  if (Number.isNaN(minutes)) return customFocusRange.min;
  return Math.min(customFocusRange.max, Math.max(customFocusRange.min, Math.round(minutes)));
}

function period(pomo: PomodoroState, phase: Exclude<Phase, 'idle'>, minutes: number, todoId: string | null, now: number): PomodoroState {
  return { phase, total: minutes * 60, endsAt: now + minutes * 60_000, paused: false, left: 0, cycles: pomo.cycles, todoId };
}

export function stopPomodoro(pomo: PomodoroState): PomodoroState {
  return { ...pomo, phase: 'idle', paused: false, endsAt: 0, left: 0, todoId: null };
}

/** A new period; a focus period without a task keeps the one it had. "idle" stops. */
export function startPomodoro(
  pomo: PomodoroState,
  lengths: PomodoroSettings,
  now: number,
  phase: Phase = 'focus',
  todoId: string | null = null,
): PomodoroState {
  if (phase === 'idle') return stopPomodoro(pomo);
  const link = phase === 'focus' ? (todoId ?? pomo.todoId) : null;
  return period(pomo, phase, lengths[phase], link, now);
}

export function startCustomFocus(pomo: PomodoroState, minutes: number, now: number): PomodoroState {
  return period(pomo, 'focus', clampCustomMinutes(minutes), null, now);
}

export function pausePomodoro(pomo: PomodoroState, now: number): PomodoroState {
  if (pomo.phase === 'idle' || pomo.paused) return pomo;
  return { ...pomo, paused: true, left: Math.max(0, pomo.endsAt - now) };
}

export function resumePomodoro(pomo: PomodoroState, now: number): PomodoroState {
  if (!pomo.paused) return pomo;
  return { ...pomo, paused: false, endsAt: now + pomo.left };
}

/** Milliseconds left of the current period; a paused one is frozen. */
export function pomodoroLeft(pomo: PomodoroState, now: number): number {
  return pomo.paused ? pomo.left : Math.max(0, pomo.endsAt - now);
}

export type TickResult =
  | { ended: null; pomo: PomodoroState }
  | { ended: 'focus'; pomo: PomodoroState; long: boolean }
  | { ended: 'break'; pomo: PomodoroState };

/** One look at the clock: a period whose end has passed ends now, and its break starts now. */
export function tickPomodoro(pomo: PomodoroState, lengths: PomodoroSettings, now: number): TickResult {
  if (pomo.phase === 'idle' || pomo.paused || now < pomo.endsAt) return { ended: null, pomo };
  if (pomo.phase === 'focus') {
    const n = pomo.cycles + 1;
    const long = n % lengths.longEvery === 0;
    return { ended: 'focus', long, pomo: startPomodoro({ ...pomo, cycles: n }, lengths, now, long ? 'long' : 'short') };
  }
  return { ended: 'break', pomo: stopPomodoro(pomo) };
}

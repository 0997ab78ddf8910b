// The stopwatch as a value, like the focus timer.
import type { StopwatchState } from '../state/records';

export const maxLaps = 20;

export function resetStopwatch(): StopwatchState {
  return { running: false, startedAt: 0, acc: 0, laps: [] };
}

export function stopwatchElapsed(sw: StopwatchState, now: number): number {
  return sw.acc + (sw.running ? now - sw.startedAt : 0);
}

export function toggleStopwatch(sw: StopwatchState, now: number): StopwatchState {
  if (sw.running) return { ...sw, running: false, acc: sw.acc + (now - sw.startedAt) };
  return { ...sw, running: true, startedAt: now };
}

/** Newest lap first, the oldest dropped past twenty; a stopped watch takes none. */
export function lapStopwatch(sw: StopwatchState, now: number): StopwatchState {
  if (!sw.running) return sw;
  return { ...sw, laps: [stopwatchElapsed(sw, now), ...sw.laps].slice(0, maxLaps) };
}

/** "mm:ss" or "h:mm:ss" of the whole seconds, and the hundredths apart. */
export function stopwatchParts(elapsedMs: number): { whole: number; hundredths: string } {
  const ms = Math.max(0, elapsedMs);
  return { whole: Math.floor(ms / 1000), hundredths: String(Math.floor((ms % 1000) / 10)).padStart(2, '0') };
}

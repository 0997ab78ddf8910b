// The system panel's short histories and the numbers it derives from a sample.
import type { SysStats } from '../host/contract';

export const historyLength = 40;

/** `list` with `value` appended, the oldest dropped beyond `limit`. */
export function pushCapped(list: readonly number[], value: number, limit = historyLength): number[] {
  const out = [...list, value];
  return out.length > limit ? out.slice(out.length - limit) : out;
}

/** Memory in use as a whole percentage; 0 when the total is unknown. */
export function memoryPercent(sample: Pick<SysStats, 'ramUsed' | 'ramTotal'>): number {
  return sample.ramTotal > 0 ? Math.round((sample.ramUsed / sample.ramTotal) * 100) : 0;
}

/** A sparkline needs two points; until then it draws a flat line. */
export function sparkValues(history: readonly number[]): readonly number[] {
  return history.length < 2 ? [0, 0] : history;
}

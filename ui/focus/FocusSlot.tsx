// The closed island's focus slot: shown instead of the rotating slots while
// the timer is not idle.
import { fmtDuration } from '../i18n/format';
import { localize } from '../i18n/language';
import { useNow } from '../i18n/time';
import { Ring } from '../kit/primitives';
import { useTimer } from '../state/live';
import type { PomodoroState } from '../state/records';
import { pomodoroLeft } from './pomodoro';
import './slot.css';

export function phaseLabel(phase: PomodoroState['phase']): string {
  if (phase === 'short') return localize('Istirahat');
  if (phase === 'long') return localize('Istirahat panjang');
  return localize('Fokus');
}

/** Share of the period done, 0 to 1. */
export function periodProgress(pomo: PomodoroState, now: number): number {
  const total = pomo.total > 0 ? pomo.total * 1000 : 1;
  return 1 - pomodoroLeft(pomo, now) / total;
}

export const phaseColour = (phase: PomodoroState['phase']) =>
  phase === 'short' || phase === 'long' ? 'var(--up)' : 'var(--accent)';

export function FocusSlot() {
  const now = useNow(500);
  const pomo = useTimer((s) => s.pomo);
  return (
    <>
      <Ring class="fs-ring" progress={periodProgress(pomo, now)} size={22} stroke={3} color={phaseColour(pomo.phase)} />
      <b>{phaseLabel(pomo.phase)}</b>
      <span class="num">{fmtDuration(pomodoroLeft(pomo, now) / 1000)}</span>
      {pomo.paused && <span class="chip">{localize('jeda')}</span>}
    </>
  );
}

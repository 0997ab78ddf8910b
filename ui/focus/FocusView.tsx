// The focus view: the pomodoro and the stopwatch on the left, the tasks and
// the water row on the right.
import { fmtDuration } from '../i18n/format';
import { localize } from '../i18n/language';
import { useNow } from '../i18n/time';
import { Icon } from '../kit/icons';
import { Card, Ring } from '../kit/primitives';
import { useTimer } from '../state/live';
import { defaultSettings, setSettings, useData, useSettings } from '../state/stores';
import {
  addWaterGlass,
  lapWatch,
  pauseTimer,
  resetWatch,
  resumeTimer,
  startTimer,
  stopTimer,
  toggleWatch,
} from './actions';
import { countToday } from './days';
import { periodProgress, phaseColour, phaseLabel } from './FocusSlot';
import { pomodoroLeft } from './pomodoro';
import { repairPomodoro, repairWater } from './repair';
import { stopwatchElapsed, stopwatchParts } from './stopwatch';
import { TaskCard } from './TaskCard';
import { readTodos } from './todos';
import './focus.css';

const presets = [15, 25, 45, 60] as const;

function PomodoroCard() {
  const now = useNow(250);
  const pomo = useTimer((s) => s.pomo);
  const stored = useSettings((s) => s.pomodoro);
  const lengths = repairPomodoro(stored, defaultSettings.pomodoro);
  const todos = useData((s) => s.todos);
  const idle = pomo.phase === 'idle';
  const leftMs = idle ? lengths.focus * 60_000 : pomodoroLeft(pomo, now);
  const linked = pomo.todoId === null ? undefined : readTodos(todos).find((t) => t.id === pomo.todoId);
  const lit = pomo.cycles % lengths.longEvery;

  return (
    <Card class="pomo">
      <div class="pomo-b">
        <Ring progress={idle ? 0 : periodProgress(pomo, now)} size={118} stroke={7} color={phaseColour(pomo.phase)}>
          <span class="lbl">{idle ? localize('Siap fokus') : phaseLabel(pomo.phase)}</span>
          <span class="pomo-t num">{fmtDuration(leftMs / 1000)}</span>
        </Ring>
        <div class="pomo-r">
          {linked && (
            <span class="chip trunc" dir="auto">
              {linked.text}
            </span>
          )}
          <div class="pomo-btns">
            {idle && (
              <button type="button" class="btn on" onClick={() => startTimer('focus')}>
                <Icon name="play" size={13} /> {localize('Mulai')}
              </button>
            )}
            {!idle && !pomo.paused && (
              <button type="button" class="btn" onClick={() => pauseTimer()}>
                <Icon name="pause" size={13} /> {localize('Jeda')}
              </button>
            )}
            {!idle && pomo.paused && (
              <button type="button" class="btn" onClick={() => resumeTimer()}>
                <Icon name="play" size={13} /> {localize('Lanjut')}
              </button>
            )}
            {!idle && (
              <button type="button" class="btn" onClick={stopTimer}>
                {localize('Berhenti')}
              </button>
            )}
          </div>
          {idle && (
            <div class="presets">
              {presets.map((m) => (
                <button
                  type="button"
                  key={m}
                  class={m === lengths.focus ? 'on' : undefined}
                  onClick={() => setSettings((s) => ({ pomodoro: { ...s.pomodoro, focus: m } }))}
                >
                  {m}m
                </button>
              ))}
            </div>
          )}
          <div class="dots" title={localize('Siklus hari ini')}>
            {Array.from({ length: lengths.longEvery }, (_, i) => (
              <i key={i} class={i < lit ? 'on' : undefined} />
            ))}
          </div>
        </div>
      </div>
    </Card>
  );
}

function StopwatchCard() {
  const sw = useTimer((s) => s.sw);
  const now = useNow(sw.running ? 50 : 1000);
  const { whole, hundredths } = stopwatchParts(stopwatchElapsed(sw, now));
  const newest = sw.laps[0];
  return (
    <Card class="sw" title="Stopwatch" icon="timer">
      <div class="sw-t num">
        {fmtDuration(whole)}
        <small>.{hundredths}</small>
      </div>
      <div class="sw-btns">
        <button
          type="button"
          class="icon-btn on"
          aria-label={sw.running ? localize('Jeda') : localize('Mulai')}
          onClick={() => toggleWatch()}
        >
          <Icon name={sw.running ? 'pause' : 'play'} size={14} />
        </button>
        <button type="button" class="icon-btn" aria-label={localize('Putaran')} disabled={!sw.running} onClick={() => lapWatch()}>
          <Icon name="lap" size={14} />
        </button>
        <button type="button" class="icon-btn" aria-label="Reset" onClick={resetWatch}>
          <Icon name="refresh" size={14} />
        </button>
        {newest !== undefined && (
          <span class="sw-lap num">
            #{sw.laps.length} {fmtDuration(newest / 1000)}
          </span>
        )}
      </div>
    </Card>
  );
}

function WaterRow() {
  const now = useNow(60_000);
  const water = useData((s) => s.water);
  const goal = repairWater(useSettings((s) => s.water), defaultSettings.water).goal;
  const count = countToday(water, now);
  return (
    <div class="water">
      <Icon name="droplet" size={14} />
      <span class="glasses">
        {Array.from({ length: goal }, (_, i) => (
          <i key={i} class={i < count ? 'on' : undefined} />
        ))}
      </span>
      <span class="num">
        {count}/{goal}
      </span>
      <button type="button" class="btn" onClick={() => addWaterGlass()}>
        {localize('+1 gelas')}
      </button>
    </div>
  );
}

export function FocusView() {
  return (
    <div class="focus">
      <div class="focus-col">
        <PomodoroCard />
        <StopwatchCard />
      </div>
      <div class="focus-col">
        <TaskCard />
        <WaterRow />
      </div>
    </div>
  );
}

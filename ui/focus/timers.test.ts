// The focus timer, the stopwatch and the water counter through the stores, on
// a fake clock, with the alerts and sounds they give.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage } from '../app/testSupport';
import { todayKey } from '../i18n/time';
import { playSound } from '../kit/sound';
import { timerStore } from '../state/live';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import {
  addWaterGlass,
  lapWatch,
  pauseTimer,
  resetWatch,
  resumeTimer,
  startCustomTimer,
  startTimer,
  stopTimer,
  tickTimer,
  toggleWatch,
} from './actions';
import { stopwatchElapsed, stopwatchParts } from './stopwatch';
import { fmtDuration } from '../i18n/format';

vi.mock('../kit/sound', () => ({ playSound: vi.fn() }));

const min = 60_000;
const t0 = new Date(2025, 9, 22, 10, 0).getTime();
const pomo = () => timerStore.get().pomo;
const sounds = () => vi.mocked(playSound).mock.calls.map((c) => c[0]);
const alerts = () => uiStore.get().alerts.map((a) => [a.title, a.text]);

/** Moves the clock to `at` and ticks the way the wiring does. */
function tickAt(at: number) {
  vi.setSystemTime(at);
  tickTimer(at);
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(t0);
  freshPage('en');
  vi.mocked(playSound).mockClear();
});

afterEach(() => vi.useRealTimers());

describe('pomodoro', () => {
  it('follows every fourth finished focus period with a long break; stopping counts nothing', () => {
    const breaks: string[] = [];
    let now = t0;
    for (let i = 0; i < 12; i++) {
      startTimer('focus', null, now);
      if (i === 5) {
        stopTimer();
        startTimer('focus', null, now);
      }
      now += 25 * min;
      tickAt(now);
      breaks.push(pomo().phase);
      stopTimer();
    }
    expect(breaks).toEqual(['short', 'short', 'short', 'long', 'short', 'short', 'short', 'long', 'short', 'short', 'short', 'long']);
    expect(pomo().cycles).toBe(12);
    expect(dataStore.get().focusToday).toEqual({ date: todayKey(now), sessions: 12 });
  });

  it('ends a focus period with its alert and sound, and measures the break from the tick that saw the end', () => {
    startTimer('focus', null, t0);
    tickAt(t0 + 25 * min - 1);
    expect(pomo().phase).toBe('focus');
    const late = t0 + 40 * min;
    tickAt(late);
    expect(pomo()).toMatchObject({ phase: 'short', total: 300, endsAt: late + 5 * min, cycles: 1 });
    expect(sounds()).toEqual(['done']);
    expect(alerts()).toEqual([['Focus session complete', '5-minute break started']]);
    tickAt(late + 5 * min);
    expect(pomo().phase).toBe('idle');
    expect(sounds()).toEqual(['done', 'soft']);
    expect(alerts()[0]).toEqual(['Break is over', 'Ready to start the next focus session?']);
  });

  it('never ends a paused period and resumes with the time it had left', () => {
    startTimer('focus', null, t0);
    pauseTimer(t0 + 15 * min);
    expect(pomo()).toMatchObject({ paused: true, left: 10 * min });
    tickAt(t0 + 600 * min);
    expect(pomo()).toMatchObject({ phase: 'focus', paused: true, left: 10 * min });
    pauseTimer(t0 + 700 * min);
    expect(pomo().left).toBe(10 * min);
    const resume = t0 + 20 * min;
    resumeTimer(resume);
    expect(pomo()).toMatchObject({ paused: false, endsAt: resume + 10 * min });
    resumeTimer(resume + min);
    expect(pomo().endsAt).toBe(resume + 10 * min);
  });

  it('stops a break silently and keeps the cycles', () => {
    startTimer('focus', null, t0);
    tickAt(t0 + 25 * min);
    vi.mocked(playSound).mockClear();
    uiStore.set({ alerts: [] });
    stopTimer();
    tickAt(t0 + 60 * min);
    expect(pomo()).toMatchObject({ phase: 'idle', cycles: 1, endsAt: 0, left: 0, paused: false });
    expect(sounds()).toEqual([]);
    expect(alerts()).toEqual([]);
  });

  it('keeps a task link until stopped, and a break has none', () => {
    startTimer('focus', 'abc', t0);
    startTimer('focus', null, t0 + min);
    expect(pomo().todoId).toBe('abc');
    tickAt(t0 + 26 * min);
    expect(pomo()).toMatchObject({ phase: 'short', todoId: null });
    startTimer('focus', 'abc', t0 + 30 * min);
    stopTimer();
    expect(pomo().todoId).toBeNull();
    startTimer('focus', null, t0 + 31 * min);
    expect(pomo().todoId).toBeNull();
  });

  it('applies a length change from the next period on', () => {
    startTimer('focus', null, t0);
    settingsStore.set({ pomodoro: { focus: 50, short: 10, long: 15, longEvery: 4 } });
    expect(pomo().endsAt).toBe(t0 + 25 * min);
    tickAt(t0 + 25 * min);
    expect(pomo().endsAt).toBe(t0 + 35 * min);
    startTimer('focus', null, t0 + 40 * min);
    expect(pomo().total).toBe(50 * 60);
  });

  it.each([
    ['zero minutes', { focus: 0, short: 0, long: 0, longEvery: 0 }, 5 * min, 'short'],
    ['texts', { focus: '25', short: '5', long: 15, longEvery: '4' }, 25 * min, 'short'],
    ['no group at all', null, 25 * min, 'short'],
    ['huge values', { focus: 1e9, short: 5, long: 15, longEvery: 1e9 }, 120 * min, 'short'],
  ])('ends periods and picks breaks with hand-edited lengths (%s)', (_, stored, length, next) => {
    // Stored values reach the timer as the running page would have them, bypassing load repair.
    settingsStore.set({ pomodoro: stored as never });
    startTimer('focus', null, t0);
    expect(pomo().endsAt - t0).toBe(length);
    tickAt(t0 + length);
    expect(pomo().phase).toBe(next);
  });

  it.each([
    [25, 25],
    [0, 1],
    [9999, 600],
    [Number('9'.repeat(400)), 600],
  ])('starts a custom focus period of %d minutes as %d', (asked, got) => {
    startTimer('focus', 'linked', t0);
    expect(startCustomTimer(asked, t0)).toBe(got);
    expect(pomo()).toMatchObject({ phase: 'focus', total: got * 60, endsAt: t0 + got * min, todoId: null });
  });

  it('counts a finished period on a new day from zero', () => {
    dataStore.set({ focusToday: { date: '2020-01-01', sessions: 7 } });
    startTimer('focus', null, t0);
    tickAt(t0 + 25 * min);
    expect(dataStore.get().focusToday).toEqual({ date: todayKey(t0 + 25 * min), sessions: 1 });
  });
});

describe('stopwatch', () => {
  const shown = (ms: number) => {
    const p = stopwatchParts(ms);
    return `${fmtDuration(p.whole)}.${p.hundredths}`;
  };

  it.each([
    [1500, '00:01.50'],
    [61_990, '01:01.99'],
    [3_600_000 + 5, '1:00:00.00'],
  ])('shows %d ms as %s', (ms, text) => expect(shown(ms)).toBe(text));

  it('adds up its runs, takes laps only while running and keeps the newest twenty', () => {
    toggleWatch(t0);
    toggleWatch(t0 + 1000);
    toggleWatch(t0 + 5000);
    expect(stopwatchElapsed(timerStore.get().sw, t0 + 5500)).toBe(1500);
    for (let i = 1; i <= 21; i++) lapWatch(t0 + 5000 + i * 100);
    const { laps } = timerStore.get().sw;
    expect(laps).toHaveLength(20);
    expect([laps[0], laps[19]]).toEqual([1000 + 2100, 1000 + 200]);
    toggleWatch(t0 + 9000);
    lapWatch(t0 + 9500);
    expect(timerStore.get().sw.laps).toHaveLength(20);
    expect(timerStore.get().sw.laps[0]).toBe(3100);
    resetWatch();
    expect(timerStore.get().sw).toEqual({ running: false, startedAt: 0, acc: 0, laps: [] });
  });
});

describe('water', () => {
  it.each([
    ['today', { date: todayKey(t0), count: 3 }, 4],
    ['another day', { date: '2020-01-01', count: 5 }, 1],
    ['never', { date: '', count: 0 }, 1],
    ['a count that is no number', { date: todayKey(t0), count: 'x' }, 1],
    ['no record', null, 1],
  ])('adds a glass to %s', (_, stored, count) => {
    dataStore.set({ water: stored as never });
    addWaterGlass(t0);
    expect(dataStore.get().water).toEqual({ date: todayKey(t0), count });
    expect(sounds()).toEqual(['tick']);
  });
});

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { freshPage, loadViews } from '../app/testSupport';
import { todayKey } from '../i18n/time';
import { hijriDate } from '../prayer/prayerTimes';
import { dataStore, uiStore } from '../state/stores';
import { ClockCard } from './ClockCard';

let root: HTMLElement;
const start = new Date(2025, 9, 26, 10, 0, 5).getTime();
const hour = 3_600_000;

beforeEach(async () => {
  vi.useFakeTimers({ now: start });
  freshPage('en');
  await loadViews();
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
});

const text = (sel: string) => root.querySelector(sel)?.textContent ?? null;
const event = (id: string, title: string, at: number) => ({ id, title, start: at, end: at + hour, allDay: false, source: 's' });

it('shows the time with seconds, the Hijri date, open tasks and today’s sessions', () => {
  dataStore.set({
    todos: [
      { id: 'a', text: 'a', done: false, createdAt: 1 },
      { id: 'b', text: 'b', done: true, createdAt: 1 },
      null,
      { id: 'c', text: 'c', done: false, createdAt: 1 },
    ] as never,
    focusToday: { date: todayKey(start), sessions: 1 },
  });
  act(() => render(<ClockCard />, root));
  expect(text('.cc-time')).toBe('10:0005');
  expect(text('.cc-hijri')).toBe(hijriDate(start));
  expect(text('.cc-tasks')).toBe('2 tasks');
  expect(text('.cc-sessions')).toBe('1 session');
  act(() => void vi.advanceTimersByTime(1000));
  expect(text('.cc-sec')).toBe('06');
  // A count kept under an older day key is yesterday's.
  act(() => dataStore.set({ focusToday: { date: todayKey(start - 86_400_000), sessions: 4 } }));
  expect(text('.cc-sessions')).toBe('0 sessions');
  (root.querySelector('.cc-tasks') as HTMLElement).click();
  expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'focus' });
});

it('names the next timed event of the coming 24 hours and opens the calendar on a click', () => {
  dataStore.set({ events: [event('far', 'Later', start + 25 * hour)] });
  act(() => render(<ClockCard />, root));
  expect(root.querySelector('.cc-event')).toBeNull();
  act(() => dataStore.set({ events: [event('near', 'Rapat tim', start + 3 * hour)] }));
  act(() => void vi.advanceTimersByTime(1000));
  expect(text('.cc-event')).toBe('13:00Rapat tim');
  expect(root.querySelector('.cc-event')?.getAttribute('title')).toBe('Rapat tim');
  (root.querySelector('.cc-event') as HTMLElement).click();
  expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'calendar' });
});

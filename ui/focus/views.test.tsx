// The focus view, its task card and the command box in the page: what Enter
// does for each kind of line, Escape, the quick-capture hotkey, the task rows
// and the closed island's focus slot.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { App } from '../app/App';
import { freshPage, loadViews } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { marketViewState } from '../market/watch';
import { timerStore } from '../state/live';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { tickTimer } from './actions';
import { resetCapture } from './capture';
import { searchUrl } from './CommandBox';
import type { TodoItem } from './records';

let root: HTMLElement;
let host: MockBridge;
let copied: string[];
const t0 = new Date(2025, 9, 22, 10, 0).getTime();
const min = 60_000;

const $ = (sel: string) => root.querySelector(sel) as HTMLElement;
const $$ = (sel: string) => [...root.querySelectorAll(sel)] as HTMLElement[];
const alerts = () => uiStore.get().alerts.map((a) => [a.icon, a.title, a.text, a.tone, a.ttl]);

function type(input: HTMLInputElement, value: string) {
  act(() => {
    input.value = value;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function press(el: HTMLElement, key: string) {
  act(() => void el.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true })));
}

async function flush() {
  await act(async () => void (await vi.advanceTimersByTimeAsync(0)));
}

function mount(view: string) {
  act(() => render(<App />, root));
  act(() => uiStore.set({ mode: 'open', view }));
}

const box = () => $('.cmd input') as HTMLInputElement;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(t0);
  await loadViews();
  host = createMockBridge('linux');
  freshPage('en', () => null, { __NIMBARA__: host });
  resetCapture();
  // The weather the page asks for itself never answers here.
  vi.stubGlobal('fetch', () => new Promise(() => {}));
  copied = [];
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: { writeText: async (text: string) => void copied.push(text) },
  });
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  connectBridge({});
});

describe('the command box on Enter', () => {
  it('starts a timer of the clamped minutes and names those in its alert', () => {
    mount('home');
    type(box(), 'timer 9999');
    expect($('.cmd-hint').textContent).toBe('Start a 9999-minute timer');
    press(box(), 'Enter');
    expect(timerStore.get().pomo).toMatchObject({ phase: 'focus', total: 600 * 60 });
    expect(alerts()).toEqual([['timer', '600-minute timer', 'Started', 'info', 2500]]);
    expect(box().value).toBe('');
    expect($('.cmd-hint')).toBeNull();
  });

  it('opens one search address with the query encoded', async () => {
    mount('home');
    type(box(), 'g cuaca & "hujan" 100%/ü');
    press(box(), 'Enter');
    await flush();
    const opened = host.calls.filter((c) => c.cmd === 'open_url').map((c) => c.args);
    expect(opened).toEqual([{ url: 'https://www.google.com/search?q=cuaca%20%26%20%22hujan%22%20100%25%2F%C3%BC' }]);
    expect(searchUrl("a-_.!~*'()")).toBe("https://www.google.com/search?q=a-_.!~*'()");
    expect(alerts()).toEqual([]);
  });

  it.each([
    ['=1/3', '0.3333333333333333', '0,33333333'],
    // Plain decimal text however large or small, never exponent notation.
    ['=10^21*1,5', '1500000000000000000000', '1.500.000.000.000.000.000.000'],
    ['=1/10^7', '0.0000001', '0,0000001'],
    // Negative zero, and a negative result too small for the page style, read as 0.
    ['=0*-1', '0', '0'],
    ['=-1/10^9', '-0.000000001', '0'],
  ])('copies %s at full precision and shows it in the page style', async (text, plain, shown) => {
    mount('home');
    type(box(), text);
    expect($('.cmd-hint')?.textContent).toContain(`= ${shown}`);
    press(box(), 'Enter');
    await flush();
    expect(copied).toEqual([plain]);
    expect(alerts()).toEqual([['copy', shown, 'Result copied to clipboard', 'info', 3000]]);
  });

  it('still shows the result when the clipboard refuses', async () => {
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: () => Promise.reject(new DOMException('denied', 'NotAllowedError')) },
    });
    mount('home');
    type(box(), '3,5 + 1');
    press(box(), 'Enter');
    await flush();
    expect(alerts()[0]?.[1]).toBe('4,5');
  });

  it('opens the market view on a watch-list symbol', () => {
    mount('home');
    type(box(), 'IHSG');
    press(box(), 'Enter');
    expect(marketViewState.get()).toEqual({ selected: '^JKSE', group: 'all' });
    expect(uiStore.get().view).toBe('market');
  });

  it('adds anything else as a task, as typed', () => {
    mount('home');
    type(box(), '1/0');
    press(box(), 'Enter');
    type(box(), 'bayar listrik besok jam 9');
    press(box(), 'Enter');
    expect(dataStore.get().todos.map((t) => t.text)).toEqual(['bayar listrik', '1/0']);
    expect(alerts()[0]).toEqual(['check', 'Task added', 'bayar listrik · Tomorrow 09:00', 'up', 2500]);
    expect(alerts()[1]).toEqual(['check', 'Task added', '1/0', 'up', 2500]);
  });

  it.each(['bayar dalam 99999999999 hari', 'in 200000000 days'])(
    'keeps every key of «%s», which names no day, and adds it as typed without a due time',
    (line) => {
      mount('focus');
      for (let i = 1; i <= line.length; i++) type(box(), line.slice(0, i));
      expect(box().value).toBe(line);
      press(box(), 'Enter');
      expect(dataStore.get().todos).toEqual([expect.objectContaining({ text: line, done: false })]);
      expect(dataStore.get().todos[0]).not.toHaveProperty('due');
      expect($('.open .view').textContent).toContain(line);
    },
  );

  it('does nothing for an empty or blank line', () => {
    mount('home');
    type(box(), '   ');
    press(box(), 'Enter');
    expect(dataStore.get().todos).toEqual([]);
    expect(alerts()).toEqual([]);
    expect(host.calls.map((c) => c.cmd)).not.toContain('open_url');
  });
});

describe('Escape in the command box', () => {
  it('empties and leaves the box but keeps the island open; elsewhere it closes', () => {
    mount('home');
    box().focus();
    type(box(), 'rapat');
    press(box(), 'Escape');
    expect(box().value).toBe('');
    expect(document.activeElement).not.toBe(box());
    expect(uiStore.get().mode).toBe('open');
    press(document.body, 'Escape');
    expect(uiStore.get().mode).toBe('closed');
  });
});

describe('the quick-capture hotkey', () => {
  it('opens the focus view with the task box focused, once per request', async () => {
    mount('home');
    await flush();
    await act(async () => {
      host.emit('ui://quick-capture', null);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'focus', captureTick: 1 });
    expect(document.activeElement).toBe($('.todos .cmd input'));
    expect(host.calls.map((c) => c.cmd)).toContain('focus_window');
    // Moving to home and back mounts new boxes; none of them takes the keyboard again.
    (document.activeElement as HTMLElement).blur();
    act(() => uiStore.set({ view: 'home' }));
    act(() => uiStore.set({ view: 'focus' }));
    expect(document.activeElement).not.toBe($('.todos .cmd input'));
    type($('.todos .cmd input') as HTMLInputElement, 'beli kopi');
    press($('.todos .cmd input'), 'Enter');
    expect($$('.todo-t').map((e) => e.textContent)).toEqual(['beli kopi']);
  });
});

describe('the task card', () => {
  const task = (over: Partial<TodoItem>): TodoItem => ({ id: 'a', text: 'x', done: false, createdAt: t0, ...over });

  it('lists open tasks by due time, marks late ones, clears done ones and links a task to the timer', () => {
    dataStore.set({
      todos: [
        task({ id: 'd', text: 'done', done: true, due: t0 - min }),
        task({ id: 'n', text: 'no due' }),
        task({ id: 'l', text: 'late', due: t0 - min }),
        task({ id: 's', text: 'soon', due: t0 + 60 * min }),
        { junk: true } as never,
      ],
    });
    mount('focus');
    expect($$('.todo-t').map((e) => e.textContent)).toEqual(['late', 'soon', 'no due', 'done']);
    expect($$('.todo-d').map((e) => [e.textContent, e.classList.contains('late')])).toEqual([
      ['Today 09:59', true],
      ['Today 11:00', false],
      ['Today 09:59', false],
    ]);
    act(() => ($('.todo[data-id="s"] [title="Focus on this task"]') as HTMLElement).click());
    expect(timerStore.get().pomo).toMatchObject({ phase: 'focus', todoId: 's' });
    expect($('.pomo .chip').textContent).toBe('soon');
    expect($('.todo[data-id="d"] [title="Focus on this task"]')).toBeNull();
    // "soon" becomes late when its time passes, at the next 30 s look.
    act(() => void vi.advanceTimersByTime(61 * min));
    expect($('.todo[data-id="s"] .todo-d').classList.contains('late')).toBe(true);
    act(() => $('.card-h .linklike').click());
    expect($$('.todo-t').map((e) => e.textContent)).toEqual(['late', 'soon', 'no due']);
    expect(dataStore.get().todos).toHaveLength(4);
  });

  it('shows the hotkey when there is no task', () => {
    settingsStore.set({ hotkey: 'ctrl+alt+space' });
    mount('focus');
    expect($('.todos .empty').textContent).toMatch(/^No tasks yet\. Press .+ from any app to add one quickly\.$/);
  });
});

describe('the closed island', () => {
  it('shows the focus slot while the timer runs, paused or not', () => {
    act(() => render(<App />, root));
    expect($('.slot').dataset.slot).not.toBe('focus');
    act(() => timerStore.set({ pomo: { phase: 'focus', endsAt: t0 + 90_000, total: 1500, paused: false, left: 0, cycles: 0, todoId: null } }));
    expect($('.slot').dataset.slot).toBe('focus');
    expect($('.slot b').textContent).toBe('Focus');
    expect($('.slot .num').textContent).toBe('01:30');
    act(() => void vi.advanceTimersByTime(30_000));
    expect($('.slot .num').textContent).toBe('01:00');
    act(() => timerStore.set((s) => ({ pomo: { ...s.pomo, phase: 'long', paused: true, left: 5000 } })));
    expect($('.slot b').textContent).toBe('Long break');
    expect($('.slot .chip').textContent).toBe('paused');
  });
});

describe('the focus view', () => {
  const buttons = () => $$('.pomo-btns button').map((b) => b.textContent?.trim());

  it('drives the pomodoro from its buttons and presets, and counts water', () => {
    mount('focus');
    expect($('.pomo .lbl').textContent).toBe('Ready to focus');
    expect($('.pomo-t').textContent).toBe('25:00');
    act(() => $$('.presets button').find((b) => b.textContent === '45m')!.click());
    expect(settingsStore.get().pomodoro.focus).toBe(45);
    expect($('.presets .on').textContent).toBe('45m');
    expect(buttons()).toEqual(['Start']);
    act(() => $$('.pomo-btns button')[0]!.click());
    expect(buttons()).toEqual(['Pause', 'Stop']);
    expect($('.presets')).toBeNull();
    act(() => void vi.advanceTimersByTime(60_000));
    expect($('.pomo-t').textContent).toBe('44:00');
    act(() => $$('.pomo-btns button')[0]!.click());
    expect(buttons()).toEqual(['Resume', 'Stop']);
    act(() => $$('.pomo-btns button')[1]!.click());
    expect(timerStore.get().pomo.phase).toBe('idle');
    act(() => timerStore.set((s) => ({ pomo: { ...s.pomo, cycles: 6 } })));
    expect($$('.dots i').map((i) => i.className)).toEqual(['on', 'on', '', '']);

    expect($('.water .num').textContent).toBe('0/8');
    act(() => $('.water .btn').click());
    act(() => $('.water .btn').click());
    expect($('.water .num').textContent).toBe('2/8');
    expect($$('.glasses i.on')).toHaveLength(2);
  });

  it('runs the stopwatch with laps shown after the buttons', () => {
    mount('focus');
    const [startStop, lap] = $$('.sw-btns button');
    expect(lap!.hasAttribute('disabled')).toBe(true);
    act(() => startStop!.click());
    act(() => void vi.advanceTimersByTime(1500));
    expect($('.sw-t').textContent).toBe('00:01.50');
    act(() => lap!.click());
    expect($('.sw-lap').textContent).toBe('#1 00:02');
  });
});

describe('fields another build added to the focus groups', () => {
  it('survive a length preset, a glass of water and a finished session', () => {
    settingsStore.set((s) => ({ pomodoro: { ...s.pomodoro, chime: 'bell' }, water: { ...s.water, sound: 'drop' } }));
    dataStore.set({
      water: { date: '2025-10-22', count: 1, source: 'watch' } as never,
      focusToday: { date: '2025-10-22', sessions: 1, streak: 4 } as never,
    });
    mount('focus');
    act(() => $$('.presets button').find((b) => b.textContent === '45m')!.click());
    act(() => $('.water .btn').click());
    act(() => timerStore.set((s) => ({ pomo: { ...s.pomo, phase: 'focus', endsAt: t0 - 1, total: 45 * min } })));
    act(() => tickTimer(t0));
    expect(settingsStore.get().pomodoro).toEqual({ focus: 45, short: 5, long: 15, longEvery: 4, chime: 'bell' });
    expect(dataStore.get().water).toEqual({ date: '2025-10-22', count: 2, source: 'watch' });
    expect(dataStore.get().focusToday).toEqual({ date: '2025-10-22', sessions: 2, streak: 4 });
    // The settings tab's stepper and toggle write over the stored groups too.
    mount('settings');
    act(() => uiStore.set({ settingsTab: 'focus' }));
    act(() => ($$('.st-row')[1]!.querySelector('[aria-label="+"]') as HTMLElement).click());
    act(() => ($$('.st-row')[4]!.querySelector('.toggle') as HTMLElement).click());
    expect(settingsStore.get().pomodoro).toEqual({ focus: 45, short: 6, long: 15, longEvery: 4, chime: 'bell' });
    expect(settingsStore.get().water).toMatchObject({ enabled: true, sound: 'drop' });
  });
});

describe('the focus settings tab', () => {
  it('edits lengths and water within their ranges', () => {
    mount('settings');
    act(() => uiStore.set({ settingsTab: 'focus' }));
    const labels = $$('.st-label').map((e) => e.textContent);
    expect(labels).toEqual([
      'Focus length',
      'Short break',
      'Long break',
      'Long break every',
      'Water reminder',
      'Reminder interval',
      'Daily goal',
    ]);
    const step = (row: number, sign: string) => {
      act(() => ($$('.st-row')[row]!.querySelector(`[aria-label="${sign}"]`) as HTMLElement).click());
    };
    const plus = (row: number) => step(row, '+');
    const minus = (row: number) => step(row, '−');
    plus(0);
    for (let i = 0; i < 10; i++) minus(3);
    act(() => ($$('.st-row')[4]!.querySelector('.toggle') as HTMLElement).click());
    plus(6);
    expect(settingsStore.get().pomodoro).toEqual({ focus: 26, short: 5, long: 15, longEvery: 2 });
    expect(settingsStore.get().water).toEqual({ enabled: true, everyMin: 60, goal: 9 });
    expect($$('.st-row .num').map((e) => e.textContent)).toEqual(['26 min', '5 min', '15 min', '2 sessions', '60 min', '9 glasses']);
  });
});

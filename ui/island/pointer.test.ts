import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialUiState } from '../state/defaults';
import type { Trigger, UiState } from '../state/records';
import { createStore, type Store } from '../state/store';
import { createIslandInput, type IslandInput } from './pointer';

let ui: Store<UiState>;
let input: IslandInput;
let trigger: Trigger;
let host: boolean;
let focused: Element | null;

beforeEach(() => {
  vi.useFakeTimers();
  ui = createStore(initialUiState());
  trigger = 'hover';
  host = true;
  focused = null;
  input = createIslandInput({ ui, trigger: () => trigger, insideHost: () => host, activeElement: () => focused });
});

afterEach(() => {
  input.dispose();
  vi.useRealTimers();
});

const mode = () => ui.get().mode;

describe('opening', () => {
  it('opens 120 ms after the pointer rests on a closed island (hover)', () => {
    input.pointerEnter();
    vi.advanceTimersByTime(119);
    expect(mode()).toBe('closed');
    vi.advanceTimersByTime(1);
    expect(mode()).toBe('open');
  });

  it('does not open when the pointer leaves within 120 ms', () => {
    input.pointerEnter();
    vi.advanceTimersByTime(100);
    input.pointerLeave();
    vi.advanceTimersByTime(1000);
    expect(mode()).toBe('closed');
  });

  it('with the click trigger, resting does nothing and a click opens at once', () => {
    trigger = 'click';
    input.pointerEnter();
    vi.advanceTimersByTime(1000);
    expect(mode()).toBe('closed');
    input.click();
    expect(mode()).toBe('open');
  });
});

describe('closing', () => {
  beforeEach(() => ui.set({ mode: 'open' }));

  it('closes 520 ms after the pointer leaves, for both triggers', () => {
    for (const t of ['hover', 'click'] as const) {
      trigger = t;
      ui.set({ mode: 'open' });
      input.pointerLeave();
      vi.advanceTimersByTime(519);
      expect(mode(), t).toBe('open');
      vi.advanceTimersByTime(1);
      expect(mode(), t).toBe('closed');
    }
  });

  it('coming back before 520 ms cancels the close', () => {
    input.pointerLeave();
    vi.advanceTimersByTime(400);
    input.pointerEnter();
    vi.advanceTimersByTime(2000);
    expect(mode()).toBe('open');
  });

  it('loses focus: closes after 250 ms only with the click trigger inside the host', () => {
    trigger = 'hover';
    input.windowBlur();
    vi.advanceTimersByTime(1000);
    expect(mode()).toBe('open');

    trigger = 'click';
    host = false;
    input.windowBlur();
    vi.advanceTimersByTime(1000);
    expect(mode()).toBe('open');

    host = true;
    input.windowBlur();
    vi.advanceTimersByTime(249);
    expect(mode()).toBe('open');
    vi.advanceTimersByTime(1);
    expect(mode()).toBe('closed');
  });

  it('focus loss and leaving share one close timer', () => {
    trigger = 'click';
    input.pointerLeave();
    vi.advanceTimersByTime(100);
    input.windowBlur();
    vi.advanceTimersByTime(250);
    expect(mode()).toBe('closed');
  });

  it.each([
    ['pinned', () => ui.set({ pinned: true })],
    ['dragging files', () => ui.set({ dragging: true })],
    ['typing in a text field', () => (focused = document.createElement('input'))],
    ['typing in a text area', () => (focused = document.createElement('textarea'))],
  ])('stays open while %s, and the attempt is not retried', (_, hold) => {
    trigger = 'click';
    hold();
    input.pointerLeave();
    vi.advanceTimersByTime(600);
    input.windowBlur();
    vi.advanceTimersByTime(600);
    expect(mode()).toBe('open');
    // Releasing the hold later does not close by itself.
    ui.set({ pinned: false, dragging: false });
    focused = null;
    vi.advanceTimersByTime(5000);
    expect(mode()).toBe('open');
  });

  it('a focused button does not hold the island open', () => {
    focused = document.createElement('button');
    input.pointerLeave();
    vi.advanceTimersByTime(520);
    expect(mode()).toBe('closed');
  });

  it('Escape closes and unpins at once, whatever holds it, and drops the focus', () => {
    const field = document.createElement('input');
    document.body.append(field);
    field.focus();
    focused = field;
    ui.set({ pinned: true, dragging: true });
    input.escape();
    expect(ui.get()).toMatchObject({ mode: 'closed', pinned: false });
    expect(document.activeElement).not.toBe(field);
    field.remove();
  });

  it('Escape leaves a pending open timer running', () => {
    ui.set({ mode: 'closed' });
    input.pointerEnter();
    input.escape();
    vi.advanceTimersByTime(120);
    expect(mode()).toBe('open');
  });
});

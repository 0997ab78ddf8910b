import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pageVisible, visibleInterval, whileVisible } from './pageVisibility';

let state: DocumentVisibilityState = 'visible';

function setVisibility(next: DocumentVisibilityState) {
  state = next;
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  state = 'visible';
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
});

afterEach(() => {
  vi.useRealTimers();
  Reflect.deleteProperty(document, 'visibilityState');
});

describe('whileVisible', () => {
  it('starts at once when visible, stops on hiding and starts again, resumed, on showing', () => {
    const calls: string[] = [];
    const release = whileVisible((resumed) => {
      calls.push(resumed ? 'resume' : 'start');
      return () => calls.push('stop');
    });
    setVisibility('hidden');
    setVisibility('hidden');
    setVisibility('visible');
    setVisibility('visible');
    release();
    setVisibility('hidden');
    setVisibility('visible');
    expect(calls).toEqual(['start', 'stop', 'resume', 'stop']);
    expect(pageVisible()).toBe(true);
  });

  it('waits for the first showing when the page starts hidden', () => {
    state = 'hidden';
    const start = vi.fn(() => () => {});
    const release = whileVisible(start);
    expect(start).not.toHaveBeenCalled();
    setVisibility('visible');
    expect(start).toHaveBeenCalledWith(true);
    release();
  });
});

describe('visibleInterval', () => {
  it.each([
    [false, 2],
    [true, 3],
  ])('rests while hidden (catch-up %s)', (catchUp, afterShow) => {
    vi.useFakeTimers();
    const fn = vi.fn();
    const release = visibleInterval(fn, 1000, catchUp);
    vi.advanceTimersByTime(2000);
    expect(fn).toHaveBeenCalledTimes(2);
    setVisibility('hidden');
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(10_000);
    expect(fn).toHaveBeenCalledTimes(2);
    setVisibility('visible');
    expect(fn).toHaveBeenCalledTimes(afterShow);
    vi.advanceTimersByTime(1000);
    expect(fn).toHaveBeenCalledTimes(afterShow + 1);
    release();
    expect(vi.getTimerCount()).toBe(0);
  });
});

import { readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sourceFiles } from '../app/testSupport';
import { after, clampDelay, maxDelayMs, repeat, sleep, timerSlot } from './timers';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('clampDelay', () => {
  it.each([
    [100, 0, 100],
    [3e9, 0, maxDelayMs],
    [3_000_000_000, 15_000, maxDelayMs],
    [Infinity, 0, maxDelayMs],
    [5_000, 15_000, 15_000],
    [-20, 0, 0],
    [-Infinity, 2000, 2000],
    [NaN, 15_000, 15_000],
    [NaN, 0, 0],
    [10, 1e12, maxDelayMs],
  ])('%s ms with a least of %s gives %s', (ms, min, want) => {
    expect(clampDelay(ms, min)).toBe(want);
  });
});

describe('timers past the limit', () => {
  // An engine takes such a delay as about 1 ms: without the clamp these would fire without pause.
  it('neither repeats nor fires within a minute', () => {
    const fired = vi.fn();
    const stopRepeat = repeat(3_000_000 * 1000, fired);
    const cancelAfter = after(Number.MAX_VALUE, fired);
    vi.advanceTimersByTime(60_000);
    expect(fired).not.toHaveBeenCalled();
    stopRepeat();
    cancelAfter();
  });

  it('repeats no faster than the least it is given', () => {
    const fired = vi.fn();
    const stop = repeat(0, fired, 15_000);
    vi.advanceTimersByTime(60_000);
    expect(fired).toHaveBeenCalledTimes(4);
    stop();
  });
});

describe('timerSlot and sleep', () => {
  it('keeps one pending timer: a new start cancels the one before, cancel ends it', async () => {
    const slot = timerSlot();
    const fired: string[] = [];
    slot.start(100, () => fired.push('a'));
    vi.advanceTimersByTime(50);
    slot.start(100, () => fired.push('b'));
    vi.advanceTimersByTime(100);
    slot.start(100, () => fired.push('c'));
    slot.cancel();
    vi.advanceTimersByTime(1000);
    expect(fired).toEqual(['b']);
    const slept = vi.fn();
    void sleep(600).then(slept);
    await vi.advanceTimersByTimeAsync(599);
    expect(slept).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(slept).toHaveBeenCalledOnce();
  });
});

describe('the page', () => {
  it('starts no timer but through the kit', () => {
    const uiRoot = resolve(__dirname, '..');
    const raw = sourceFiles(uiRoot)
      .filter((file) => relative(uiRoot, file) !== join('kit', 'timers.ts'))
      .filter((file) => /\b(setTimeout|setInterval)\s*\(/.test(readFileSync(file, 'utf8')))
      .map((file) => relative(uiRoot, file));
    expect(raw).toEqual([]);
  });
});

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { randomId, todayKey, useMinute, useNow } from './time';

const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;

describe('todayKey', () => {
  it.each([
    [Date.UTC(2025, 0, 1, 23, 59, 59), '2025-01-01'],
    [Date.UTC(2025, 0, 2, 0, 0, 0), '2025-01-02'],
    [Date.UTC(2024, 1, 29, 12), '2024-02-29'],
    [Date.UTC(2025, 11, 31, 23, 0), '2025-12-31'],
  ])('%s → %s', (now, key) => expect(todayKey(now)).toBe(key));

  it('follows UTC, not the local date, just after local midnight', () => {
    const local0130 = new Date(2025, 5, 15, 1, 30).getTime();
    // Jakarta is UTC+7 and Berlin UTC+2 in June: both are still on the 14th in UTC.
    expect(todayKey(local0130)).toBe('2025-06-14');
    // In Jakarta the UTC date turns at 07:00 local time, in Berlin's summer at 02:00.
    const local0659 = new Date(2025, 5, 15, 6, 59).getTime();
    expect(todayKey(local0659)).toBe(zone === 'Asia/Jakarta' ? '2025-06-14' : '2025-06-15');
    expect(todayKey(new Date(2025, 5, 15, 7, 0).getTime())).toBe('2025-06-15');
  });
});

describe('randomId', () => {
  it('gives up to eight base-36 characters', () => {
    for (let i = 0; i < 200; i++) expect(randomId()).toMatch(/^[0-9a-z]{0,8}$/);
  });

  it.each([
    [0.5, 'i'],
    [0.123456789, '4fzzzxjy'],
    [0, ''],
  ])('writes %s as %j', (r, id) => {
    vi.spyOn(Math, 'random').mockReturnValue(r);
    expect(randomId()).toBe(id);
  });
});

describe('useNow', () => {
  afterEach(() => vi.useRealTimers());

  it('ticks at its interval and stops when the view leaves', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    const root = document.createElement('div');
    function Clock({ every }: { every: number }) {
      return <span>{useNow(every)}</span>;
    }
    act(() => render(<Clock every={1000} />, root));
    expect(root.textContent).toBe('1000000');
    act(() => void vi.advanceTimersByTime(999));
    expect(root.textContent).toBe('1000000');
    act(() => void vi.advanceTimersByTime(1));
    expect(root.textContent).toBe('1001000');
    act(() => render(<Clock every={50} />, root));
    act(() => void vi.advanceTimersByTime(50));
    expect(root.textContent).toBe('1001050');
    act(() => render(null, root));
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('useMinute', () => {
  afterEach(() => vi.useRealTimers());

  it('renders again only as each minute begins, also across an hour', () => {
    vi.useFakeTimers({ now: new Date(2025, 0, 6, 9, 59, 42, 300) });
    const root = document.createElement('div');
    let renders = 0;
    function Clock() {
      renders++;
      const d = new Date(useMinute());
      return <span>{`${d.getHours()}:${d.getMinutes()}`}</span>;
    }
    act(() => render(<Clock />, root));
    expect(root.textContent).toBe('9:59');
    act(() => void vi.advanceTimersByTime(17_699));
    expect(root.textContent).toBe('9:59');
    act(() => void vi.advanceTimersByTime(1));
    expect(root.textContent).toBe('10:0');
    for (let i = 0; i < 3; i++) act(() => void vi.advanceTimersByTime(60_000));
    expect(root.textContent).toBe('10:3');
    expect(renders).toBe(5);
    act(() => render(null, root));
    expect(vi.getTimerCount()).toBe(0);
  });
});

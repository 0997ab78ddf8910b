import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { dismissAlert, pushAlert, type NewAlert } from './alerts';
import { uiStore } from './stores';
import { freshPage } from '../app/testSupport';

const base: NewAlert = { icon: 'bell', title: 'Halo', tone: 'info' };
const titles = () => uiStore.get().alerts.map((a) => a.title);

beforeEach(() => {
  vi.useFakeTimers();
  freshPage();
});
afterEach(() => vi.useRealTimers());

describe('pushAlert', () => {
  it('numbers alerts "a1", "a2", … and puts the newest first', () => {
    const first = Number(pushAlert({ ...base, title: 'one' }).slice(1));
    const second = pushAlert({ ...base, title: 'two' });
    expect(second).toBe(`a${first + 1}`);
    expect(titles()).toEqual(['two', 'one']);
  });

  it('keeps the five newest of seven, and the two oldest never return', () => {
    for (let i = 1; i <= 7; i++) {
      pushAlert({ ...base, title: `#${i}`, ttl: i === 7 ? 1000 : 0 });
    }
    expect(titles()).toEqual(['#7', '#6', '#5', '#4', '#3']);
    vi.advanceTimersByTime(1000);
    expect(titles()).toEqual(['#6', '#5', '#4', '#3']);
  });

  it('replaces an alert with the same key, and the old timer removes nothing', () => {
    pushAlert({ ...base, key: 'volume', title: 'Volume 40%' });
    pushAlert({ ...base, title: 'no key' });
    vi.advanceTimersByTime(3000);
    pushAlert({ ...base, key: 'volume', title: 'Volume 60%' });
    expect(titles()).toEqual(['Volume 60%', 'no key']);
    vi.advanceTimersByTime(1600); // the first volume alert's lifetime is over
    expect(titles()).toEqual(['Volume 60%']);
    vi.advanceTimersByTime(2900);
    expect(titles()).toEqual([]);
  });

  it('does not treat an empty key as a key', () => {
    pushAlert({ ...base, key: '', title: 'x' });
    pushAlert({ ...base, key: '', title: 'y' });
    expect(titles()).toEqual(['y', 'x']);
  });

  it.each([
    ['no lifetime', {}, 4500],
    ['an explicit undefined lifetime', { ttl: undefined }, 4500],
    ['a lifetime of 1 s', { ttl: 1000 }, 1000],
  ])('with %s leaves after %s ms', (_, extra, ms) => {
    const id = pushAlert({ ...base, ...extra });
    expect(uiStore.get().alerts[0]?.ttl).toBe(ms);
    vi.advanceTimersByTime(ms - 1);
    expect(uiStore.get().alerts.map((a) => a.id)).toEqual([id]);
    vi.advanceTimersByTime(1);
    expect(uiStore.get().alerts).toEqual([]);
  });

  it.each([0, -1])('keeps an alert with lifetime %s until dismissed', (ttl) => {
    const id = pushAlert({ ...base, ttl });
    vi.advanceTimersByTime(3_600_000);
    expect(vi.getTimerCount()).toBe(0);
    dismissAlert(id);
    expect(uiStore.get().alerts).toEqual([]);
  });

  it('keeps the producer fields as given', () => {
    pushAlert({ ...base, text: 'teks', value: 1.3, action: { label: 'Buka', kind: 'view', value: 'market' } });
    expect(uiStore.get().alerts[0]).toMatchObject({ text: 'teks', value: 1.3, action: { kind: 'view', value: 'market' } });
  });
});

describe('dismissAlert', () => {
  it('changes nothing for an id no longer queued', () => {
    pushAlert(base);
    const before = uiStore.get();
    const notified = vi.fn();
    uiStore.sub(notified);
    dismissAlert('a999999');
    expect(uiStore.get()).toBe(before);
    expect(notified).not.toHaveBeenCalled();
  });
});

import { describe, expect, it } from 'vitest';
import { chooseSlot, rotationMs, type SlotId, type SlotInputs } from './carousel';

const all = () => true;
const base: SlotInputs = {
  phase: 'idle',
  musicPriority: true,
  media: null,
  slots: ['market', 'music', 'prayer', 'clock'],
  tick: 0,
  hasEvent: false,
  available: all,
};
const playing = { hasSession: true, title: 'Song', playing: true };
const paused = { ...playing, playing: false };

/** The slots shown for ticks 0..n-1. */
const run = (x: Partial<SlotInputs>, n = 4) => Array.from({ length: n }, (_, tick) => chooseSlot({ ...base, ...x, tick }));

describe('chooseSlot', () => {
  it.each<[string, Partial<SlotInputs>, SlotId[]]>([
    ['rotates through the eligible slots, music only with a track', {}, ['market', 'prayer', 'clock', 'market']],
    ['a paused song takes its turn', { media: paused }, ['market', 'music', 'prayer', 'clock']],
    ['a playing song with priority stays', { media: playing }, ['music', 'music', 'music', 'music']],
    ['without priority a playing song only takes its turn', { media: playing, musicPriority: false }, ['market', 'music', 'prayer', 'clock']],
    ['priority needs music in the list', { media: playing, slots: ['prayer', 'clock'] }, ['prayer', 'clock', 'prayer', 'clock']],
    ['a track without a title is not shown', { media: { ...playing, title: '' } }, ['market', 'prayer', 'clock', 'market']],
    ['an empty list shows the clock, even with a song', { slots: [], media: playing }, ['clock', 'clock', 'clock', 'clock']],
    ['a running focus timer wins over everything', { phase: 'short', media: playing, slots: [] }, ['focus', 'focus', 'focus', 'focus']],
    ['calendar only with an event close by', { slots: ['calendar'] }, ['clock', 'clock', 'clock', 'clock']],
    ['calendar with an event', { slots: ['calendar', 'clock'], hasEvent: true }, ['calendar', 'clock', 'calendar', 'clock']],
    ['focus and unknown ids never rotate', { slots: ['focus', 'weather', 'prayer'] }, ['prayer', 'prayer', 'prayer', 'prayer']],
    ['a stored list that is not a list shows the clock', { slots: 'market' as unknown as string[] }, ['clock', 'clock', 'clock', 'clock']],
  ])('%s', (_, x, expected) => {
    expect(run(x)).toEqual(expected);
  });

  it('passes over slots the page has no widget for', () => {
    const clockOnly = (id: SlotId) => id === 'clock';
    expect(run({ available: clockOnly, media: playing, phase: 'focus' }, 3)).toEqual(['clock', 'clock', 'clock']);
  });

  it('picks from the same tick when the list grows, without remembering a position', () => {
    expect(chooseSlot({ ...base, tick: 4 })).toBe('prayer');
    expect(chooseSlot({ ...base, tick: 4, media: paused })).toBe('market');
  });
});

describe('rotationMs', () => {
  it.each([
    [6, 6000],
    [1, 2000],
    [30, 30000],
    [Number.NaN, 6000],
    ['8', 6000],
  ])('%s s gives %s ms', (s, ms) => {
    expect(rotationMs(s)).toBe(ms);
  });
});

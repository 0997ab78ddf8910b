import { describe, expect, it } from 'vitest';
import { addOverlapApp, appLabel, moveSlot, recorderStep, removeOverlapApp, stepValue, toggleSlot } from './edits';

describe('addOverlapApp', () => {
  const list = ['chrome.exe', 'firefox.exe'];
  it.each([
    ['trims and lower-cases, adding the suffix', '  Code ', '.exe', [...list, 'code.exe']],
    ['keeps a suffix already typed, in any case', 'Code.EXE', '.exe', [...list, 'code.exe']],
    ['adds nothing for a name already listed', ' Chrome ', '.exe', list],
    ['adds no suffix where the platform has none', 'Brave-Browser', '', [...list, 'brave-browser']],
  ])('%s', (_, text, suffix, expected) => {
    expect(addOverlapApp(list, text, suffix)).toEqual(expected);
  });

  it('ignores blank text so the field keeps it', () => {
    expect(addOverlapApp(list, '   ', '.exe')).toBeNull();
  });
});

describe('app list', () => {
  it('removes every equal entry and keeps the order of the rest', () => {
    expect(removeOverlapApp(['a', 'chrome', 'b', 'chrome'], 'chrome')).toEqual(['a', 'b']);
  });

  it.each([
    ['chrome.exe', 'chrome'],
    ['Brave.EXE', 'Brave'],
    ['firefox-esr', 'firefox-esr'],
    ['my.exe.tool', 'my.exe.tool'],
  ])('labels %s as %s', (name, label) => {
    expect(appLabel(name)).toBe(label);
  });
});

describe('slots', () => {
  const slots = ['market', 'music', 'prayer', 'clock'];
  it('appends a slot switched on, whatever its row, and removes one switched off', () => {
    expect(toggleSlot(slots, 'calendar', true)).toEqual([...slots, 'calendar']);
    expect(toggleSlot(slots, 'music', false)).toEqual(['market', 'prayer', 'clock']);
    expect(toggleSlot(slots, 'music', true)).toEqual(slots);
  });

  it.each([
    ['up swaps with the one before', 'prayer', -1, ['market', 'prayer', 'music', 'clock']],
    ['down swaps with the one after', 'prayer', 1, ['market', 'music', 'clock', 'prayer']],
    ['up on the first does nothing', 'market', -1, slots],
    ['down on the last does nothing', 'clock', 1, slots],
    ['a slot not in rotation does nothing', 'calendar', -1, slots],
  ] as const)('%s', (_, id, by, expected) => {
    expect(moveSlot(slots, id, by)).toEqual(expected);
  });
});

describe('stepValue', () => {
  it.each([
    [30, 1, 30],
    [29, 1, 30],
    [3, -1, 3],
    [6, -1, 5],
    // A stored value outside the range is pulled back one step at a time, never past the bound.
    [40, -1, 39],
    [1, 1, 2],
  ] as const)('%i %i → %i in 3..30', (value, by, expected) => {
    expect(stepValue(value, by, 3, 30)).toBe(expected);
  });
});

describe('recorderStep', () => {
  const key = (key: string, code: string, mods: Partial<Record<'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey', boolean>> = {}) => ({
    key,
    code,
    ctrlKey: false,
    altKey: false,
    shiftKey: false,
    metaKey: false,
    ...mods,
  });

  it.each([
    ['Escape stops', key('Escape', 'Escape'), { kind: 'stop' }],
    ['Shift alone waits', key('Shift', 'ShiftLeft', { shiftKey: true }), { kind: 'wait' }],
    ['Control alone waits', key('Control', 'ControlLeft', { ctrlKey: true }), { kind: 'wait' }],
    ['Meta alone waits', key('Meta', 'MetaLeft', { metaKey: true }), { kind: 'wait' }],
    ['K alone asks for a modifier', key('k', 'KeyK'), { kind: 'hint' }],
    ['Ctrl+Enter asks for another key', key('Enter', 'Enter', { ctrlKey: true }), { kind: 'hint' }],
    ['Ctrl+Shift+K sets', key('K', 'KeyK', { ctrlKey: true, shiftKey: true }), { kind: 'set', combo: 'ctrl+shift+k' }],
    ['Super+Space sets', key(' ', 'Space', { metaKey: true }), { kind: 'set', combo: 'super+space' }],
  ])('%s', (_, e, expected) => {
    expect(recorderStep(e)).toEqual(expected);
  });
});

import { describe, expect, it } from 'vitest';
import { comboFromKeyEvent, formatCombo, type ComboKeyEvent } from './keys';

describe('formatCombo', () => {
  it.each([
    ['ctrl+alt+g', 'Ctrl+Alt+G'],
    ['f12', 'F12'],
    ['space', 'Space'],
    ['win+shift+s', 'Win+Shift+S'],
    ['super+f1', 'Super+F1'],
    ['ctrl+playpause', 'Ctrl+Playpause'],
  ])('%s → %s', (combo, out) => expect(formatCombo(combo)).toBe(out));
});

describe('comboFromKeyEvent', () => {
  const press = (code: string, mods: Partial<ComboKeyEvent> = {}): ComboKeyEvent => ({
    code,
    ctrlKey: false,
    altKey: false,
    shiftKey: false,
    metaKey: false,
    ...mods,
  });

  it.each([
    ['Ctrl+Shift+1', press('Digit1', { ctrlKey: true, shiftKey: true }), 'ctrl+shift+1'],
    ['a lone G', press('KeyG'), null],
    ['Ctrl+Enter', press('Enter', { ctrlKey: true }), null],
    ['all four modifiers', press('KeyA', { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), 'ctrl+alt+shift+super+a'],
    ['Alt+F24', press('F24', { altKey: true }), 'alt+f24'],
    ['Alt+F25', press('F25', { altKey: true }), null],
    ['Ctrl+Space', press('Space', { ctrlKey: true }), 'ctrl+space'],
    ['Ctrl+Numpad1', press('Numpad1', { ctrlKey: true }), null],
    ['Ctrl alone', press('ControlLeft', { ctrlKey: true }), null],
    ['Super+F10', press('F10', { metaKey: true }), 'super+f10'],
  ])('%s', (_, event, out) => expect(comboFromKeyEvent(event)).toBe(out));

  it('reads the physical key, not the produced character', () => {
    // On an AZERTY keyboard the key at "KeyQ" types "a".
    const event = { code: 'KeyQ', key: 'a', ctrlKey: true, altKey: false, shiftKey: false, metaKey: false };
    expect(comboFromKeyEvent(event)).toBe('ctrl+q');
  });
});

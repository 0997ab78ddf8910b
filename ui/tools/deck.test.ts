import { describe, expect, it } from 'vitest';
import type { DeckButton } from '../state/records';
import { newDeckButton, removeDeckButton, saveDeckButton } from './deck';

const calc: DeckButton = { id: 'd4', label: 'Calculator', icon: 'tools', kind: 'cmd', value: 'calc' };
const mute: DeckButton = { id: 'd3', label: 'Muted', icon: 'volume-x', kind: 'keys', value: 'mute' };

describe('saving a deck button', () => {
  it.each([
    ['an empty label', { ...newDeckButton('n1'), value: 'ctrl+a' }],
    ['a label of two spaces', { ...newDeckButton('n1'), label: '  ', value: 'ctrl+a' }],
    ['an empty value', { ...newDeckButton('n1'), label: 'Select all' }],
    ['a value of white space', { ...newDeckButton('n1'), label: 'Select all', value: ' \t\n' }],
  ])('does nothing with %s', (_, copy) => {
    expect(saveDeckButton([calc], copy)).toBeNull();
  });

  it('appends a new button and stores label and value untrimmed', () => {
    const copy: DeckButton = { id: 'n1', label: ' Calc ', icon: 'bolt', kind: 'cmd', value: 'calc  ' };
    expect(saveDeckButton([calc, mute], copy)).toEqual([calc, mute, copy]);
  });

  it('replaces the button with the same id in its place', () => {
    const edited = { ...calc, label: 'Calc', kind: 'keys' as const, value: 'ctrl+c' };
    expect(saveDeckButton([calc, mute], edited)).toEqual([edited, mute]);
  });

  it('removes by id and starts a new button as an empty keys button with the bolt icon', () => {
    expect(removeDeckButton([calc, mute], 'd4')).toEqual([mute]);
    expect(removeDeckButton([calc], 'nope')).toEqual([calc]);
    expect(newDeckButton('x')).toEqual({ id: 'x', label: '', icon: 'bolt', kind: 'keys', value: '' });
  });
});

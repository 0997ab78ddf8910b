import { afterEach, describe, expect, it } from 'vitest';
import { appFeatures } from '../app/features';
import { connectBridge } from '../host/bridge';
import { createMockBridge } from '../host/mockBridge';
import { setPageLanguage } from '../i18n/language';
import type { DeckButton } from '../state/records';
import { installFeatures } from '../state/registry';
import { deckKinds, newDeckButton, removeDeckButton, saveDeckButton } from './deck';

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

describe('deck kinds', () => {
  afterEach(() => connectBridge({}));

  it.each([
    [
      'linux',
      'en',
      '/usr/share/applications/….desktop  or  /home/…/Documents',
      "Opens an app, file, or folder with the desktop's default program.",
      'xdg-open ~  ·  notify-send Halo',
      'Runs through /bin/sh without a window and without confirmation. Only enter commands you understand.',
    ],
    [
      'windows',
      'en',
      'C:\\Program Files\\App\\app.exe  or  D:\\Folder',
      'Opens an app, file, or folder with the default Windows program.',
      'calc  ·  Start-Process notepad',
      'Runs through PowerShell without a window and without confirmation. Only enter commands you understand.',
    ],
    [
      'linux',
      'id',
      '/usr/share/applications/….desktop  atau  /home/…/Dokumen',
      'Membuka aplikasi, file, atau folder dengan program bawaan desktop.',
      'xdg-open ~  ·  notify-send Halo',
      'Dijalankan lewat /bin/sh tanpa jendela dan tanpa konfirmasi. Isi hanya perintah yang kamu pahami.',
    ],
  ] as const)('name the %s programs for open and cmd (%s)', (platform, lang, openHint, openHelp, cmdHint, cmdHelp) => {
    setPageLanguage(lang);
    installFeatures(appFeatures);
    connectBridge({ __NIMBARA__: createMockBridge(platform) });
    const kinds = deckKinds();
    expect(kinds.map((k) => k.id)).toEqual(['keys', 'open', 'url', 'cmd', 'paste']);
    expect(kinds[1]).toMatchObject({ placeholder: openHint, help: openHelp });
    expect(kinds[3]).toMatchObject({ placeholder: cmdHint, help: cmdHelp });
  });
});

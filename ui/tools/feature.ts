// Tools: focus helpers, water reminders, the deck, clipboard history, the
// shelf for dropped files, and notes.
import { platformDefaults } from '../host/platform';
import { localize } from '../i18n/language';
import { every, type Feature } from '../state/registry';
import { dataStore, uiStore } from '../state/stores';
import { addClipEntry, dropOnShelf } from './clipShelf';
import { createWaterReminder, waterCheckMs } from './water';

export const tools: Feature = {
  id: 'tools',
  rail: { icon: 'tools', label: () => localize('Alat') },
  view: () => import('./ToolsView').then((m) => m.ToolsView),
  settings: () => ({
    water: { enabled: false, everyMin: 60, goal: 8 },
    deck: platformDefaults().deck.map((b) => ({ ...b, label: localize(b.label) })),
  }),
  userData: () => ({ notes: '', clips: [], shelf: [], water: { date: '', count: 0 } }),
  uiState: () => ({ toolsTab: 'clip' }),
  handlers: {
    onCopiedText: (text) => dataStore.set((d) => ({ clips: addClipEntry(d.clips, text, Date.now()) })),
    showDropTarget: () => uiStore.set({ view: 'tools', toolsTab: 'shelf' }),
    onDroppedFiles: (paths) => dataStore.set((d) => ({ shelf: dropOnShelf(d.shelf, paths, Date.now()) })),
  },
  wiring: [
    {
      name: 'water reminder',
      start(run) {
        const water = createWaterReminder(Date.now());
        every(run, waterCheckMs, () => water(Date.now()));
      },
    },
  ],
  dictionary: {
    Alat: 'Tools',
    'Rak file': 'File shelf',
    Catatan: 'Notes',
    // Default deck buttons.
    'Putar / jeda': 'Play / pause',
    Senyap: 'Muted',
    Kalkulator: 'Calculator',
    // Water reminders.
    'Waktunya minum air': 'Time to drink water',
    '{a}/{b} gelas hari ini': '{a}/{b} glasses today',
  },
};

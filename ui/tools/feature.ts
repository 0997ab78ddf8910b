// Tools: focus helpers, water reminders, the deck, clipboard history, the
// shelf for dropped files, and notes.
import { platformDefaults } from '../host/platform';
import { localize } from '../i18n/language';
import { every, type Feature } from '../state/registry';
import { dataStore, uiStore } from '../state/stores';
import { addClipEntry, dropOnShelf } from './clipShelf';
import { repairToolsData, repairToolsSettings } from './repair';
import { createWaterReminder, waterCheckMs } from './water';

export const tools: Feature = {
  id: 'tools',
  rail: { icon: 'tools', label: () => localize('Alat') },
  view: () => import('./ToolsView').then((m) => m.ToolsView),
  settings: () => ({
    water: { enabled: false, everyMin: 60, goal: 8 },
    deck: platformDefaults().deck.map((b) => ({ ...b, label: localize(b.label) })),
  }),
  repairSettings: repairToolsSettings,
  userData: () => ({ notes: '', clips: [], shelf: [], water: { date: '', count: 0 } }),
  repairData: repairToolsData,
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
    Terjemahan: 'Translate',
    'Papan klip': 'Clipboard',
    'Rak file': 'File shelf',
    Catatan: 'Notes',
    // Default deck buttons.
    'Putar / jeda': 'Play / pause',
    Senyap: 'Muted',
    Kalkulator: 'Calculator',
    // Clipboard history and file shelf.
    'Salin teks di aplikasi mana pun — riwayatnya muncul di sini (disimpan lokal).':
      'Copy text in any app — the history shows up here (stored locally).',
    'Salin kembali': 'Copy again',
    Sematkan: 'Pin',
    karakter: 'characters',
    'Seret file ke notch dari mana saja — rak ini hanya menyimpan lokasinya, bukan salinan file.':
      'Drag files onto the notch from anywhere — this shelf only keeps their location, not a copy of the file.',
    'Tampilkan di folder': 'Show in folder',
    'Keluarkan dari rak': 'Remove from shelf',
    'Catatan cepat… tersimpan otomatis di perangkat ini.': 'Quick notes… saved automatically on this device.',
    // The deck and its editor.
    'Klik tombol untuk menjalankan.': 'Click a button to run it.',
    'Mode ubah: klik tombol untuk mengedit.': 'Edit mode: click a button to edit it.',
    Ubah: 'Edit',
    Tambah: 'Add',
    Batal: 'Cancel',
    'Belum ada tombol. Tekan “Ubah” untuk menambah.': 'No buttons yet. Press “Edit” to add one.',
    'Gagal: {x}': 'Failed: {x}',
    'Nama tombol': 'Button name',
    Tombol: 'Keys',
    'Buka app/file': 'Open app/file',
    Perintah: 'Command',
    'Tempel teks': 'Paste text',
    'Kombinasi tombol dikirim ke aplikasi yang aktif sebelumnya. Tombol media (playpause, next, prev, mute, volumeup, volumedown) tidak butuh fokus.':
      "Key combinations are sent to the previously active app. Media keys (playpause, next, prev, mute, volumeup, volumedown) don't need focus.",
    'Membuka alamat web di browser bawaan.': 'Opens a web address in your default browser.',
    'Teks yang ingin ditempel (mis. template balasan)': 'Text to paste (e.g. a reply template)',
    'Menyalin teks ke clipboard lalu menekan Ctrl+V di aplikasi yang aktif sebelumnya.':
      'Copies the text to the clipboard, then presses Ctrl+V in the previously active app.',
    // The platforms' own openers and shells.
    '/usr/share/applications/….desktop  atau  /home/…/Dokumen':
      '/usr/share/applications/….desktop  or  /home/…/Documents',
    'Membuka aplikasi, file, atau folder dengan program bawaan desktop.':
      "Opens an app, file, or folder with the desktop's default program.",
    'Dijalankan lewat /bin/sh tanpa jendela dan tanpa konfirmasi. Isi hanya perintah yang kamu pahami.':
      'Runs through /bin/sh without a window and without confirmation. Only enter commands you understand.',
    'C:\\Program Files\\App\\app.exe  atau  D:\\Folder': 'C:\\Program Files\\App\\app.exe  or  D:\\Folder',
    'Membuka aplikasi, file, atau folder dengan program bawaan Windows.':
      'Opens an app, file, or folder with the default Windows program.',
    'Dijalankan lewat PowerShell tanpa jendela dan tanpa konfirmasi. Isi hanya perintah yang kamu pahami.':
      'Runs through PowerShell without a window and without confirmation. Only enter commands you understand.',
    // Water reminders.
    'Waktunya minum air': 'Time to drink water',
    '{a}/{b} gelas hari ini': '{a}/{b} glasses today',
    // Texts other features use too: each feature carries the English of what it shows.
    Hapus: 'Delete',
    Simpan: 'Save',
    Selesai: 'Finished',
    Notif: 'Notifs',
    Sistem: 'System',
  },
};

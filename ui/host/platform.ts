// What differs between the desktop platforms the host runs on. Everything
// else is the same everywhere.
import { hostPlatform } from './bridge';
import type { DeckButton } from '../state/records';

export type PlatformName = 'linux' | 'windows';

export interface PlatformDefaults {
  name: PlatformName;
  /** Executable names of the browsers whose windows may cover the island. */
  overlapApps: string[];
  /** Appended by the apps editor to a bare name the user types. */
  exeSuffix: string;
  /** Default deck buttons, labels still untranslated. */
  deck: DeckButton[];
  /** Sample command lines in the deck editor: program names, the same in every language. */
  deckCmdPlaceholder: string;
  /** Interface texts that name a facility of the platform (Indonesian). */
  texts: {
    assistantPrompt: string;
    /** The status after an AI key was saved: where it now lives. */
    keySaved: string;
    /** The AI tab's note on where keys are kept and where messages go; the tab ends it. */
    keyNote: string;
    /** The notifications switch's row, its description, the refused chip and the off state's two lines. */
    notifRow: string;
    notifRowDesc: string;
    notifDenied: string;
    notifOffLead: string;
    notifOffNote: string;
    /** Help under the notifications list for a refused, failed and pending watcher. */
    notifHelpDenied: string;
    notifHelpError: string;
    notifHelpWaiting: string;
    /** The deck editor's value placeholder and help for the kinds that reach the platform's own programs. */
    deckOpenPlaceholder: string;
    deckOpenHelp: string;
    deckCmdHelp: string;
  };
}

const sharedDeck: DeckButton[] = [
  { id: 'd2', label: 'Putar / jeda', icon: 'play', kind: 'keys', value: 'playpause' },
  { id: 'd3', label: 'Senyap', icon: 'volume-x', kind: 'keys', value: 'mute' },
];

function deck(screenshotKeys: string, calculator: string): DeckButton[] {
  return [
    { id: 'd1', label: 'Screenshot', icon: 'camera', kind: 'keys', value: screenshotKeys },
    ...sharedDeck,
    { id: 'd4', label: 'Kalkulator', icon: 'tools', kind: 'cmd', value: calculator },
  ];
}

const linux: PlatformDefaults = {
  name: 'linux',
  // Lower-case executable names as the host reports the foreground application.
  overlapApps: ['chrome', 'chromium', 'msedge', 'firefox', 'firefox-esr', 'brave', 'opera', 'vivaldi-bin', 'zen'],
  exeSuffix: '',
  // Print Screen opens the screenshot tool of GNOME, KDE and Xfce alike;
  // GNOME is Debian's default desktop, so its calculator is the safe default.
  deck: deck('printscreen', 'gnome-calculator'),
  deckCmdPlaceholder: 'xdg-open ~  ·  notify-send Halo',
  texts: {
    assistantPrompt:
      'Kamu adalah asisten singkat di notch desktop Linux. Jawab ringkas, jelas, dan dalam bahasa yang dipakai pengguna.',
    keySaved: 'Tersimpan di keyring sistem.',
    keyNote:
      'Key disimpan di keyring sistem (Secret Service) dan hanya dibaca oleh sisi native aplikasi; tidak masuk ke berkas pengaturan. Pesan yang kamu kirim dikirim ke penyedia yang dipilih',
    // Notifications are read off the desktop's session bus; no consent dialog stands in between.
    notifRow: 'Tampilkan notifikasi desktop di notch',
    notifRowDesc: 'WhatsApp, Discord, email, dll. Butuh izin akses notifikasi dari desktop.',
    notifDenied: 'Ditolak desktop',
    notifOffLead: 'Tampilkan notifikasi desktop (WhatsApp, Discord, email, dll.) di notch.',
    notifOffNote: 'Fitur ini mati secara bawaan dan butuh izin dari desktop.',
    notifHelpDenied: 'Bus sesi desktop menolak pemantauan notifikasi (misalnya di sandbox).',
    notifHelpError: 'Nimbara tidak bisa memantau bus sesi desktop.',
    notifHelpWaiting: 'Menunggu izin dari desktop…',
    deckOpenPlaceholder: '/usr/share/applications/….desktop  atau  /home/…/Dokumen',
    deckOpenHelp: 'Membuka aplikasi, file, atau folder dengan program bawaan desktop.',
    deckCmdHelp:
      'Dijalankan lewat /bin/sh tanpa jendela dan tanpa konfirmasi. Isi hanya perintah yang kamu pahami.',
  },
};

const windows: PlatformDefaults = {
  name: 'windows',
  overlapApps: [
    'chrome.exe',
    'msedge.exe',
    'firefox.exe',
    'brave.exe',
    'opera.exe',
    'vivaldi.exe',
    'arc.exe',
    'zen.exe',
    'chromium.exe',
  ],
  exeSuffix: '.exe',
  deck: deck('win+shift+s', 'calc'),
  deckCmdPlaceholder: 'calc  ·  Start-Process notepad',
  texts: {
    assistantPrompt:
      'Kamu adalah asisten singkat di notch Windows. Jawab ringkas, jelas, dan dalam bahasa yang dipakai pengguna.',
    keySaved: 'Tersimpan di Windows Credential Manager.',
    keyNote:
      'Key disimpan di Windows Credential Manager dan hanya dibaca oleh sisi native aplikasi; tidak masuk ke berkas pengaturan. Pesan yang kamu kirim dikirim ke penyedia yang dipilih',
    notifRow: 'Tampilkan notifikasi Windows di notch',
    notifRowDesc: 'WhatsApp, Discord, email, dll. Butuh izin akses notifikasi dari Windows.',
    notifDenied: 'Ditolak Windows',
    notifOffLead: 'Tampilkan notifikasi Windows (WhatsApp, Discord, email, dll.) di notch.',
    notifOffNote: 'Fitur ini mati secara bawaan dan butuh izin dari Windows.',
    notifHelpDenied:
      'Windows menolak akses. Aktifkan di Pengaturan Windows > Privasi & keamanan > Notifikasi, lalu coba lagi.',
    notifHelpError:
      'Windows tidak mengizinkan aplikasi ini membaca notifikasi. Fitur ini tidak tersedia untuk aplikasi tanpa identitas paket di beberapa perangkat.',
    notifHelpWaiting: 'Menunggu izin dari Windows…',
    deckOpenPlaceholder: 'C:\\Program Files\\App\\app.exe  atau  D:\\Folder',
    deckOpenHelp: 'Membuka aplikasi, file, atau folder dengan program bawaan Windows.',
    deckCmdHelp:
      'Dijalankan lewat PowerShell tanpa jendela dan tanpa konfirmasi. Isi hanya perintah yang kamu pahami.',
  },
};

export const platforms: Readonly<Record<PlatformName, PlatformDefaults>> = { linux, windows };

/**
 * Picks the platform by the host's name for it. A plain browser (no host) or
 * a name we don't know gets the Linux set, the platform this build targets.
 */
export function platformDefaults(name: string | null = hostPlatform()): PlatformDefaults {
  return name === 'windows' || name === 'win32' ? windows : linux;
}

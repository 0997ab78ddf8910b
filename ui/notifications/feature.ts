// Desktop notifications passed on by the host: kept, shown as pop-ups, muted per app.
import { localize } from '../i18n/language';
import { lazy } from '../kit/lazy';
import { pushAlert } from '../state/alerts';
import type { Feature } from '../state/registry';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { repairNotifData, repairNotifSettings, takeNotification } from './notifs';

export const notificationList = lazy(() => import('./NotificationList').then((m) => m.NotificationList));

export const notifications: Feature = {
  id: 'notifications',
  settingsTab: {
    id: 'notif',
    label: () => localize('Notif'),
    place: 70,
    body: lazy(() => import('./NotifSettingsTab').then((m) => m.NotifSettingsTab)),
  },
  settings: () => ({ notif: { enabled: false, hideContent: false, muted: [] } }),
  repairSettings: (loaded, defaults) => {
    const notif = repairNotifSettings(loaded.notif, defaults.notif);
    return notif ? { notif } : {};
  },
  userData: () => ({ notifs: [] }),
  repairData: repairNotifData,
  uiState: () => ({ notifStatus: 'off' }),
  handlers: {
    onNotification: (item) => {
      const taken = takeNotification(settingsStore.get().notif, item, dataStore.get().notifs);
      if (!taken) return;
      dataStore.set({ notifs: taken.notifs });
      pushAlert(taken.alert);
    },
    onNotifStatus: (status) => {
      // A report that comes in while switched off (one already on its way, say) would
      // otherwise greet the next switch-on as if the host had answered it.
      if (status !== 'off' && !settingsStore.get().notif.enabled) return;
      if (uiStore.get().notifStatus !== status) uiStore.set({ notifStatus: status });
    },
  },
  dictionary: {
    Notif: 'Notifs',
    Notifikasi: 'Notifications',
    'Pesan baru': 'New message',
    // Status chips.
    Terhubung: 'Connected',
    Ditolak: 'Denied',
    'Tidak tersedia': 'Not available',
    Menunggu: 'Waiting',
    'Menunggu izin': 'Waiting for permission',
    // Settings tab.
    'Status izin': 'Permission status',
    'Sembunyikan isi pesan': 'Hide message content',
    'Hanya tampilkan nama aplikasi (berguna saat berbagi layar).': 'Only show the app name (useful when sharing your screen).',
    'Sembunyikan isi': 'Hide content',
    'Abaikan notifikasi dari aplikasi tertentu (ketik nama persis seperti tampil di notifikasi):':
      'Ignore notifications from certain apps (type the name exactly as shown in the notification):',
    'nama aplikasi…': 'app name…',
    // The list.
    Aktifkan: 'Enable',
    Bersihkan: 'Clear',
    Matikan: 'Turn off',
    'Belum ada notifikasi baru sejak fitur ini aktif.': 'No new notifications since this feature was enabled.',
    // Texts that name the platform (host/platform.ts), both forms.
    'Tampilkan notifikasi desktop di notch': 'Show desktop notifications in the notch',
    'Tampilkan notifikasi Windows di notch': 'Show Windows notifications in the notch',
    'WhatsApp, Discord, email, dll. Butuh izin akses notifikasi dari desktop.':
      'WhatsApp, Discord, email, etc. Needs notification access permission from the desktop.',
    'WhatsApp, Discord, email, dll. Butuh izin akses notifikasi dari Windows.':
      'WhatsApp, Discord, email, etc. Needs notification access permission from Windows.',
    'Ditolak desktop': 'Denied by the desktop',
    'Ditolak Windows': 'Denied by Windows',
    'Tampilkan notifikasi desktop (WhatsApp, Discord, email, dll.) di notch.':
      'Show desktop notifications (WhatsApp, Discord, email, etc.) in the notch.',
    'Tampilkan notifikasi Windows (WhatsApp, Discord, email, dll.) di notch.':
      'Show Windows notifications (WhatsApp, Discord, email, etc.) in the notch.',
    'Fitur ini mati secara bawaan dan butuh izin dari desktop.':
      'This feature is off by default and needs permission from the desktop.',
    'Fitur ini mati secara bawaan dan butuh izin dari Windows.':
      'This feature is off by default and needs permission from Windows.',
    'Bus sesi desktop menolak pemantauan notifikasi (misalnya di sandbox).':
      "The desktop's session bus refused notification monitoring (for example in a sandbox).",
    'Windows menolak akses. Aktifkan di Pengaturan Windows > Privasi & keamanan > Notifikasi, lalu coba lagi.':
      'Windows denied access. Enable it in Windows Settings > Privacy & security > Notifications, then try again.',
    'Nimbara tidak bisa memantau bus sesi desktop.': "Nimbara can't monitor the desktop's session bus.",
    'Windows tidak mengizinkan aplikasi ini membaca notifikasi. Fitur ini tidak tersedia untuk aplikasi tanpa identitas paket di beberapa perangkat.':
      "Windows doesn't allow this app to read notifications. This feature isn't available to apps without package identity on some devices.",
    'Menunggu izin dari desktop…': 'Waiting for permission from the desktop…',
    'Menunggu izin dari Windows…': 'Waiting for permission from Windows…',
    // Texts other features use too: each feature carries the English of what it shows.
    Hapus: 'Delete',
  },
};

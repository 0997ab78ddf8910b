// Calendar: subscribed sources, upcoming events and their reminders.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';
import { checkCalendarReminders, syncCalendars } from './calendar';
import { CalendarSlot } from './CalendarSlot';
import { repairCalendarData, repairCalendarSettings } from './repair';
import { createCalendarStores } from './store';

export const calendar: Feature = {
  id: 'calendar',
  rail: { icon: 'calendar', label: () => localize('Kalender') },
  view: () => import('./CalendarView').then((m) => m.CalendarView),
  settingsTab: {
    id: 'cal',
    label: () => localize('Kalender'),
    place: 50,
    body: () => import('./CalendarSettingsTab').then((m) => m.CalendarSettingsTab),
  },
  slot: { id: 'calendar', widget: CalendarSlot },
  handlers: { syncCalendars, checkCalendarReminders: () => checkCalendarReminders() },
  settings: () => ({ calendar: { sources: [], remindMin: 10 } }),
  repairSettings: repairCalendarSettings,
  userData: () => ({ events: [], eventsAt: 0 }),
  repairData: repairCalendarData,
  createStores: createCalendarStores,
  dictionary: {
    Kalender: 'Calendar',
    Gabung: 'Join',
    'alamat tidak valid': 'invalid address',
    'bukan berkas iCal yang valid': 'not a valid iCal file',
    '{n} menit lagi': 'in {n} min',
    '{x} dimulai': '{x} starts',
    berlangsung: 'in progress',
    'Bulan sebelumnya': 'Previous month',
    'Bulan berikutnya': 'Next month',
    'Hari ini': 'Today',
    'Tidak ada acara': 'No events',
    'Sinkronkan sekarang': 'Sync now',
    'Belum ada kalender terhubung.': 'No calendar connected yet.',
    'Hubungkan kalender': 'Connect calendar',
    Seharian: 'All day',
    'Hari yang lapang.': 'A free day.',
    'Disinkronkan {t}': 'Synced {t}',
    '{n} acara tidak ditampilkan': '{n} event not shown|{n} events not shown',
    '{n} seri terlalu berat untuk dibaca utuh': '{n} series too costly to read in full',
    'Tempel alamat iCal (.ics) kalendermu. Google Calendar:': "Paste your calendar's iCal (.ics) address. Google Calendar:",
    'Setelan kalender > Integrasikan kalender > Alamat rahasia dalam format iCal':
      'Calendar settings > Integrate calendar > Secret address in iCal format',
    '. Outlook/Apple punya opsi “publikasikan / langganan” serupa.': '. Outlook/Apple have a similar “publish / subscribe” option.',
    'Alamat itu bersifat rahasia (siapa pun yang punya bisa membaca kalendermu). Ia hanya disimpan di perangkat ini dan hanya dipakai untuk mengunduh kalender.':
      'That address is private (anyone who has it can read your calendar). It is only stored on this device and only used to download the calendar.',
    'Nama (mis. Kerja)': 'Name (e.g. Work)',
    'Tambah kalender': 'Add calendar',
    Sinkronkan: 'Sync',
    'Alamat harus diawali https:// atau webcal://': 'The address must start with https:// or webcal://',
    'acara dalam 75 hari ke depan · disinkronkan': 'events in the next 75 days · synced',
    'Pengingat sebelum acara': 'Reminder before events',
    // Texts other features use too: each feature carries the English of what it shows.
    Hapus: 'Delete',
    Mati: 'Off',
  },
};

// Sports: football, Formula 1 and MotoGP results and standings; its photo
// setting sits in the General tab.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';
import { createSportsStores } from './viewState';

export const sports: Feature = {
  id: 'sports',
  rail: { icon: 'trophy', label: () => localize('Olahraga') },
  view: () => import('./SportsView').then((m) => m.SportsView),
  settings: () => ({ sportsPhotos: true }),
  createStores: createSportsStores,
  dictionary: {
    Olahraga: 'Sports',
    'Liga Champions Eropa': 'Champions League',
    'Liga Inggris': 'Premier League',
    'Liga Spanyol': 'La Liga',
    'Liga Italia': 'Serie A',
    'Liga Jerman': 'Bundesliga',
    'Liga Belanda': 'Eredivisie',
    'Liga Perancis': 'Ligue 1',
    'Liga Indonesia': 'Indonesian Liga 1',
    'Geser ke kiri': 'Scroll left',
    'Geser ke kanan': 'Scroll right',
    'Seri balapan': 'Races',
    Klasemen: 'Standings',
    'Pertandingan terakhir': 'Recent matches',
    'Sumber: {s}': 'Source: {s}',
    'diperbarui {t}': 'updated {t}',
    'data tersimpan': 'saved data',
    'Muat ulang': 'Reload',
    'Memuat data…': 'Loading data…',
    'Gagal memuat data olahraga. Periksa koneksi internet.': "Couldn't load sports data. Check your internet connection.",
    'Belum ada pertandingan.': 'No matches yet.',
    Main: 'P',
    Mn: 'W',
    Seri: 'D',
    Kl: 'L',
    SG: 'GD',
    Poin: 'Pts',
    Dibatalkan: 'Cancelled',
    Selesai: 'Finished',
    'Sedang berlangsung.': 'In progress.',
    'Belum dimulai. Hasil akan muncul setelah balapan selesai.': 'Not started yet. Results will appear after the race.',
    'Balapan hari Minggu dibatalkan; hanya sprint yang berlangsung.':
      'The Sunday race was cancelled; only the sprint took place.',
    'Balapan dibatalkan.': 'The race was cancelled.',
    'Race utama': 'Main race',
    'Hasil belum tersedia.': 'Results are not available yet.',
    Pembalap: 'Drivers',
    Tim: 'Teams',
    Menang: 'Wins',
    // Texts other features use too: each feature carries the English of what it shows.
    Berikutnya: 'Next',
    'Coba lagi': 'Try again',
  },
};

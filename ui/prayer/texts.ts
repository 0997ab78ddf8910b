// English for the prayer times' texts. "Maghrib" reads the same in both languages.
export const prayerTexts: Readonly<Record<string, string>> = {
  Subuh: 'Fajr',
  Terbit: 'Sunrise',
  Dzuhur: 'Dhuhr',
  Ashar: 'Asr',
  Isya: 'Isha',
  'Waktu {x}': '{x} time',
  '{n} menit lagi {x}': '{n} min until {x}',
  Buka: 'Open',
  Berikutnya: 'Next',
  Menuju: 'Toward',
  'Ramadan · Maghrib = berbuka': 'Ramadan · Maghrib = iftar',
  'Maghrib · Buka': 'Maghrib · Iftar',
  'Dihitung offline di perangkat ini. Pastikan zona waktu Windows sesuai lokasi.':
    'Calculated offline on this device. Make sure the Windows time zone matches your location.',
  'Dihitung offline di perangkat ini. Pastikan zona waktu sistem sesuai lokasi.':
    'Calculated offline on this device. Make sure the system time zone matches your location.',
  Lokasi: 'Location',
  '{c} ({lat}, {lon}) — dipakai untuk shalat & cuaca': '{c} ({lat}, {lon}) — used for prayer times & weather',
  'Cari kota…': 'Search city…',
  'Metode perhitungan': 'Calculation method',
  'Ashar mazhab Hanafi': 'Asr (Hanafi school)',
  "Bawaan: Syafi'i / Jumhur.": "Default: Shafi'i / majority.",
  'Notifikasi + bunyi': 'Notification + sound',
  'Jeda musik saat waktu shalat': 'Pause music at prayer time',
  'Pengingat sebelum waktu': 'Reminder before prayer',
  Mati: 'Off',
};

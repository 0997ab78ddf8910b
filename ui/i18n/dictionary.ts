// Indonesian interface text → English. Keys are exact (case, spaces,
// punctuation, typographic quotes). A value with "|" holds singular|plural.
// Each area keeps its texts in its own block, and each feature keeps its own in
// its feature.ts; a text without an entry is shown as written in both languages.
export const dictionary: Readonly<Record<string, string>> = {
  // Times, durations and counts.
  j: 'h',
  'Hari ini {t}': 'Today {t}',
  'Besok {t}': 'Tomorrow {t}',
  'Kemarin {t}': 'Yesterday {t}',
  ' dtk': ' sec',
  ' mnt': ' min',
  ' gelas': ' glasses',
  ' sesi': ' sessions',
  '{n} tugas': '{n} task|{n} tasks',
  '{n} sesi': '{n} session|{n} sessions',
  '{n} acara': '{n} event|{n} events',
  'Tersisa {n}%': '{n}% remaining',
  ' (di komputermu sendiri)': ' (on your own computer)',

  // Keys and sounds.
  'Gunakan modifier + huruf/angka/F1–F24/Space.': 'Use a modifier + letter/number/F1–F24/Space.',
  'Bunyi notifikasi': 'Notification sounds',

  // Theme descriptions.
  'Cokelat sogan dengan emas dan motif lereng parang yang mengalir.':
    'Sogan brown with gold and the flowing parang diagonal motif.',
  'Biru nila dengan krem dan motif kawung bulat yang tertata.': 'Indigo blue with cream and an orderly round kawung motif.',
  'Merah marun khas Cirebon dengan awan biru yang bergulung.': 'Cirebon-style maroon red with rolling blue clouds.',
  'Ink navy dengan garis tepi yang berubah warna mengikuti konteks.':
    'Ink navy with an edge line that changes color with context.',
  'Hitam pekat klasik ala notch, bersih dan netral.': 'Classic pitch black, clean and neutral.',
  'Kaca tembus pandang dengan kilau dan highlight lembut.': 'Translucent glass with soft shine and highlights.',
  'Monokrom fosfor hijau, sudut tajam, gaya terminal trading.':
    'Monochrome phosphor green, sharp corners, trading-terminal style.',
  'Terang krem hangat dengan huruf serif, tenang di mata.': 'Warm cream and light with serif type, easy on the eyes.',
  'Gradien hidup ungu-tosca yang bergerak pelan.': 'A living purple-teal gradient that drifts slowly.',

  // Island: top bar, peek card.
  Pengaturan: 'Settings',
  'Cuaca saat ini': 'Current weather',

  // A part that failed to render, a record that could not be saved.
  'Bagian ini gagal dimuat.': 'This part failed to load.',
  'Penyimpanan penuh: perubahan terakhir tidak tersimpan.': 'Storage is full: the latest changes were not saved.',
  'Gagal menyimpan: perubahan terakhir tidak tersimpan.': 'Saving failed: the latest changes were not saved.',
  'Data tersimpan tidak terbaca; dimulai dari bawaan.': 'A stored record could not be read; it starts from the defaults.',
  '"{key}" tidak dapat disimpan terpisah.': '"{key}" could not be kept aside.',
  'Isi "{key}" disimpan terpisah sebagai "{aside}".': 'The text of "{key}" is kept aside as "{aside}".',
  'Gagal menyimpan: folder data hanya bisa dibaca, perubahan tidak tersimpan.':
    'Saving failed: the data folder is read-only, changes are not saved.',
  'Data tersimpan tidak dapat dibaca selama disk penuh atau hanya bisa dibaca.':
    'The saved data cannot be read while the disk is full or read-only.',
  'Data Anda tetap utuh dan tampil lagi begitu disk bisa ditulis.': 'Your data is intact and shows again once the disk can be written.',

  // Weather conditions.
  Cerah: 'Clear',
  'Cerah berawan': 'Partly cloudy',
  Berawan: 'Cloudy',
  Berkabut: 'Foggy',
  Gerimis: 'Drizzle',
  Hujan: 'Rain',
  Salju: 'Snow',
  'Hujan lebat': 'Heavy rain',
  'Badai petir': 'Thunderstorm',
  'Lepas sematan': 'Unpin',
  'Sematkan terbuka': 'Keep open',
  'Tutup (Esc)': 'Close (Esc)',
  Tutup: 'Close',
  // The row that draws the next page of a long list.
  'Tampilkan {n} lagi': 'Show {n} more',
  'Belum tersedia di versi ini.': 'Not available in this version yet.',

  // Settings frame and the Look tab.
  Tampilan: 'Appearance',
  Umum: 'General',
  Bentuk: 'Shape',
  'Menempel di tepi atas seperti notch, atau melayang seperti floating island.':
    'Attached to the top edge like a notch, or floating like a floating island.',
  Melayang: 'Floating',
  Ukuran: 'Size',
  Posisi: 'Position',
  Kiri: 'Left',
  Tengah: 'Center',
  Kanan: 'Right',
  'Saat jendela menutupi notch': 'When a window covers the notch',
  'Notch mengecil jadi garis tipis agar tab/judul di bawahnya bebas. Arahkan kursor ke garis itu untuk membukanya.':
    'The notch shrinks to a thin line so the tabs/titles beneath stay free. Hover that line to open it.',
  'App tertentu': 'Specific apps',
  'Semua jendela': 'All windows',
  'Tetap tampil': 'Always visible',
  'Deteksi tab (cerdas)': 'Tab detection (smart)',
  'Notch hanya mengecil kalau deretan tab browser benar-benar sampai di bawah notch. Dengan satu-dua tab, notch tetap tampil normal.':
    'The notch only shrinks when the browser tab strip really reaches under it. With one or two tabs, the notch stays normal.',
  'Deteksi tab': 'Tab detection',
  'Hapus {x}': 'Remove {x}',
  'Belum ada aplikasi — notch tidak akan mengecil.': 'No apps yet — the notch will not shrink.',
  'Tambah “{x}” (terakhir aktif)': 'Add “{x}” (last active)',
  'Aplikasi yang aktif tepat sebelum kamu membuka panel ini':
    'The app that was active right before you opened this panel',
  'atau ketik nama exe…': 'or type an exe name…',
  'atau ketik nama program…': 'or type a program name…',
  'Warna aksen': 'Accent color',
  'Kosongkan untuk mengikuti tema.': 'Leave empty to follow the theme.',
  'Ikut tema': 'Follow theme',
  'Warna kustom': 'Custom color',
  Animasi: 'Animation',
  'Matikan untuk perpindahan instan (hemat daya).': 'Turn off for instant transitions (saves power).',
  'Cara membuka': 'How to open',
  'Arahkan kursor': 'Hover',
  Klik: 'Click',

  // Notch tab.
  'Pilih apa yang berputar di notch saat tertutup.': 'Choose what rotates in the notch while it is closed.',
  'Ticker market': 'Market ticker',
  'Musik & lirik': 'Music & lyrics',
  'Waktu shalat': 'Prayer times',
  'Acara berikutnya': 'Next event',
  'Jam & tanggal': 'Clock & date',
  Naik: 'Up',
  Turun: 'Down',
  'Ganti tiap': 'Switch every',
  'Prioritaskan musik': 'Prioritize music',
  'Tetap tampilkan lagu yang sedang diputar.': 'Keep showing the song that is playing.',
  'Lirik di notch tertutup': 'Lyrics in the closed notch',
  'Pop-up aktivitas': 'Activity pop-ups',
  'Baterai & charger': 'Battery & charger',
  'Pergantian lagu': 'Track changes',

  // General tab.
  Bahasa: 'Language',
  'Mengganti bahasa memuat ulang aplikasi sebentar.': 'Changing the language briefly reloads the app.',
  'Foto pembalap': 'Rider photos',
  'Menu Olahraga menampilkan foto pembalap (MotoGP dari {site}, F1 dari Wikipedia). Foto MotoGP asli besar (±4 MB per orang), diunduh sekali lalu disimpan sebagai thumbnail kecil.':
    'The Sports menu shows rider photos (MotoGP from {site}, F1 from Wikipedia). The MotoGP originals are large (~4 MB each); each is downloaded once and stored as a small thumbnail.',
  'Jalankan saat Windows menyala': 'Start with Windows',
  'Nimbara otomatis muncul setelah kamu masuk ke Windows.': 'Nimbara appears automatically after you sign in to Windows.',
  'Jalankan saat login': 'Start at login',
  'Nimbara otomatis muncul setelah kamu masuk ke desktop.':
    'Nimbara appears automatically after you sign in to your desktop.',
  'Hanya tersedia di aplikasi desktop.': 'Only available in the desktop app.',
  'Gagal mengubah autostart: {m}': "Couldn't change autostart: {m}",
  'Sembunyi saat aplikasi fullscreen': 'Hide when an app is fullscreen',
  'Game, video, presentasi.': 'Games, video, presentations.',
  'Atur ulang semua pengaturan': 'Reset all settings',
  'Kembalikan semua pengaturan ke bawaan?': 'Restore all settings to their defaults?',
  'Keluar dari Nimbara': 'Quit Nimbara',
  'Ikon di system tray juga punya menu Keluar.': 'The system tray icon also has a Quit menu.',
  Keluar: 'Quit',
  'Nimbara v0.1.0 · data harga dari Yahoo Finance (tertunda), lirik LRCLIB, cuaca Open-Meteo, olahraga dari ESPN, Jolpica, dan {site}.':
    'Nimbara v0.1.0 · price data from Yahoo Finance (delayed), lyrics from LRCLIB, weather from Open-Meteo, sports from ESPN, Jolpica and {site}.',
  'Pintasan tambah tugas cepat': 'Quick add-task shortcut',
  'Dari aplikasi mana pun, langsung membuka kotak tugas. Klik lalu tekan kombinasi baru (wajib memakai Ctrl/Alt/Shift/Win).':
    'From any app, opens the task box right away. Click, then press a new combination (must include Ctrl/Alt/Shift/Win).',
  'Dari aplikasi mana pun, langsung membuka kotak tugas. Klik lalu tekan kombinasi baru (wajib memakai Ctrl/Alt/Shift/Super).':
    'From any app, opens the task box right away. Click, then press a new combination (must include Ctrl/Alt/Shift/Super).',
  'Tekan kombinasi…': 'Press a combination…',
  Pintasan: 'Shortcut',
  'tidak aktif:': 'is inactive:',
  '. Pilih kombinasi lain.': '. Choose another combination.',
};

/**
 * Texts that pass through the translator but read the same in both languages.
 * Kept short on purpose: anything else handed to the translator needs an entry.
 */
export const sameInBothLanguages: ReadonlySet<string> = new Set([
  'Screenshot',
  'm',
  'English',
  'Indonesia',
  'AI',
  'Model',
  'Base URL',
  'API key',
  'Autostart',
]);

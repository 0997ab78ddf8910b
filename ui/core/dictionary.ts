// Indonesian interface text → English. Keys are exact (case, spaces,
// punctuation, typographic quotes). A value with "|" holds singular|plural.
// Each area keeps its texts in its own block; a text without an entry is shown
// as written in both languages.
export const dictionary: Readonly<Record<string, string>> = {
  // Default deck buttons.
  'Putar / jeda': 'Play / pause',
  Senyap: 'Muted',
  Kalkulator: 'Calculator',

  // Default assistant prompt, one per platform.
  'Kamu adalah asisten singkat di notch Windows. Jawab ringkas, jelas, dan dalam bahasa yang dipakai pengguna.':
    'You are a brief assistant in a Windows notch. Answer concisely and clearly, in the language the user writes in.',
  'Kamu adalah asisten singkat di notch desktop Linux. Jawab ringkas, jelas, dan dalam bahasa yang dipakai pengguna.':
    'You are a brief assistant in a Linux desktop notch. Answer concisely and clearly, in the language the user writes in.',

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

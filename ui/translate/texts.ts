// English for the translation panel's texts. "Google Translate", "jawaban kosong"
// and "jawaban tidak valid" read the same in both languages.
export const translateTexts: Readonly<Record<string, string>> = {
  'Deteksi otomatis': 'Detect language',
  'Bahasa sumber': 'Source language',
  'Bahasa tujuan': 'Target language',
  'Tukar bahasa': 'Swap languages',
  'terdeteksi: {lang}': 'detected: {lang}',
  'Ketik atau tempel teks di sini…': 'Type or paste text here…',
  'Hapus teks': 'Clear text',
  'Gagal menerjemahkan. Periksa koneksi internet.': 'Could not translate. Check your internet connection.',
  'Coba lagi': 'Try again',
  'Menerjemahkan…': 'Translating…',
  'Terjemahan muncul di sini': 'The translation appears here',
  'MyMemory (cadangan)': 'MyMemory (backup)',
  'Salin hasil': 'Copy result',
};

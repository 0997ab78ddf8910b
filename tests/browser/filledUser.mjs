// A well-used profile for layout tests and screenshots: twelve watched symbols,
// thirty tasks, four calendar feeds, forty chat messages, a full shelf and a
// clipboard history, with texts long enough to push at every edge they meet.

const watch = [
  ['BTC-USD', 'BTC', 'crypto', true],
  ['ETH-USD', 'ETH', 'crypto', true],
  ['SOL-USD', 'SOL', 'crypto', false],
  ['XRP-USD', 'XRP', 'crypto', false],
  ['^JKSE', 'IHSG', 'idx', true],
  ['BBCA.JK', 'BBCA', 'idx', false],
  ['GOTO.JK', 'GOTO', 'idx', false],
  ['^GSPC', 'S&P 500', 'us', true],
  ['NVDA', 'NVDA', 'us', false],
  ['GC=F', 'Emas', 'metal', true],
  ['IDR=X', 'USD/IDR', 'fx', true],
  ['JPYIDR=X', 'JPY/IDR', 'fx', false],
].map(([symbol, label, group, pinned]) => ({ symbol, label, group, pinned }));

const taskTexts = [
  'Kirim laporan kuartal ke tim keuangan sebelum rapat',
  'Review pull request modul pembayaran',
  'Telepon dokter gigi',
  'Beli hadiah ulang tahun untuk adik dan bungkus kadonya',
  'Update slide presentasi klien',
  'Bayar tagihan listrik',
];

/** The stored settings and user data, both as the page keeps them; `now` is the page's clock in ms. */
export function filledUser({ lang = 'en', theme = 'parang', size = 'm', now = Date.now() } = {}) {
  const hour = 3_600_000;
  const settings = {
    lang,
    theme,
    size,
    motion: false,
    watch,
    homeMarket: ['BTC-USD', 'ETH-USD', 'XRP-USD', '^JKSE', '^GSPC', 'JPYIDR=X'],
    calendar: {
      remindMin: 10,
      sources: ['Kantor', 'Keluarga', 'Libur nasional', 'Olahraga'].map((name, i) => ({
        id: `c${i}`,
        name,
        url: `https://calendar.example/${i}.ics`,
      })),
    },
  };
  const todos = Array.from({ length: 30 }, (_, i) => ({
    id: `t${i}`,
    text: `${taskTexts[i % taskTexts.length]} #${i + 1}`,
    done: i % 7 === 3,
    createdAt: now - (30 - i) * hour,
    ...(i % 3 === 0 ? { due: now + (i - 6) * hour } : {}),
  }));
  const chat = Array.from({ length: 40 }, (_, i) =>
    i % 2 === 0
      ? { role: 'user', content: `Pertanyaan ${i / 2 + 1}: bagaimana cara merangkum catatan rapat ini?`, at: now - (40 - i) * 60_000 }
      : {
          role: 'assistant',
          content: `Jawaban **${(i + 1) / 2}**: tulis poin utama, lalu keputusan.\n\n\`\`\`\nringkas --poin 3\n\`\`\`\nSelesai.`,
          at: now - (40 - i) * 60_000,
        },
  );
  const data = {
    todos,
    chat,
    focusToday: { date: new Date(now).toISOString().slice(0, 10), sessions: 12 },
    shelf: Array.from({ length: 8 }, (_, i) => {
      const name = `Laporan-keuangan-kuartal-${i + 1}-final-revisi-terakhir-untuk-direksi.pdf`;
      return { path: `/home/user/Dokumen/${name}`, name, addedAt: now - i * hour };
    }),
    clips: Array.from({ length: 12 }, (_, i) => ({
      text: `https://contoh.example/artikel/${i}/judul-yang-cukup-panjang-untuk-dipotong-di-baris-riwayat`,
      at: now - i * 60_000,
      pinned: i < 2,
    })),
    notes: 'Catatan rapat:\n- anggaran\n- jadwal rilis',
  };
  return { settings, data };
}

/** An init script that stores `user` before the page's first script runs (the page reads it at start). */
export function storeUser(user) {
  localStorage.clear();
  localStorage.setItem('nimbara.settings.v1', JSON.stringify(user.settings));
  localStorage.setItem('nimbara.data.v1', JSON.stringify(user.data));
}

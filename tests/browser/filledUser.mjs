// A well-used profile for layout tests and screenshots: thirteen watched symbols
// (one a cheap token shown in rupiah, one under an unbroken label), thirty tasks
// (a pasted link and Arabic among them), five calendar feeds, forty chat messages,
// a full shelf, a clipboard history, a daily water goal of 16 and a long city name
// (one watched label in Arabic too),
// with texts long enough to push at every edge they meet.

const watch = [
  ['BTC-USD', 'BTC', 'crypto', true],
  ['ETH-USD', 'ETH', 'crypto', true],
  ['SOL-USD', 'SOL', 'crypto', false],
  ['XRP-USD', 'ريبل', 'crypto', false],
  ['^JKSE', 'IHSG', 'idx', true],
  ['BBCA.JK', 'BBCA', 'idx', false],
  ['GOTO.JK', 'GOTO', 'idx', false],
  ['^GSPC', 'S&P 500', 'us', true],
  ['NVDA', 'NVIDIACORPORATIONCOMMONSTOCKNASDAQ', 'us', false],
  ['SHIB-USD', 'SHIB', 'crypto', true],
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
  'https://contoh.example/proyek/2026/laporan-keuangan-kuartal-ketiga/lampiran?versi=final-revisi-terakhir&unduh=1',
  'مراجعة التقرير الشهري قبل الاجتماع مع الفريق',
];

/** Texts in a right-to-left script, where users and services put them. */
export const arabic = {
  chat: 'كيف ألخص ملاحظات هذا الاجتماع في ثلاث نقاط؟',
  feed: 'التقويم الهجري',
  deck: 'افتح المتصفح',
  app: 'تطبيق الرسائل الفورية للعمل',
  city: 'القاهرة الجديدة، محافظة القاهرة، مصر',
};

/** The stored settings and user data, both as the page keeps them; `now` is the page's clock in ms. */
export function filledUser({ lang = 'en', theme = 'parang', size = 'm', now = Date.now() } = {}) {
  const hour = 3_600_000;
  const settings = {
    lang,
    theme,
    size,
    motion: false,
    watch,
    homeMarket: ['BTC-USD', 'ETH-USD', 'SHIB-USD', '^JKSE', '^GSPC', 'JPYIDR=X'],
    cryptoInIdr: true,
    water: { enabled: true, everyMin: 60, goal: 16 },
    city: { name: 'Kota Administrasi Jakarta Selatan, Daerah Khusus Ibukota Jakarta, Indonesia', lat: -6.2615, lon: 106.8106 },
    deck: [
      { id: 'd1', label: arabic.deck, icon: 'camera', kind: 'url', value: 'https://contoh.example/' },
      { id: 'd2', label: 'Putar / jeda', icon: 'play', kind: 'keys', value: 'playpause' },
    ],
    calendar: {
      remindMin: 10,
      sources: ['Kantor', 'Keluarga', 'Libur nasional', 'JadwalRapatMingguanTimPengembanganProdukDanDesainAntarmukaPenggunaSertaTinjauanKeamananDanKinerjaAplikasiSeluler', arabic.feed].map((name, i) => ({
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
    i === 38
      ? { role: 'user', content: arabic.chat, at: now - (40 - i) * 60_000 }
      : i % 2 === 0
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

/**
 * Quotes no service gives the preview, merged over the page's own: a twelve-digit index moving by
 * more than a million per cent, which leaves the home card's sparkline no room, and a dollar token
 * worth a fraction of a rupiah.
 */
export function oddQuotes(nowSeconds) {
  const quote = (symbol, name, prevClose, price) => ({
    symbol,
    name,
    price,
    prevClose,
    change: price - prevClose,
    changePct: ((price - prevClose) / prevClose) * 100,
    currency: 'USD',
    spark: Array.from({ length: 28 }, (_, i) => prevClose + ((price - prevClose) * i) / 27),
    ts: nowSeconds,
  });
  return {
    '^GSPC': quote('^GSPC', 'S&P 500', 100_005, 123_456_789_012),
    'SHIB-USD': quote('SHIB-USD', 'Shiba Inu USD', 0.00002291, 0.00002314),
  };
}

/** A playing track from a player with Arabic titles, and synced lyrics with an Arabic, a long and an unbroken line. */
export function oddMedia(nowMs) {
  return {
    media: {
      hasSession: true,
      key: 'odd',
      title: 'أغنية طويلة جدا عن البحر والليل',
      artist: 'فرقة الموسيقى العربية',
      album: '',
      app: 'Player',
      playing: true,
      positionMs: 1_000,
      durationMs: 600_000,
      art: null,
    },
    mediaAt: nowMs,
    lyrics: {
      key: 'odd',
      loading: false,
      plain: null,
      lines: [
        { t: 0, text: 'Di bawah langit yang panjang dan jalan yang tak pernah berakhir kita bernyanyi bersama' },
        { t: 300, text: 'سنغني معا تحت السماء الطويلة حتى يطلع الفجر' },
        { t: 400, text: 'Laaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' },
      ],
    },
  };
}

/** An init script that stores `user` before the page's first script runs (the page reads it at start). */
export function storeUser(user) {
  localStorage.clear();
  localStorage.setItem('nimbara.settings.v1', JSON.stringify(user.settings));
  localStorage.setItem('nimbara.data.v1', JSON.stringify(user.data));
}

// Calendar reader benchmark: a generated 5 MiB feed (about 10,000 events, a
// quarter of them recurring with zones, exclusions and overrides, some series
// years old) expanded over the sync window by our reader and by ical.js, the
// baseline, on the same text in one run. Prints the milliseconds of each, the
// ratio, and whether the two occurrence sets are the same.
//
//   npm run bench:feeds (after the prayer-times one), or node bench/calendar.mjs [--runs N]
import { createServer } from 'vite';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const runsArg = process.argv.indexOf('--runs');
const runs = runsArg > 0 ? Math.max(1, Number(process.argv[runsArg + 1]) || 5) : 5;

// A small deterministic generator (mulberry32), so every run reads the same feed.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const zones = {
  'Europe/Berlin': ['+0100', '+0200', '19700329T020000', '-1SU', 3, '19701025T030000', '-1SU', 10],
  'America/New_York': ['-0500', '-0400', '20070311T020000', '2SU', 3, '20071104T020000', '1SU', 11],
};

function vtimezone(id, [std, dst, dstStart, dstDay, dstMonth, stdStart, stdDay, stdMonth]) {
  return [
    'BEGIN:VTIMEZONE',
    `TZID:${id}`,
    'BEGIN:DAYLIGHT',
    `TZOFFSETFROM:${std}`,
    `TZOFFSETTO:${dst}`,
    `DTSTART:${dstStart}`,
    `RRULE:FREQ=YEARLY;BYMONTH=${dstMonth};BYDAY=${dstDay}`,
    'END:DAYLIGHT',
    'BEGIN:STANDARD',
    `TZOFFSETFROM:${dst}`,
    `TZOFFSETTO:${std}`,
    `DTSTART:${stdStart}`,
    `RRULE:FREQ=YEARLY;BYMONTH=${stdMonth};BYDAY=${stdDay}`,
    'END:STANDARD',
    'END:VTIMEZONE',
  ];
}

function fold(line) {
  const parts = [];
  for (let i = 0; i < line.length; i += 74) parts.push((i ? ' ' : '') + line.slice(i, i + 74));
  return parts.join('\r\n');
}

const pad = (n, w = 2) => String(n).padStart(w, '0');
const words = 'rapat tim proyek review anggaran desain klien jadwal laporan mingguan catatan agenda'.split(' ');

/** The feed text; events sit between 08:00 and 18:00 so no length spans a clock change. */
function generate(targetBytes) {
  const next = random(20251015);
  const pick = (list) => list[Math.floor(next() * list.length)];
  const int = (lo, hi) => lo + Math.floor(next() * (hi - lo + 1));
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Nimbara//Benchmark//EN'];
  for (const [id, rules] of Object.entries(zones)) lines.push(...vtimezone(id, rules));
  let size = lines.join('\r\n').length;
  for (let n = 0; size < targetBytes; n++) {
    const zone = pick(Object.keys(zones));
    const recurring = n % 4 === 0;
    const allDay = !recurring && n % 9 === 1;
    const year = recurring ? pick([2016, 2019, 2022, 2024, 2025, 2025]) : 2025;
    const month = recurring ? int(1, 12) : int(9, 12);
    const day = int(1, 28);
    const hour = int(8, 17);
    const minute = pick([0, 15, 30, 45]);
    const date = `${year}${pad(month)}${pad(day)}`;
    const time = `${pad(hour)}${pad(minute)}00`;
    const uid = `bench-${n}@example.test`;
    const title = `${pick(words)} ${pick(words)} ${n}`;
    const description = Array.from({ length: int(25, 50) }, () => pick(words)).join(' ');
    const block = ['BEGIN:VEVENT', `UID:${uid}`, `DTSTAMP:20250101T000000Z`, `SUMMARY:${title}`];
    if (allDay) {
      block.push(`DTSTART;VALUE=DATE:${date}`, `DTEND;VALUE=DATE:${year}${pad(month)}${pad(day + 1)}`);
    } else {
      block.push(`DTSTART;TZID=${zone}:${date}T${time}`, `DURATION:PT${pick([30, 45, 60, 90])}M`);
    }
    block.push(fold(`DESCRIPTION:${description}\\nhttps://meet.google.com/abc-${pad(n % 1000, 4)}-xyz`));
    if (recurring) {
      // Old series are weekly or monthly, so none reaches the reader's candidate cap.
      const freq = year < 2024 ? pick(['WEEKLY', 'MONTHLY']) : pick(['DAILY', 'WEEKLY', 'WEEKLY', 'MONTHLY']);
      const rule = [`FREQ=${freq}`];
      if (freq === 'WEEKLY') rule.push(`BYDAY=${pick(['MO', 'TU,TH', 'MO,WE,FR', 'WE'])}`);
      if (freq === 'MONTHLY') rule.push(pick(['BYMONTHDAY=15', 'BYDAY=-1FR', `BYMONTHDAY=${day}`]));
      const counted = next() < 0.3;
      if (counted) rule.push(`COUNT=${int(20, 400)}`);
      block.push(`RRULE:${rule.join(';')}`);
      // Endless daily series of this year get an exclusion and a moved instance inside the window.
      const moved = [];
      if (freq === 'DAILY' && !counted && year === 2025 && month <= 10) {
        const d = int(16, 29);
        block.push(`EXDATE;TZID=${zone}:202510${pad(d)}T${time}`);
        moved.push(`202510${pad(d + 1)}`);
      }
      block.push('END:VEVENT');
      for (const on of moved) {
        block.push('BEGIN:VEVENT', `UID:${uid}`, 'DTSTAMP:20250101T000000Z', `SUMMARY:${title} (moved)`);
        block.push(`RECURRENCE-ID;TZID=${zone}:${on}T${time}`, `DTSTART;TZID=${zone}:${on}T${pad(hour + 1)}${pad(minute)}00`);
        block.push('DURATION:PT30M', 'END:VEVENT');
      }
    } else {
      block.push('END:VEVENT');
    }
    lines.push(...block);
    size += block.join('\r\n').length + 2;
  }
  lines.push('END:VCALENDAR');
  return lines.join('\r\n') + '\r\n';
}

const server = await createServer({
  root,
  configFile: false,
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false },
  appType: 'custom',
});
try {
  const { parseICal } = await server.ssrLoadModule('/ui/calendar/ical.ts');
  const { referenceInstances } = await server.ssrLoadModule('/ui/calendar/reference.ts');

  const text = generate(5 * 1024 * 1024);
  const events = (text.match(/^BEGIN:VEVENT/gm) ?? []).length;
  const T = Date.UTC(2025, 9, 15);
  const from = T - 86_400_000;
  const to = T + 75 * 86_400_000;

  const time = (fn) => {
    const times = [];
    let result;
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      result = fn();
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return { ms: times[Math.floor(times.length / 2)], result };
  };
  const ours = time(() => parseICal(text, from, to));
  const reference = time(() => referenceInstances(text, from, to));

  const key = (uid, s, e, allDay) => `${uid} ${s} ${e} ${allDay}`;
  const mine = new Set(ours.result.map((o) => key(o.id.slice(0, o.id.lastIndexOf('@')), o.start, o.end, o.allDay)));
  const theirs = new Set(reference.result.map((i) => key(i.uid, i.start, i.end, i.allDay)));
  const onlyOurs = [...mine].filter((k) => !theirs.has(k));
  const onlyTheirs = [...theirs].filter((k) => !mine.has(k));

  const mib = (text.length / 1024 / 1024).toFixed(2);
  console.log(`feed: ${mib} MiB, ${events} VEVENT blocks; window ${new Date(from).toISOString()} .. ${new Date(to).toISOString()}`);
  console.log(`median of ${runs} runs (TZ=${Intl.DateTimeFormat().resolvedOptions().timeZone})`);
  console.log(`  parseICal     ${ours.ms.toFixed(1).padStart(9)} ms   ${mine.size} occurrences`);
  console.log(`  ical.js       ${reference.ms.toFixed(1).padStart(9)} ms   ${theirs.size} occurrences   (baseline)`);
  console.log(`  ratio         ${(reference.ms / ours.ms).toFixed(2)}× faster (goal: at least 2×)`);
  console.log(`  sets          ${onlyOurs.length === 0 && onlyTheirs.length === 0 ? 'identical' : `differ: ${onlyOurs.length} only ours, ${onlyTheirs.length} only ical.js`}`);
  for (const k of [...onlyOurs.slice(0, 5).map((k) => `ours   ${k}`), ...onlyTheirs.slice(0, 5).map((k) => `ical.js ${k}`)]) console.log(`    ${k}`);
} finally {
  await server.close();
}

// Calendar reader benchmark: a generated 5 MiB feed (about 10,000 events, a
// quarter of them recurring with zones, exclusions and overrides, some series
// begun as long ago as 2006) expanded over the sync window by our reader and by
// ical.js, the baseline, on the same text in one run. Prints the milliseconds of
// each, the ratio, and whether the two occurrence sets are the same; then the
// time to the page's answer (the earliest 5,000 occurrences) for that feed. The
// same for a 5 MiB feed of the rules holiday and work calendars write (BYDAY
// ordinals in months and years, BYSETPOS, RDATE beside the rule); then the
// page's answer for a feed of 25,000 endless daily series, which would
// otherwise expand to almost two million occurrences; and the page's answer for
// a 5 MiB feed of series that cost much and give nothing (counted rules that
// never occur, walked from 1900 and from the year 1000), ending in one plain
// weekly series, which the feed's work bound must still read whole. Last, beside
// the old build (the reader before every value of a BY list was paid for and
// counted monthly rules skipped ahead, taken from git): feeds of long and
// repeated BY lists, and of 10,000 counted monthly series (ical.js, which walks
// each from its start, takes minutes on the latter).
//
//   npm run bench:feeds (after the prayer-times one), or node bench/calendar.mjs [--runs N]
import { createServer } from 'vite';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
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

/** Random draws from one seed: a number in [0, 1), an entry of a list, an integer in [lo, hi]. */
function draws(seed) {
  const next = random(seed);
  return { next, pick: (list) => list[Math.floor(next() * list.length)], int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)) };
}

/** A feed's opening lines with the zones its events use. */
function feedHead(name) {
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', `PRODID:-//Nimbara//${name}//EN`];
  for (const [id, rules] of Object.entries(zones)) lines.push(...vtimezone(id, rules));
  return lines;
}

/** The feed text; events sit between 08:00 and 18:00 so no length spans a clock change. */
function generate(targetBytes) {
  const { next, pick, int } = draws(20251015);
  const lines = feedHead('Benchmark');
  let size = lines.join('\r\n').length;
  for (let n = 0; size < targetBytes; n++) {
    const zone = pick(Object.keys(zones));
    const recurring = n % 4 === 0;
    const allDay = !recurring && n % 9 === 1;
    // A few series run daily or every weekday since 2006 or 2010; ical.js walks each from its start.
    const ancient = recurring && n % 400 === 0;
    const year = ancient ? pick([2006, 2010]) : recurring ? pick([2016, 2019, 2022, 2024, 2025, 2025]) : 2025;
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
      let freq = pick(['DAILY', 'WEEKLY', 'WEEKLY', 'MONTHLY']);
      if (ancient) freq = pick(['DAILY', 'WEEKLY']);
      else if (year < 2024) freq = pick(['WEEKLY', 'MONTHLY']);
      const rule = [`FREQ=${freq}`];
      if (freq === 'WEEKLY') rule.push(`BYDAY=${ancient ? 'MO,TU,WE,TH,FR' : pick(['MO', 'TU,TH', 'MO,WE,FR', 'WE'])}`);
      if (freq === 'MONTHLY') rule.push(pick(['BYMONTHDAY=15', 'BYDAY=-1FR', `BYMONTHDAY=${day}`]));
      // Only young series are counted: COUNT is walked from the start, so an old one would end long ago.
      const counted = year >= 2024 && next() < 0.3;
      if (counted) rule.push(`COUNT=${int(20, 400)}`);
      block.push(`RRULE:${rule.join(';')}`);
      // Endless daily series begun before October of this year get an exclusion and a moved instance inside the window.
      const moved = [];
      if (freq === 'DAILY' && !counted && year === 2025 && month <= 9) {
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

const weekdayCodes = ['SU', 'MO', 'TU', 'WE', 'TH', 'FR', 'SA'];
const dayMs = 86_400_000;
const weekdayOf = (y, m, d) => new Date(Date.UTC(y, m - 1, d)).getUTCDay();
const monthLength = (y, m) => new Date(Date.UTC(y, m, 0)).getUTCDate();
/** The n-th (negative: from the end) weekday wd of a month, as a day of the month. */
function nthWeekday(y, m, wd, n) {
  if (n > 0) return 1 + ((wd - weekdayOf(y, m, 1) + 7) % 7) + (n - 1) * 7;
  const last = monthLength(y, m);
  return last - ((weekdayOf(y, m, last) - wd + 7) % 7) + (n + 1) * 7;
}
/** The days of a month on the given weekdays, ascending. */
const daysOn = (y, m, wds) => Array.from({ length: monthLength(y, m) }, (_, i) => i + 1).filter((d) => wds.includes(weekdayOf(y, m, d)));
const weekdays = [1, 2, 3, 4, 5];

/**
 * Each kind of rule with the first date of a month it produces, so every DTSTART
 * is one of its rule's own dates (RFC 5545 leaves any other start undefined).
 */
const ruleKinds = [
  { rule: (wd, n) => `FREQ=MONTHLY;BYDAY=${n}${weekdayCodes[wd]}`, day: (y, m, wd, n) => nthWeekday(y, m, wd, n) },
  { rule: (wd) => `FREQ=MONTHLY;BYDAY=-1${weekdayCodes[wd]}`, day: (y, m, wd) => nthWeekday(y, m, wd, -1) },
  { rule: () => 'FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1', day: (y, m) => daysOn(y, m, weekdays).at(-1) },
  { rule: () => 'FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1', day: (y, m) => daysOn(y, m, weekdays)[0] },
  { rule: () => 'FREQ=MONTHLY;BYDAY=TU,WE,TH;BYSETPOS=3', day: (y, m) => daysOn(y, m, [2, 3, 4])[2] },
  { rule: (wd, n, m) => `FREQ=YEARLY;BYMONTH=${m};BYDAY=-1${weekdayCodes[wd]}`, day: (y, m, wd) => nthWeekday(y, m, wd, -1) },
  { rule: (wd, n, m) => `FREQ=YEARLY;BYMONTH=${m};BYDAY=${n}${weekdayCodes[wd]}`, day: (y, m, wd, n) => nthWeekday(y, m, wd, n) },
  { rule: (wd, n) => `FREQ=MONTHLY;INTERVAL=3;BYDAY=${n}${weekdayCodes[wd]}`, day: (y, m, wd, n) => nthWeekday(y, m, wd, n) },
  { rule: () => 'FREQ=WEEKLY;BYDAY=MO,WE,FR', day: (y, m) => daysOn(y, m, [1])[0] },
];

/** The feed text of rules with BYDAY ordinals, BYSETPOS and RDATE; events sit between 08:00 and 18:00. */
function generateRules(targetBytes) {
  const { next, pick, int } = draws(20251213);
  const lines = feedHead('Benchmark rules');
  let size = lines.join('\r\n').length;
  for (let n = 0; size < targetBytes; n++) {
    const zone = pick(Object.keys(zones));
    const kind = pick(ruleKinds);
    const year = pick([2023, 2024, 2025, 2025]);
    const month = int(1, 12);
    const wd = int(1, 5);
    const nth = int(1, 4);
    const day = kind.day(year, month, wd, nth);
    const time = `${pad(int(8, 16))}${pick(['00', '30'])}00`;
    const uid = `rules-${n}@example.test`;
    const block = ['BEGIN:VEVENT', `UID:${uid}`, 'DTSTAMP:20250101T000000Z', `SUMMARY:${pick(words)} ${pick(words)} ${n}`];
    block.push(`DTSTART;TZID=${zone}:${year}${pad(month)}${pad(day)}T${time}`, `DURATION:PT${pick([30, 45, 60, 90])}M`);
    block.push(fold(`DESCRIPTION:${Array.from({ length: int(20, 40) }, () => pick(words)).join(' ')}`));
    const rule = [kind.rule(wd, nth, month)];
    if (year >= 2024 && next() < 0.3) rule.push(`COUNT=${int(10, 60)}`);
    block.push(`RRULE:${rule.join(';')}`);
    // Extra dates inside the window, in the series' zone and in UTC.
    if (n % 2 === 0) {
      const extra = Array.from({ length: int(1, 4) }, () => {
        const d = new Date(Date.UTC(2025, 9, 10) + int(0, 80) * dayMs);
        return `${d.getUTCFullYear()}${pad(d.getUTCMonth() + 1)}${pad(d.getUTCDate())}T${pad(int(8, 16))}1500`;
      });
      block.push(`RDATE;TZID=${zone}:${extra.join(',')}`);
      if (n % 6 === 0) block.push(`RDATE:${extra[0].slice(0, 8)}T120000Z`);
    }
    block.push('END:VEVENT');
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
/** A feed of `n` endless daily series at 09:00 in Berlin, begun this year. */
function dailySeries(n) {
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Nimbara//Benchmark//EN', ...vtimezone('Europe/Berlin', zones['Europe/Berlin'])];
  for (let i = 0; i < n; i++) {
    lines.push('BEGIN:VEVENT', `UID:daily-${i}@example.test`, 'DTSTAMP:20250101T000000Z', `SUMMARY:Daily ${i}`);
    lines.push('DTSTART;TZID=Europe/Berlin:20250106T090000', 'DURATION:PT15M', 'RRULE:FREQ=DAILY', 'END:VEVENT');
  }
  lines.push('END:VCALENDAR');
  return lines.join('\r\n') + '\r\n';
}

/** A feed of costly series that never occur up to `targetBytes`, then one plain weekly series from 6 October 2025. */
function costlySeries(targetBytes) {
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Nimbara//Benchmark costly//EN'];
  const rules = [
    ['DTSTART:19000101T090000Z', 'RRULE:FREQ=DAILY;COUNT=100000;BYMONTH=2;BYMONTHDAY=30'],
    ['DTSTART:10000101T090000Z', 'RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT=5'],
  ];
  let size = 0;
  for (let i = 0; size < targetBytes - 200; i++) {
    const block = ['BEGIN:VEVENT', `UID:costly-${i}@example.test`, ...rules[i % 2], 'END:VEVENT'];
    lines.push(...block);
    size += block.join('\r\n').length + 2;
  }
  lines.push('BEGIN:VEVENT', 'UID:weekly@example.test', 'DTSTART:20251006T090000Z', 'RRULE:FREQ=WEEKLY', 'END:VEVENT', 'END:VCALENDAR');
  return lines.join('\r\n') + '\r\n';
}

/** A feed of the given blocks, each a list of lines. */
function feedOf(blocks) {
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Nimbara//Benchmark lists//EN'];
  for (const block of blocks) lines.push('BEGIN:VEVENT', ...block, 'END:VEVENT');
  lines.push('END:VCALENDAR');
  return lines.join('\r\n') + '\r\n';
}

/** One daily series with a BYMONTHDAY of 10,000 repeats, and 40 with BYSETPOS of all 732 positions, then one weekly series. */
function longLists() {
  const positions = Array.from({ length: 366 }, (_, i) => `${i + 1},-${i + 1}`).join(',');
  return feedOf([
    ['UID:repeats@example.test', 'DTSTART:20000103T090000Z', `RRULE:FREQ=DAILY;COUNT=1000000;BYDAY=MO;BYMONTHDAY=${Array(10_000).fill(31).join(',')}`],
    ...Array.from({ length: 40 }, (_, i) => [`UID:positions-${i}@example.test`, 'DTSTART:19000101T090000Z', `RRULE:FREQ=DAILY;COUNT=1000000;BYMONTH=2;BYSETPOS=${positions}`]),
    ['UID:weekly@example.test', 'DTSTART:20251006T090000Z', 'RRULE:FREQ=WEEKLY'],
  ]);
}

/** 10,000 series on the last Friday of the month, 400 times each, begun from 2000 to 2019 in Berlin. */
function countedMonthly() {
  const lastFriday = (y, m) => `${y}${pad(m)}${pad(nthWeekday(y, m, 5, -1))}`;
  const blocks = Array.from({ length: 10_000 }, (_, i) => [
    `UID:monthly-${i}@example.test`,
    `DTSTART;TZID=Europe/Berlin:${lastFriday(2000 + (i % 20), 1 + (i % 12))}T100000`,
    'DURATION:PT1H',
    'RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=400',
  ]);
  return feedOf(blocks);
}

/** The reader of the old build, from git, or null where there is no history to take it from. */
async function oldReader() {
  const commit = '7fd03150c7fdc392f153dffe132e91eb149c61b8';
  try {
    const dir = mkdtempSync(`${tmpdir()}/nimbara-old-reader-`);
    const tar = execFileSync('git', ['-C', root, 'archive', commit, 'ui/calendar'], { maxBuffer: 1 << 28 });
    execFileSync('tar', ['-x', '-C', dir], { input: tar });
    const module = await server.ssrLoadModule(`/@fs${dir}/ui/calendar/ical.ts`);
    return { readFeed: module.readFeed, commit: commit.slice(0, 7), remove: () => rmSync(dir, { recursive: true, force: true }) };
  } catch (err) {
    console.log(`old build not read (${err instanceof Error ? err.message.split('\n')[0] : err}): its rows are left out`);
    return null;
  }
}

try {
  const { readFeed, occurrenceCap } = await server.ssrLoadModule('/ui/calendar/ical.ts');
  const { referenceInstances } = await server.ssrLoadModule('/ui/calendar/reference.ts');

  const T = Date.UTC(2025, 9, 15);
  const from = T - 86_400_000;
  const to = T + 75 * 86_400_000;

  const time = (fn, n = runs) => {
    const times = [];
    let result;
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      result = fn();
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return { ms: times[Math.floor(times.length / 2)], result };
  };

  /** Our reader beside ical.js on one feed: times, ratio, and whether the sets and the page's answer agree. */
  const compare = (label, text, baselineRuns = Math.min(runs, 3)) => {
    const events = (text.match(/^BEGIN:VEVENT/gm) ?? []).length;
    const whole = time(() => readFeed(text, from, to, Infinity));
    const capped = time(() => readFeed(text, from, to));
    const reference = time(() => referenceInstances(text, from, to), baselineRuns);

    const key = (uid, s, e, allDay) => `${uid} ${s} ${e} ${allDay}`;
    const ourKey = (o) => key(o.id.slice(0, o.id.lastIndexOf('@')), o.start, o.end, o.allDay);
    const mine = new Set(whole.result.occurrences.map(ourKey));
    const theirs = new Set(reference.result.map((i) => key(i.uid, i.start, i.end, i.allDay)));
    const onlyOurs = [...mine].filter((k) => !theirs.has(k));
    const onlyTheirs = [...theirs].filter((k) => !mine.has(k));
    // The page's answer: ical.js's earliest starts, as many as are kept (ties at the last start may differ in order).
    const kept = capped.result.occurrences;
    const lastKept = kept.at(-1)?.start ?? -Infinity;
    // ical.js can hand out one occurrence twice (an RDATE that is also a rule date): each counts once.
    const earliestTheirs = new Set(reference.result.filter((i) => i.start < lastKept).map((i) => key(i.uid, i.start, i.end, i.allDay))).size;
    const keptBefore = kept.filter((o) => o.start < lastKept && theirs.has(ourKey(o))).length;
    const cappedRight = kept.length === Math.min(occurrenceCap, theirs.size) && keptBefore === earliestTheirs && capped.result.omitted === theirs.size - kept.length;

    const mib = (text.length / 1024 / 1024).toFixed(2);
    console.log(`${label}: ${mib} MiB, ${events} VEVENT blocks; window ${new Date(from).toISOString()} .. ${new Date(to).toISOString()}`);
    console.log(`median of ${runs} runs, ical.js of ${baselineRuns} (TZ=${Intl.DateTimeFormat().resolvedOptions().timeZone})`);
    console.log(`  readFeed, all     ${whole.ms.toFixed(1).padStart(9)} ms   ${mine.size} occurrences`);
    console.log(`  ical.js           ${reference.ms.toFixed(1).padStart(9)} ms   ${theirs.size} occurrences   (baseline)`);
    console.log(`  ratio             ${(reference.ms / whole.ms).toFixed(2)}× faster (goal: at least 20×)`);
    console.log(`  sets              ${onlyOurs.length === 0 && onlyTheirs.length === 0 ? 'identical' : `differ: ${onlyOurs.length} only ours, ${onlyTheirs.length} only ical.js`}`);
    for (const k of [...onlyOurs.slice(0, 5).map((k) => `ours   ${k}`), ...onlyTheirs.slice(0, 5).map((k) => `ical.js ${k}`)]) console.log(`    ${k}`);
    console.log(`  parseICal, capped ${capped.ms.toFixed(1).padStart(9)} ms   ${kept.length} kept, ${capped.result.omitted} left out   (${cappedRight ? "ical.js's earliest" : 'NOT the earliest of ical.js'})`);
  };

  // The baseline takes half a minute a run on the first feed, where three runs give a fair median,
  // and a minute on the second, where ours is so far ahead that one run settles the ratio.
  compare('feed', generate(5 * 1024 * 1024));
  compare('feed of rules with BYDAY ordinals, BYSETPOS and RDATE', generateRules(5 * 1024 * 1024), 1);

  const crowd = dailySeries(25_000);
  const big = time(() => readFeed(crowd, from, to));
  const bigMib = (crowd.length / 1024 / 1024).toFixed(2);
  console.log(`feed of 25,000 daily series (${bigMib} MiB):`);
  console.log(`  parseICal, capped ${big.ms.toFixed(1).padStart(9)} ms   ${big.result.occurrences.length} kept, ${big.result.omitted} left out   (goal: under 1,000 ms)`);

  const costly = costlySeries(5 * 1024 * 1024);
  let weeks = 0;
  for (let t = Date.UTC(2025, 9, 6, 9); t <= to; t += 7 * 86_400_000) if (t >= from) weeks++;
  const hostile = time(() => readFeed(costly, from, to), Math.min(runs, 3));
  const weekly = hostile.result.occurrences.filter((o) => o.id.startsWith('weekly@')).length;
  const costlyMib = (costly.length / 1024 / 1024).toFixed(2);
  console.log(`feed of ${(costly.match(/^BEGIN:VEVENT/gm) ?? []).length} costly series that never occur, then one weekly series (${costlyMib} MiB):`);
  console.log(`  parseICal, capped ${hostile.ms.toFixed(1).padStart(9)} ms   weekly series ${weekly} of ${weeks} kept, ${hostile.result.cut?.length ?? 'no count of'} series cut   (goal: under 1,000 ms, weekly whole)`);

  const old = await oldReader();
  /** The page's answer for one feed by this reader and by the old build, with what each kept and cut. */
  const besideOld = (label, text, goal) => {
    const mib = (text.length / 1024 / 1024).toFixed(2);
    console.log(`${label} (${mib} MiB), the page's answer:`);
    const row = (name, read, n) => {
      const { ms, result } = time(() => read(text, from, to), n);
      console.log(`  ${name} ${ms.toFixed(1).padStart(9)} ms   ${result.occurrences.length} kept, ${result.omitted} left out, ${result.cut.length} series cut`);
      return result;
    };
    const ours = row('readFeed         ', readFeed, Math.min(runs, 3));
    if (old) row(`old build ${old.commit}`, old.readFeed, 1);
    console.log(`  (goal: ${goal})`);
    return ours;
  };
  const lists = besideOld('feed of long and repeated BY lists (10,000 repeats of BYMONTHDAY; 40 × BYSETPOS of 732 positions), then one weekly series', longLists(), 'under 1,000 ms, weekly whole');
  console.log(`  weekly series ${lists.occurrences.filter((o) => o.id.startsWith('weekly@')).length} of ${weeks} kept`);
  const monthly = countedMonthly();
  const kept = besideOld('feed of 10,000 counted monthly series begun from 2000 to 2019', monthly, 'under 1,000 ms, no series cut');
  console.log(`  ${kept.occurrences.length + kept.omitted} occurrences in the window over all series`);
  old?.remove();
} finally {
  await server.close();
}

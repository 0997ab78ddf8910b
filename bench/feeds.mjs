// Prayer times: a year of days, four methods, both schools, three cities,
// computed by ours and by the adhan library on the same input in one run.
// Prints the milliseconds of each, their ratio and every answer outside the
// differential test's tolerance.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const root = fileURLToPath(new URL('..', import.meta.url));
const reference = JSON.parse(readFileSync(`${root}ui/prayer/fixtures/adhan-reference.json`, 'utf8'));
const adhanVersion = JSON.parse(readFileSync(`${root}node_modules/adhan/package.json`, 'utf8')).version;

const server = await createServer({ root: `${root}ui`, configFile: false, logLevel: 'error', server: { middlewareMode: true } });
const { prayerMethods, prayerTimes, prayerKeys } = await server.ssrLoadModule('/prayer/prayerTimes.ts');
const { referenceParameters, referenceTimes, withoutPrecaution } = await server.ssrLoadModule('/prayer/reference.ts');
await server.close();

const cities = reference.cities.filter((c) => Math.abs(c.lat) < 45).slice(0, 3);
const days = Array.from({ length: 365 }, (_, i) => new Date(reference.year, 0, 1 + i, 12));
const cases = [];
for (const city of cities) {
  for (const method of prayerMethods) {
    for (const hanafi of [false, true]) {
      const params = referenceParameters(method, hanafi);
      cases.push({ city, method, hanafi, params });
    }
  }
}

function runOurs() {
  const out = [];
  for (const c of cases) for (const d of days) out.push(prayerTimes(d, c.city.lat, c.city.lon, c.method.id, c.hanafi));
  return out;
}

function runReference() {
  const out = [];
  for (const c of cases) for (const d of days) out.push(referenceTimes(c.city.lat, c.city.lon, d, c.params));
  return out;
}

/** The fastest of several rounds, after one warm-up. */
function time(fn, rounds = 7) {
  let result = fn();
  let best = Infinity;
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    result = fn();
    best = Math.min(best, performance.now() - start);
  }
  return { best, result };
}

const ours = time(runOurs);
const theirs = time(runReference);

let outside = 0;
const worst = {};
let i = 0;
for (const c of cases) {
  for (const d of days) {
    const a = ours.result[i];
    const b = theirs.result[i];
    i += 1;
    for (const key of prayerKeys) {
      const off = Math.abs(withoutPrecaution(a[key], key, c.method) - b[key].getTime()) / 1000;
      worst[key] = Math.max(worst[key] ?? 0, off);
      if (off > reference.toleranceSeconds[key]) {
        outside += 1;
        console.log(`outside: ${c.city.name} ${c.method.id} hanafi=${c.hanafi} ${d.toDateString()} ${key} ${off.toFixed(1)} s`);
      }
    }
  }
}

const n = cases.length * days.length;
console.log(`prayer days: ${n} (${days.length} days × ${prayerMethods.length} methods × 2 schools × ${cities.length} cities)`);
console.log(`ours:           ${ours.best.toFixed(1)} ms`);
console.log(`adhan ${adhanVersion}:   ${theirs.best.toFixed(1)} ms`);
console.log(`ratio:          ${(theirs.best / ours.best).toFixed(2)}× (goal: at least 2×)`);
console.log(`largest gap s:  ${Object.entries(worst).map(([k, v]) => `${k} ${v.toFixed(1)}`).join(', ')}`);
console.log(`outside the tolerance: ${outside} (goal: 0)`);

// Prints the plain and Brotli-compressed (quality 11) size of every built file,
// grouped into script, style sheet, fonts and the rest, with totals, and what
// the closed island loads (index.html, its scripts and style sheets and their
// static imports) beside the whole page. Views fetched on first use and fonts
// (fetched as the shown text needs them) are left out of the first figure.
//   node scripts/brotli-sizes.mjs [dir]      (default dist/ui)
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, extname, join, relative } from 'node:path';
import { constants, brotliCompressSync } from 'node:zlib';

const dir = process.argv[2] ?? 'dist/ui';
const groups = { js: 'script', css: 'style sheet', woff2: 'fonts', woff: 'fonts' };

function files(d) {
  return readdirSync(d).flatMap((name) => {
    const p = join(d, name);
    return statSync(p).isDirectory() ? files(p) : [p];
  });
}

const brotli = (buf) =>
  brotliCompressSync(buf, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: buf.length },
  }).length;

const rows = files(dir).map((path) => {
  const buf = readFileSync(path);
  return { path: relative(dir, path), group: groups[extname(path).slice(1)] ?? 'other', plain: buf.length, br: brotli(buf) };
});

const kb = (n) => `${(n / 1024).toFixed(1)} KiB`.padStart(10);
const order = ['script', 'style sheet', 'fonts', 'other'];
console.log(`\nBrotli sizes of ${dir} (quality 11):`);
for (const group of order) {
  const inGroup = rows.filter((r) => r.group === group).sort((a, b) => b.br - a.br);
  if (inGroup.length === 0) continue;
  const plain = inGroup.reduce((s, r) => s + r.plain, 0);
  const br = inGroup.reduce((s, r) => s + r.br, 0);
  console.log(`  ${group.padEnd(12)} ${String(inGroup.length).padStart(3)} files ${kb(plain)} plain ${kb(br)} brotli`);
  if (group !== 'fonts') for (const r of inGroup) console.log(`      ${r.path.padEnd(48)} ${kb(r.plain)} ${kb(r.br)}`);
}
const total = rows.reduce((s, r) => s + r.br, 0);
console.log(`  ${'all'.padEnd(12)} ${String(rows.length).padStart(3)} files ${kb(rows.reduce((s, r) => s + r.plain, 0))} plain ${kb(total)} brotli\n`);

// What the page's first load fetches: index.html's scripts, preloads and style
// sheets, then every static import of those scripts. Dynamic imports are the
// views, cards and tabs that arrive on first use.
function firstLoad() {
  const html = readFileSync(join(dir, 'index.html'), 'utf8');
  const wanted = new Set(['index.html']);
  const queue = [];
  for (const m of html.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="\/?([^"]+)"[^>]*>/g)) queue.push(m[1]);
  while (queue.length > 0) {
    const path = queue.shift();
    if (wanted.has(path)) continue;
    wanted.add(path);
    if (!path.endsWith('.js')) continue;
    const code = readFileSync(join(dir, path), 'utf8');
    const statics = /(?:^|[;}\s])import\s*(?:[\w$*{}\s,]+from\s*)?["'`](\.\/[^"'`]+)["'`]/g;
    for (const m of code.matchAll(statics)) queue.push(join(dirname(path), m[1]));
  }
  return rows.filter((r) => wanted.has(r.path));
}

const first = firstLoad();
const sum = (list, key) => list.reduce((s, r) => s + r[key], 0);
const codeRows = rows.filter((r) => r.group !== 'fonts');
console.log('First load against the whole page, fonts apart:');
console.log(`  ${'closed island'.padEnd(14)} ${String(first.length).padStart(3)} files ${kb(sum(first, 'plain'))} plain ${kb(sum(first, 'br'))} brotli`);
console.log(`  ${'whole page'.padEnd(14)} ${String(codeRows.length).padStart(3)} files ${kb(sum(codeRows, 'plain'))} plain ${kb(sum(codeRows, 'br'))} brotli\n`);


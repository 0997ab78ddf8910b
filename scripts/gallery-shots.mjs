// Screenshots of the look gallery, one per theme, in Debian's Chromium and in
// WebKitGTK (the program's web view). Needs `npm run build` first.
//   node scripts/gallery-shots.mjs [out-dir]      (default dist/shots)
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from '../tests/browser/chromium.mjs';
import { serveDir } from '../tests/browser/server.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const gallery = join(root, 'dist/gallery');
const out = resolve(process.argv[2] ?? join(root, 'dist/shots'));
const themes = ['parang', 'kawung', 'megamendung', 'signal', 'obsidian', 'glass', 'terminal', 'paper', 'aurora'];
const width = 860;
const height = 900;

if (!existsSync(join(gallery, 'index.html'))) {
  console.error('dist/gallery is missing: run `npm run build` first');
  process.exit(1);
}
await mkdir(out, { recursive: true });
const server = await serveDir(gallery);
// Motion off keeps the decorations still, so both engines show the same moment.
const pageUrl = (theme, extra = '') => `${server.url}?theme=${theme}&motion=off${extra}`;
const shots = [];

try {
  const browser = await launchChromium({ viewport: { width, height } });
  const page = await browser.context.newPage();
  for (const theme of themes) {
    await page.goto(pageUrl(theme), { waitUntil: 'load' });
    await page.evaluate(() => document.fonts.ready);
    const file = join(out, `chromium-${theme}.png`);
    await page.screenshot({ path: file, fullPage: true });
    shots.push(file);
  }
  await page.goto(pageUrl('kawung', '&accent=%23ff6b9d'), { waitUntil: 'load' });
  await page.evaluate(() => document.fonts.ready);
  const accentShot = join(out, 'chromium-kawung-accent.png');
  await page.screenshot({ path: accentShot, fullPage: true });
  shots.push(accentShot);
  await browser.close();

  const args = [join(root, 'scripts/webkit_shot.py')];
  for (const [i, theme] of themes.entries()) {
    const file = join(out, `webkit-${theme}.png`);
    if (i === 0) args.push(file, String(width), String(height), pageUrl(theme));
    else args.push(file, pageUrl(theme));
  }
  args.push(join(out, 'webkit-kawung-accent.png'), pageUrl('kawung', '&accent=%23ff6b9d'));
  // Asynchronous, so this process keeps serving the pages the web view asks for.
  const code = await new Promise((done) => {
    const child = spawn('xvfb-run', ['-a', '/usr/bin/python3', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
    child.stdout.on('data', (d) => shots.push(...String(d).trim().split('\n')));
    child.on('close', done);
  });
  if (code !== 0) throw new Error(`WebKitGTK snapshots failed (exit ${code})`);
} finally {
  await server.close();
}
console.log(shots.join('\n'));

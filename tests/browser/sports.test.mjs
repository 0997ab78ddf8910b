// The sports view in Debian's Chromium as a plain browser shows it: the page's
// own fetch reaches the services (intercepted here, answered from the shared
// fixtures); a service that does not allow the page's origin shows the error block.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serveDir } from './server.mjs';

const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));
const fixtures = fileURLToPath(new URL('../fakes/fixtures/', import.meta.url));
const shots = process.env.NIMBARA_SHOTS || mkdtempSync(join(tmpdir(), 'nimbara-sports-'));

describe('sports view in Chromium', () => {
  let server;
  let browser;
  let context;
  let bare;
  const asked = [];

  before(async () => {
    assert.ok(existsSync(join(dist, 'index.html')), 'dist/ui/index.html is missing: run `npm run build` first');
    server = await serveDir(dist);
    browser = await launchChromium({ viewport: { width: 1000, height: 640 } });
    ({ context } = browser);
    const answer = (file) => (route) => {
      asked.push(route.request().url());
      return route.fulfill({
        status: 200,
        contentType: 'application/json',
        headers: { 'Access-Control-Allow-Origin': '*' },
        body: readFileSync(join(fixtures, file), 'utf8'),
      });
    };
    await context.route('https://site.api.espn.com/apis/site/**', answer('espn/scoreboard-month.json'));
    await context.route('https://site.api.espn.com/apis/v2/**', answer('espn/standings.json'));
    // The results service answers from a server of its own that does not allow the page's origin
    // (an intercepted answer would skip that check).
    bare = createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json' }).end(readFileSync(join(fixtures, 'motogp/seasons.json')));
    });
    await new Promise((r) => bare.listen(0, '127.0.0.1', r));
    await context.route('https://api.motogp.pulselive.com/**', (route) => {
      asked.push(route.request().url());
      const { pathname, search } = new URL(route.request().url());
      return route.fulfill({ status: 302, headers: { Location: `http://127.0.0.1:${bare.address().port}${pathname}${search}` } });
    });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    await new Promise((r) => (bare ? bare.close(r) : r()));
  });

  async function open() {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    await page.goto(server.url);
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en' }));
    });
    await page.reload();
    await page.waitForSelector('.stage .pill');
    await page.evaluate(() => window.__nimbaraTest.uiStore.set({ mode: 'open', pinned: true, view: 'sports' }));
    await page.waitForSelector('.sports');
    page.problems = problems;
    return page;
  }

  it('shows the MotoGP error block with "Try again", then a football league with its table', async () => {
    const page = await open();
    await page.waitForSelector('.sp-error', { timeout: 15_000 });
    assert.match(await page.textContent('.sp-error'), /Couldn't load sports data\. Check your internet connection\./);
    assert.equal((await page.textContent('.sp-retry')).trim(), 'Try again');
    await page.screenshot({ path: join(shots, 'sports-error.png') });

    await page.click('.sp-tab >> text=Premier League');
    await page.waitForSelector('.sp-match');
    assert.ok((await page.textContent('.sp-line')).startsWith('Source: ESPN'));
    assert.ok(await page.$('.sp-match.live .dot'));
    await page.screenshot({ path: join(shots, 'sports-matches.png') });
    await page.click('.sp-sub .seg button >> text=Standings');
    await page.waitForSelector('.sp-table .sp-row');
    const bar = await page.$eval('.sp-row .rank.zoned', (el) => getComputedStyle(el, '::before').backgroundColor);
    assert.equal(bar, 'rgb(129, 214, 172)');
    await page.screenshot({ path: join(shots, 'sports-table.png') });
    assert.ok(asked.some((u) => u.includes('/standings')));
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('disables the arrows at the ends of the tab row and centres the chosen chip', async () => {
    const page = await open();
    const arrows = async () => page.$$eval('.sp-arrow', (bs) => bs.map((b) => b.disabled));
    // Judged as soon as the tab row appears, and again once the chosen chip has been centred.
    assert.deepEqual(await arrows(), [true, false]);
    await page.waitForTimeout(800);
    assert.deepEqual(await arrows(), [true, false]);
    await page.click('.sp-tab >> text=Bundesliga');
    await page.waitForTimeout(1200);
    const offset = await page.$eval('.sp-tab-row', (row) => {
      const chip = row.querySelector('.sp-tab.on').getBoundingClientRect();
      const box = row.getBoundingClientRect();
      return chip.left + chip.width / 2 - (box.left + box.width / 2);
    });
    assert.ok(Math.abs(offset) <= 2, `chosen chip ${offset} px off centre`);
    await page.click('.sp-tab >> text=Indonesian Liga 1');
    await page.waitForTimeout(1200);
    assert.deepEqual(await arrows(), [false, true]);
    await page.close();
  });

  it('draws the portrait ring over the photo', async () => {
    const page = await open();
    // A portrait of one flat colour, placed where the lists put them.
    const ring = await page.evaluate(() => {
      const canvas = Object.assign(document.createElement('canvas'), { width: 96, height: 96 });
      const g = canvas.getContext('2d');
      g.fillStyle = '#d02020';
      g.fillRect(0, 0, 96, 96);
      const photo = Object.assign(document.createElement('span'), { className: 'rider-photo' });
      photo.append(Object.assign(document.createElement('img'), { src: canvas.toDataURL(), alt: '' }));
      photo.style.cssText = 'position: fixed; left: 20px; top: 20px; transform: scale(4); transform-origin: 0 0; z-index: 99';
      document.querySelector('.stage').append(photo);
      const after = getComputedStyle(photo, '::after');
      return { shadow: after.boxShadow, position: after.position };
    });
    assert.equal(ring.position, 'absolute');
    assert.match(ring.shadow, /inset$/);
    await page.waitForTimeout(100);
    await page.screenshot({ path: join(shots, 'sports-portrait.png'), clip: { x: 0, y: 0, width: 160, height: 160 } });
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

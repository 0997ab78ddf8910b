// The market in the browser preview (no host): demo quotes in the closed
// island's ticker, the market view and the home card, with screenshots of
// each in $NIMBARA_SHOTS (or a fresh temporary folder) for a look.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPage, watchedPage } from './chromium.mjs';
import { isServiceRequest } from './webFixtures.mjs';

const shots = process.env.NIMBARA_SHOTS || mkdtempSync(join(tmpdir(), 'nimbara-market-'));

describe('market in the browser preview', () => {
  let server;
  let browser;
  let page;
  let problems;
  const foreign = [];

  before(async () => {
    browser = await launchPage({ viewport: { width: 1000, height: 600 } });
    ({ server } = browser);
    page = await watchedPage(browser.context);
    ({ problems } = page);
    page.on('request', (req) => {
      if (!req.url().startsWith(server.url) && !isServiceRequest(req.url())) foreign.push(req.url());
    });
    await page.goto(server.url);
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', slots: ['market'] }));
    });
    await page.reload();
    await page.waitForSelector('.stage .pill');
  });

  after(async () => {
    await browser?.close();
    console.log(`# screenshots in ${shots}`);
  });

  const ui = (patch) => page.evaluate((p) => window.__nimbaraTest.uiStore.set(p), patch);

  it('scrolls the pinned demo quotes in the closed island', async () => {
    await page.waitForSelector('.slot[data-slot="market"] .marquee-track .tk');
    const labels = await page.locator('.tk-row:not([aria-hidden]) .tk b').allTextContents();
    assert.deepEqual(labels, ['BTC', 'ETH', 'IHSG', 'S&P 500', 'Emas', 'USD/IDR']);
    assert.equal(await page.locator('.tk-row[aria-hidden="true"] .tk').count(), 6);
    const anim = await page.locator('.marquee-track').evaluate((el) => getComputedStyle(el).animationDuration);
    assert.equal(anim, '36s');
    await page.locator('.stage .pill').screenshot({ path: join(shots, 'market-slot.png') });
  });

  it('opens the market view on demo data, gram rows first, and adds a symbol from the search', async () => {
    await ui({ mode: 'open', view: 'market', pinned: true });
    await page.waitForSelector('.market .mrow');
    assert.equal(await page.locator('.mk-r .dim').textContent(), 'DEMO DATA');
    const rows = await page.locator('.mrow b').allTextContents();
    assert.deepEqual(rows.slice(0, 3), ['Gold /g', 'Silver /g', 'BTC']);
    await page.screenshot({ path: join(shots, 'market-view.png') });
    await page.fill('.addsym input', 'bbni');
    await page.click('.drop button >> text="BBNI (demo)"');
    await page.waitForSelector('.mrow.on[data-symbol="BBNI"]');
    // Added at the end of a long list, the new row is scrolled into view.
    const shown = await page.$eval('.mrow.on', (row) => {
      const r = row.getBoundingClientRect();
      const l = row.closest('.mk-list').getBoundingClientRect();
      return r.top >= l.top && r.bottom <= l.bottom + 0.5;
    });
    assert.equal(shown, true);
    await page.screenshot({ path: join(shots, 'market-added.png') });
  });

  it('shows the home card with its demo chip', async () => {
    await ui({ view: 'home' });
    await page.waitForSelector('.b-market .mini-row');
    assert.equal(await page.locator('.b-market .mini-row').count(), 5);
    assert.equal(await page.locator('.b-market .chip').textContent(), 'DEMO');
    await page.locator('.b-market').screenshot({ path: join(shots, 'market-home-card.png') });
    await ui({ view: 'settings', settingsTab: 'market' });
    await page.waitForSelector('.mk-settings .wl-i');
    await page.screenshot({ path: join(shots, 'market-settings.png') });
    assert.deepEqual(problems, []);
    assert.deepEqual(foreign, []);
  });
});

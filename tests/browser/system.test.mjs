// The system panel and the activity pop-ups in Debian's Chromium: the preview's demo machine
// drifting in the panel without a pop-up, and a fake host's samples bringing the low-battery peek
// (screenshots in $NIMBARA_SHOTS or a fresh temporary folder).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serveDir } from './server.mjs';
import { routeServices } from './webFixtures.mjs';

const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));
const shots = process.env.NIMBARA_SHOTS || mkdtempSync(join(tmpdir(), 'nimbara-system-'));

/** Installed before any page script: a host that answers null and lets the test emit its events. */
function fakeHost() {
  const listeners = new Map();
  window.__emit = (event, payload) => (listeners.get(event) ?? []).forEach((cb) => cb(payload));
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd) {
      return cmd === 'autostart_get' ? false : null;
    },
    async listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(cb);
      return () => listeners.get(event).delete(cb);
    },
  };
}

const gib = 1_073_741_824;
const sample = (over = {}) => ({
  cpu: 30,
  ramUsed: 4 * gib,
  ramTotal: 8 * gib,
  netDown: 120_000,
  netUp: 9_000,
  hasBattery: true,
  battery: 21,
  charging: false,
  volume: 0.3,
  muted: false,
  fullscreen: false,
  covering: false,
  fgApp: '',
  tabKnown: false,
  tabLeft: 0,
  tabRight: 0,
  ...over,
});

describe('system panel and activity pop-ups', () => {
  let server;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(dist, 'index.html')), 'dist/ui/index.html is missing: run `npm run build` first');
    server = await serveDir(dist);
    browser = await launchChromium({ viewport: { width: 1000, height: 600 } });
    await routeServices(browser.context);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    console.log(`screenshots: ${shots}`);
  });

  async function open({ host = false } = {}) {
    const page = await browser.context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    if (host) await page.addInitScript(fakeHost);
    await page.addInitScript(() => {
      localStorage.clear();
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', theme: 'obsidian' }));
    });
    await page.goto(server.url);
    await page.waitForSelector('.stage .pill');
    page.problems = problems;
    return page;
  }

  const setUi = (page, patch) => page.evaluate((p) => window.__nimbaraTest.uiStore.set(p), patch);
  const shoot = (page, name) => page.locator('.stage .pill').screenshot({ path: join(shots, `${name}.png`) });
  const bigNumbers = (page) => page.locator('.sys-big').allInnerTexts();

  it('shows the demo machine in the preview, drifting without a pop-up', async () => {
    const page = await open();
    await setUi(page, { mode: 'open', view: 'system', pinned: true });
    await page.waitForSelector('.sys-grid');
    assert.deepEqual(await bigNumbers(page), ['18%', '59%', '76%']);
    assert.equal(await page.locator('.sys-under').first().innerText(), '9.4 GB / 16.0 GB');
    assert.equal(await page.locator('.sys-vol-n').innerText(), '45');
    // Each drift adds a point to the panel's histories.
    await page.waitForFunction(() => document.querySelector('.spark-line').getAttribute('points').split(' ').length >= 3, null, {
      timeout: 7000,
    });
    assert.deepEqual(await page.evaluate(() => window.__nimbaraTest.uiStore.get().alerts), []);
    await shoot(page, 'system-preview');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('brings the charger and low-battery peek from the host samples', async () => {
    const page = await open({ host: true });
    await page.evaluate((s) => window.__emit('sys://stats', s), sample({ charging: true }));
    await page.evaluate((s) => window.__emit('sys://stats', s), sample({ battery: 20 }));
    await page.waitForSelector('.pill[data-mode="peek"] .peek-title');
    assert.equal(await page.locator('.peek-title').innerText(), 'Battery low');
    assert.equal(await page.locator('.peek-text').innerText(), '20% remaining');
    assert.deepEqual(
      await page.evaluate(() => window.__nimbaraTest.uiStore.get().alerts.map((a) => a.key)),
      ['lowbat', 'power'],
    );
    await shoot(page, 'lowbat-peek');

    await setUi(page, { mode: 'open', view: 'system', pinned: true });
    await page.waitForSelector('.sys-grid .bar.low');
    assert.equal(await page.locator('.sys-grid .card').nth(3).locator('.small').innerText(), 'On battery');
    await shoot(page, 'system-low-battery');
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

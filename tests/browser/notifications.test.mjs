// Desktop notifications in Debian's Chromium with a fake host: the settings tab switching the
// feature on and showing the host's status, and an arriving notification in the peek card and the
// kept list (screenshots in $NIMBARA_SHOTS or a fresh temporary folder).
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
const shots = process.env.NIMBARA_SHOTS || mkdtempSync(join(tmpdir(), 'nimbara-notif-'));

/** Installed before any page script: records commands, lets the test emit host events. */
function fakeHost() {
  const listeners = new Map();
  window.__calls = [];
  window.__emit = (event, payload) => (listeners.get(event) ?? []).forEach((cb) => cb(payload));
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      window.__calls.push({ cmd, args });
      return cmd === 'autostart_get' ? false : null;
    },
    async listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(cb);
      return () => listeners.get(event).delete(cb);
    },
  };
}

describe('desktop notifications', () => {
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

  async function open() {
    const page = await browser.context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    await page.addInitScript(fakeHost);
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
  const emit = (page, event, payload) => page.evaluate(([e, p]) => window.__emit(e, p), [event, payload]);
  const shoot = (page, name) => page.locator('.stage .pill').screenshot({ path: join(shots, `${name}.png`) });

  it('switches the feature on from its tab, shows the status, and peeks and keeps a notification', async () => {
    const page = await open();
    await setUi(page, { mode: 'open', view: 'settings', settingsTab: 'notif', pinned: true });
    await page.waitForSelector('.nf-settings');
    assert.equal(await page.locator('.st-label').first().innerText(), 'Show desktop notifications in the notch');
    await page.locator('[aria-label="Notifications"]').click();
    await page.waitForSelector('.nf-settings .chip.gold');
    assert.equal(await page.locator('.nf-settings .chip').innerText(), 'Waiting');
    await emit(page, 'notif://status', 'allowed');
    await page.waitForSelector('.nf-settings .chip:not(.gold)');
    assert.equal(await page.locator('.nf-settings .chip').innerText(), 'Connected');
    const input = page.locator('.nf-muted input');
    await input.fill('  Discord ');
    await input.press('Enter');
    assert.deepEqual(await page.locator('.nf-muted .wl-name').allInnerTexts(), ['discord']);
    await shoot(page, 'notif-settings');
    const enabled = await page.evaluate(() => window.__calls.filter((c) => c.cmd === 'notif_set_enabled').map((c) => c.args));
    assert.deepEqual(enabled, [{ enabled: false }, { enabled: true }]);

    await setUi(page, { mode: 'closed', pinned: false });
    await emit(page, 'notif://new', { id: 3, app: 'Discord', title: 'Ignored', text: '', ts: Date.now() });
    await emit(page, 'notif://new', { id: 4, app: 'Thunderbird', title: 'Invoice', text: 'Due Friday', ts: Date.now() });
    await page.waitForSelector('.pill[data-mode="peek"] .peek-title');
    assert.equal(await page.locator('.peek-title').innerText(), 'Invoice');
    assert.equal(await page.locator('.peek-text').innerText(), 'Thunderbird · Due Friday');
    await shoot(page, 'notif-peek');
    // Kept in the stored user data, written a moment after the change.
    const kept = await page.waitForFunction(() => JSON.parse(localStorage.getItem('nimbara.data.v1') ?? '{}').notifs?.length);
    assert.equal(await kept.jsonValue(), 1);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('nimbara.data.v1')).notifs);
    assert.deepEqual(stored.map((n) => [n.app, n.title, n.text]), [['Thunderbird', 'Invoice', 'Due Friday']]);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

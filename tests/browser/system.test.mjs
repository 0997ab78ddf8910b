// The system panel, the activity pop-ups and desktop notifications in Debian's Chromium: the
// preview's demo machine drifting in the panel without a pop-up; with a fake host, its samples
// bringing the low-battery peek, and the notifications tab switching the feature on before an
// arriving notification peeks and is kept (screenshots in $NIMBARA_SHOTS or a fresh temporary folder).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPage, pageClockStart } from './chromium.mjs';
import { fakeHost } from './fakeHost.mjs';

const shots = process.env.NIMBARA_SHOTS || mkdtempSync(join(tmpdir(), 'nimbara-system-'));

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

describe('system panel, activity pop-ups and notifications', () => {
  let browser;

  before(async () => {
    browser = await launchPage({ viewport: { width: 1000, height: 600 } });
  });

  after(async () => {
    await browser?.close();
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
    await page.goto(browser.server.url);
    await page.waitForSelector('.stage .pill');
    page.problems = problems;
    return page;
  }

  const setUi = (page, patch) => page.evaluate((p) => window.__nimbaraTest.uiStore.set(p), patch);
  const shoot = (page, name) => page.locator('.stage .pill').screenshot({ path: join(shots, `${name}.png`) });
  const emit = (page, event, payload) => page.evaluate(([e, p]) => window.__emit(e, p), [event, payload]);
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
    await emit(page, 'sys://stats', sample({ charging: true }));
    await emit(page, 'sys://stats', sample({ battery: 20 }));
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

  it('switches notifications on from their tab, shows the status, and peeks and keeps one', async () => {
    const page = await open({ host: true });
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
    await emit(page, 'notif://new', { id: 3, app: 'Discord', title: 'Ignored', text: '', ts: pageClockStart.getTime() });
    await emit(page, 'notif://new', { id: 4, app: 'Thunderbird', title: 'Invoice', text: 'Due Friday', ts: pageClockStart.getTime() });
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

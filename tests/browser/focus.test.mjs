// The focus view and the command box in Debian's Chromium against a fake host
// that records every call: what Enter does for each kind of line (the opened
// address, the copied text through a stubbed clipboard, the alerts), Escape in
// the box keeping the island open, and the closed island's focus slot.
// Screenshots go to NIMBARA_SHOTS (or a temporary folder) for a look.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPage, watchedPage } from './chromium.mjs';

const shots = process.env.NIMBARA_SHOTS ?? mkdtempSync(join(tmpdir(), 'nimbara-focus-'));

/** Installed before any page script: records calls and copies, and lets the test emit events. */
function fakeHost() {
  const listeners = new Map();
  window.__calls = [];
  window.__copied = [];
  window.__emit = (event, payload) => (listeners.get(event) ?? []).forEach((cb) => cb(payload));
  Object.defineProperty(navigator, 'clipboard', {
    configurable: true,
    value: { writeText: async (text) => void window.__copied.push(text) },
  });
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      window.__calls.push({ cmd, args });
      if (cmd === 'autostart_get') return false;
      return null;
    },
    async listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, []);
      listeners.get(event).push(cb);
      return () => {};
    },
  };
}

describe('focus and the command box in Chromium', () => {
  let server;
  let browser;
  let page;
  let problems;

  before(async () => {
    browser = await launchPage({ viewport: { width: 860, height: 470 } });
    ({ server } = browser);
    page = await watchedPage(browser.context);
    ({ problems } = page);
    await page.addInitScript(fakeHost);
    await page.goto(server.url);
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', slots: ['clock'] }));
    });
    await page.reload();
    await page.waitForSelector('.stage .pill');
  });

  after(async () => {
    await browser?.close();
    console.log(`# screenshots in ${shots}`);
  });

  const ui = (patch) => page.evaluate((p) => window.__nimbaraTest.uiStore.set(p), patch);
  const alerts = () =>
    page.evaluate(() => window.__nimbaraTest.uiStore.get().alerts.map((a) => [a.icon, a.title, a.text ?? '']));
  const calls = (cmd) => page.evaluate((c) => window.__calls.filter((x) => x.cmd === c).map((x) => x.args), cmd);
  const box = '.home .cmd input';

  async function enter(text) {
    await page.fill(box, text);
    await page.press(box, 'Enter');
    assert.equal(await page.inputValue(box), '');
  }

  it('acts on Enter for each kind of line from the home view', async () => {
    await ui({ mode: 'open', view: 'home', pinned: true, alerts: [] });
    await page.waitForSelector(box);
    await page.fill(box, '=1/3');
    assert.equal(await page.textContent('.home .cmd-hint'), '= 0,33333333  ·  Enter to copy');
    await page.screenshot({ path: join(shots, 'command-box-calc.png') });
    await page.press(box, 'Enter');
    await page.waitForFunction(() => window.__copied.length === 1);
    assert.deepEqual(await page.evaluate(() => window.__copied), ['0.3333333333333333']);

    await enter('g kopi & teh');
    assert.deepEqual(await calls('open_url'), [{ url: 'https://www.google.com/search?q=kopi%20%26%20teh' }]);

    await enter('timer 9999');
    await enter('bayar listrik besok jam 9');
    assert.deepEqual(await alerts(), [
      ['check', 'Task added', `bayar listrik · Tomorrow 09:00`],
      ['timer', '600-minute timer', 'Started'],
      ['copy', '0,33333333', 'Result copied to clipboard'],
    ]);

    await page.fill(box, 'btc');
    await page.press(box, 'Enter');
    await page.waitForSelector('.market');
    assert.equal(await page.evaluate(() => window.__nimbaraTest.uiStore.get().view), 'market');
    assert.deepEqual(problems, []);
  });

  it('keeps the island open when Escape empties the box, and closes on Escape elsewhere', async () => {
    await ui({ mode: 'open', view: 'focus', pinned: false });
    const taskBox = '.todos .cmd input';
    await page.waitForSelector(taskBox);
    assert.deepEqual(await page.locator('.todo-t').allTextContents(), ['bayar listrik']);
    await page.fill(taskBox, 'rapat besok');
    await page.screenshot({ path: join(shots, 'focus-view.png') });
    await page.press(taskBox, 'Escape');
    assert.equal(await page.inputValue(taskBox), '');
    assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'BODY');
    assert.equal(await page.evaluate(() => window.__nimbaraTest.uiStore.get().mode), 'open');
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.__nimbaraTest.uiStore.get().mode === 'closed');
  });

  it('shows the running timer in the closed island', async () => {
    await page.waitForSelector('.slot[data-slot="focus"]');
    assert.equal(await page.textContent('.slot[data-slot="focus"] b'), 'Focus');
    assert.match(await page.textContent('.slot[data-slot="focus"] .num'), /^(9:59:\d\d|10:00:00)$/);
    await page.waitForTimeout(400);
    await page.locator('.stage .pill').screenshot({ path: join(shots, 'focus-slot.png') });
    assert.deepEqual(problems, []);
  });
});

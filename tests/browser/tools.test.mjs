// The tools view in Debian's Chromium against a recording fake host: a deck
// button sends exactly what is stored for it, and a refusal comes back as an alert.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { launchPage } from './chromium.mjs';

/** Installed before any page script: records every call; `deck_run` of a url kind is refused like the host does. */
function fakeHost() {
  window.__calls = [];
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      window.__calls.push({ cmd, args });
      if (cmd === 'deck_run' && args.kind === 'url' && !/^https?:\/\//.test(args.value)) throw 'hanya http/https';
      return cmd === 'autostart_get' ? false : null;
    },
    listen: async () => () => {},
  };
}

describe('tools view in Chromium', () => {
  let browser;

  before(async () => {
    browser = await launchPage({ viewport: { width: 1000, height: 600 } });
  });

  after(async () => {
    await browser?.close();
  });

  it('sends the stored kind and value of the clicked deck button, spaces and all', async () => {
    const page = await browser.context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    await page.addInitScript(fakeHost);
    const deck = [
      { id: 'a', label: 'Shell', icon: 'terminal', kind: 'cmd', value: 'echo "a  b"  ' },
      { id: 'b', label: 'Mail', icon: 'mail', kind: 'paste', value: 'Terima kasih,\nSalam' },
      { id: 'c', label: 'Old link', icon: 'link', kind: 'url', value: 'ftp://x' },
    ];
    // The stored deck is in place before the page's first script runs.
    await page.addInitScript((d) => {
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', deck: d }));
    }, deck);
    await page.goto(browser.server.url);
    await page.waitForSelector('.stage .pill');
    await page.evaluate(() =>
      window.__nimbaraTest.uiStore.set({ mode: 'open', view: 'tools', toolsTab: 'deck', pinned: true }),
    );
    await page.click('.deck-btn >> text=Mail');
    await page.click('.deck-btn >> text=Shell');
    await page.waitForFunction(() => window.__calls.filter((c) => c.cmd === 'deck_run').length === 2);
    const runs = await page.evaluate(() => window.__calls.filter((c) => c.cmd === 'deck_run').map((c) => c.args));
    assert.deepEqual(runs, [
      { kind: 'paste', value: 'Terima kasih,\nSalam' },
      { kind: 'cmd', value: 'echo "a  b"  ' },
    ]);
    assert.equal(await page.locator('.peek').count(), 0);

    await page.click('.deck-btn >> text=Old link');
    const peek = page.locator('.peek');
    await peek.waitFor({ state: 'attached' });
    assert.equal(await peek.locator('.peek-title').textContent(), 'Failed: Old link');
    assert.equal(await peek.locator('.peek-text').textContent(), 'only http/https are allowed');
    assert.deepEqual(problems, []);
  });
});

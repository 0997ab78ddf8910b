// Loads the built page in Debian's Chromium, as a plain browser would show it
// (no host bridge), and checks that it starts cleanly.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serveDir } from './server.mjs';
import { isServiceRequest, routeServices } from './webFixtures.mjs';

const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));

const isFavicon = (url) => new URL(url, 'http://x').pathname === '/favicon.ico';

describe('browser preview', () => {
  let server;
  let browser;
  let context;

  before(async () => {
    assert.ok(existsSync(join(dist, 'index.html')), 'dist/ui/index.html is missing: run `npm run build` first');
    server = await serveDir(dist);
    browser = await launchChromium();
    ({ context } = browser);
    // The weather the page asks for itself comes from the fixtures.
    await routeServices(context);
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  /** Opens the page and collects everything that went wrong while it loaded. */
  async function open(initScript) {
    const page = await context.newPage();
    if (initScript) await page.addInitScript(initScript);
    const problems = [];
    const foreign = [];
    page.on('console', (msg) => {
      if (msg.type() !== 'error' && msg.type() !== 'warning') return;
      // Chromium asks for a favicon on its own; the page never names one.
      if (isFavicon(msg.location().url)) return;
      problems.push(`${msg.type()}: ${msg.text()} (${msg.location().url})`);
    });
    page.on('response', (res) => {
      if (res.status() >= 400 && !isFavicon(res.url())) problems.push(`HTTP ${res.status()}: ${res.url()}`);
    });
    page.on('pageerror', (err) => problems.push(`pageerror: ${err.message}`));
    page.on('requestfailed', (req) => problems.push(`requestfailed: ${req.url()}`));
    page.on('request', (req) => {
      // The web services the page calls itself are answered from the fixtures.
      if (!req.url().startsWith(server.url) && !isServiceRequest(req.url())) foreign.push(req.url());
    });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForSelector('#root .stage', { state: 'attached' });
    return { page, problems, foreign };
  }

  it('renders with defaults, no console error and no outside request but its web services', async () => {
    const { page, problems, foreign } = await open();
    assert.deepEqual(problems, []);
    assert.deepEqual(foreign, []);
    assert.equal(await page.title(), 'Nimbara');
    assert.equal(await page.getAttribute('html', 'lang'), 'id');
    assert.equal(await page.getAttribute('.stage', 'data-theme'), 'parang');
    await page.close();
  });

  it('carries settings over from the earlier product name on the next start', async () => {
    const first = await open();
    await first.page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('zedezuviv.settings.v1', JSON.stringify({ lang: 'id', theme: 'paper' }));
    });
    await first.page.reload({ waitUntil: 'load' });
    await first.page.waitForSelector('#root .stage', { state: 'attached' });
    assert.equal(await first.page.getAttribute('.stage', 'data-theme'), 'paper');
    const stored = await first.page.evaluate(() => [
      localStorage.getItem('nimbara.settings.v1'),
      localStorage.getItem('zedezuviv.settings.v1'),
    ]);
    assert.equal(stored[0], stored[1]);
    assert.deepEqual(first.problems, []);
    await first.page.close();
  });

  it('starts inside a host whose bridge object is installed before the page runs', async () => {
    const { page, problems } = await open(() => {
      window.__NIMBARA__ = {
        platform: 'linux',
        invoke: async () => null,
        listen: async () => () => {},
      };
    });
    assert.deepEqual(problems, []);
    assert.equal(await page.locator('#root .stage .pill').count(), 1);
    await page.close();
  });
});

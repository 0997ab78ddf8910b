// The music feature in Debian's Chromium: the preview's demo song in the closed slot, on the home
// card and in the view (screenshots in $NIMBARA_SHOTS or a fresh temporary folder); the cover
// colour of generated pictures reaching the island's edge; the buttons reaching a recording fake
// host; and lyrics asked through the host's downloader (played here by the browser's fetch) of the
// fake HTTPS services through a proxy, never of the real service.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromiumArgs, launchChromium } from './chromium.mjs';
import { serveDir } from './server.mjs';

const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));
const fakeScript = fileURLToPath(new URL('../fakes/fake_https.py', import.meta.url));
const shots = process.env.NIMBARA_SHOTS || mkdtempSync(join(tmpdir(), 'nimbara-music-'));
const lyricsHost = 'lrclib.net';

/** Starts tests/fakes/fake_https.py for the lyrics host; resolves to its ports and a control client. */
async function startFakeWeb() {
  const child = spawn('/usr/bin/python3', [fakeScript, '--hosts', lyricsHost], { stdio: ['pipe', 'pipe', 'inherit'] });
  const first = await new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`fake_https.py ended with ${code}`)));
    createInterface({ input: child.stdout }).once('line', (line) => resolve(JSON.parse(line)));
  });
  const control = `http://127.0.0.1:${first.control_port}`;
  const post = (path, body) =>
    fetch(control + path, { method: 'POST', body: JSON.stringify(body ?? {}) }).then((r) => r.text());
  return {
    proxy: `http://127.0.0.1:${first.proxy_port}`,
    route: (routes) => post('/routes', routes),
    reset: () => post('/reset'),
    log: () => fetch(`${control}/log`).then((r) => r.json()),
    stop: () => child.stdin.end(),
  };
}

/**
 * Installed before any page script: records commands, lets the test emit host events, and
 * serves `fetch_text` as the host does (the body of a 2xx answer, else its words), downloading
 * with the browser's own fetch so the request reaches the fake services through the proxy.
 */
function fakeHost() {
  const listeners = new Map();
  window.__calls = [];
  window.__emit = (event, payload) => (listeners.get(event) ?? []).forEach((cb) => cb(payload));
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      window.__calls.push({ cmd, args });
      if (cmd === 'fetch_text') {
        const res = await fetch(args.url).catch((err) => Promise.reject(`gagal terhubung: ${err}`));
        if (!res.ok) throw `server menjawab HTTP ${res.status}`;
        return res.text();
      }
      return cmd === 'autostart_get' ? false : null;
    },
    async listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event).add(cb);
      return () => listeners.get(event).delete(cb);
    },
  };
}

const song = (over = {}) => ({
  hasSession: true,
  key: 'Kiss of Rain|Plen Demo|Rain Album',
  title: 'Kiss of Rain (feat. Guest)',
  artist: 'Plen Demo, Other & Third',
  album: 'Rain Album',
  app: 'Rhythmbox',
  playing: true,
  positionMs: 13_000,
  durationMs: 200_000,
  art: null,
  ...over,
});

describe('music in Chromium', () => {
  let server;
  let browser;
  let web;

  before(async () => {
    assert.ok(existsSync(join(dist, 'index.html')), 'dist/ui/index.html is missing: run `npm run build` first');
    server = await serveDir(dist);
    web = await startFakeWeb();
    // Every request leaves through the fake's proxy, which tunnels it to the fake's HTTPS server;
    // the page's own loopback server is reached directly. The fake's certificate is a test one.
    browser = await launchChromium({
      viewport: { width: 1000, height: 600 },
      args: [...chromiumArgs, `--proxy-server=${web.proxy}`],
      ignoreHTTPSErrors: true,
    });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    web?.stop();
    console.log(`screenshots: ${shots}`);
  });

  async function open({ host = false, settings = {} } = {}) {
    const page = await browser.context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    if (host) await page.addInitScript(fakeHost);
    await page.addInitScript((s) => {
      localStorage.clear();
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', theme: 'obsidian', ...s }));
    }, settings);
    await page.goto(server.url);
    await page.waitForSelector('.stage .pill');
    page.problems = problems;
    return page;
  }

  const setUi = (page, patch) => page.evaluate((p) => window.__nimbaraTest.uiStore.set(p), patch);
  const edge = (page) => page.evaluate(() => document.querySelector('.stage').style.getPropertyValue('--edge'));
  const shoot = (page, name) => page.locator('.stage .pill').screenshot({ path: join(shots, `${name}.png`) });
  const waitForEdge = (page, pattern) =>
    page.waitForFunction(
      (source) => new RegExp(source).test(document.querySelector('.stage').style.getPropertyValue('--edge')),
      pattern.source,
    );

  it('shows the demo song in the closed slot with the cover colour on the edge', async () => {
    const page = await open({ settings: { slots: ['music', 'clock'] } });
    await page.waitForSelector('.slot[data-slot="music"] .art-s[style*="data:image/png"]');
    await waitForEdge(page, /^#[0-9a-f]{6}$/);
    // The generated cover runs from coral through magenta to violet: a vivid, reddish pick.
    const [r, , b] = (await edge(page)).match(/[0-9a-f]{2}/g).map((h) => parseInt(h, 16));
    assert.ok(r > 150 && b > 50, await edge(page));
    // The demo song starts at 38 s, within its sixth timed line.
    assert.match(await page.locator('.slot .lyric').innerText(), /^(Frekuensi kecil di dadaku|Berputar seperti piringan lama)$/);
    assert.equal(await page.locator('.slot .eq.on').count(), 1);
    await shoot(page, 'music-closed');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('shows the demo song on the home card and in the view, the sung line in the middle', async () => {
    const page = await open();
    await setUi(page, { mode: 'open', view: 'home', pinned: true });
    await page.waitForSelector('.b-music .mc');
    assert.equal(await page.locator('.b-music .mc-txt b').innerText(), 'Midnight Signal');
    await shoot(page, 'music-home');

    await setUi(page, { view: 'music' });
    await page.waitForSelector('.music .ly.on');
    assert.equal(await page.locator('.music-title').innerText(), 'Midnight Signal');
    assert.equal(await page.locator('.music-small').innerText(), 'Sample song · Spotify');
    assert.equal(await page.locator('.ly-head').innerText(), 'Synced lyrics · LRCLIB\n−\n+0.0s\n+');
    // The smooth scroll settles with the lit line's middle on the list's middle.
    await page.waitForFunction(
      () => {
        const list = document.querySelector('.ly-list').getBoundingClientRect();
        const line = document.querySelector('.ly.on').getBoundingClientRect();
        return Math.abs(line.top + line.height / 2 - (list.top + list.height / 2)) < 3;
      },
      null,
      { timeout: 5000 },
    );
    await shoot(page, 'music-view');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('colours the edge from generated covers, and not from one that is no picture', async () => {
    const page = await open({ host: true });
    /** A PNG address painted in the page: one colour, or the left half in a second one. */
    const png = (fill, left) =>
      page.evaluate(
        ([f, l]) => {
          const c = document.createElement('canvas');
          c.width = 64;
          c.height = 64;
          const ctx = c.getContext('2d');
          ctx.fillStyle = f;
          ctx.fillRect(0, 0, 64, 64);
          if (l) {
            ctx.fillStyle = l;
            ctx.fillRect(0, 0, 32, 64);
          }
          return c.toDataURL('image/png');
        },
        [fill, left],
      );
    const emit = (payload) => page.evaluate((p) => window.__emit('media://update', p), payload);

    await emit(song({ art: await png('#ffffff', '#ff0000') }));
    await waitForEdge(page, /^#ff0000$/);
    // The next report of the same track carries no cover: the colour stays.
    await emit(song({ positionMs: 14_000 }));
    await page.waitForTimeout(100);
    assert.equal(await edge(page), '#ff0000');
    await emit(song({ key: 'dark', title: 'Dark', art: await png('#202020') }));
    await waitForEdge(page, /^#202020$/);
    await emit(song({ key: 'broken', title: 'Broken', art: 'data:image/png;base64,bm90IGEgcGljdHVyZQ==' }));
    await waitForEdge(page, /^var\(--accent\)$/);
    await page.close();
  });

  it('asks the fake service for the lyrics, shows them, and drives the player from the view', async () => {
    await web.reset();
    await web.route([
      {
        host: lyricsHost,
        path: '/api/get',
        headers: { 'Access-Control-Allow-Origin': '*' },
        body: { syncedLyrics: '[00:05.00]first line\n[00:12.00]second line\n[00:20.00]third line', plainLyrics: 'x' },
      },
    ]);
    const page = await open({ host: true });
    await setUi(page, { mode: 'open', view: 'music', pinned: true });
    await page.evaluate((p) => window.__emit('media://update', p), song());
    await page.waitForSelector('.ly.on');
    assert.deepEqual(await page.locator('.ly').allInnerTexts(), ['first line', 'second line', 'third line']);
    assert.equal(await page.locator('.ly.on').innerText(), 'second line');
    // A lookup for an earlier test's track can still land after the reset (its page asked just
    // before closing), so only this song's lookups are counted.
    const asked = (await web.log()).filter(
      (r) => r.target.startsWith('/api/') && /Kiss(\+|%20| )of(\+|%20| )Rain/.test(r.target),
    );
    assert.deepEqual(
      asked.map((r) => [r.host, r.target]),
      [[lyricsHost, '/api/get?track_name=Kiss+of+Rain&artist_name=Plen+Demo&album_name=Rain+Album&duration=200']],
    );
    // Through the host's downloader, as in the program.
    const fetched = await page.evaluate(() => window.__calls.filter((c) => c.cmd === 'fetch_text').map((c) => c.args.url));
    assert.ok(fetched.includes(`https://${lyricsHost}${asked[0].target}`), fetched.join(' '));

    for (const label of ['Previous', 'Play / pause', 'Next']) await page.click(`.music button[aria-label="${label}"]`);
    await page.click('.ly >> text=third line');
    const sent = await page.evaluate(() => window.__calls.filter((c) => c.cmd.startsWith('media_')));
    assert.deepEqual(sent, [
      { cmd: 'media_control', args: { action: 'prev' } },
      { cmd: 'media_control', args: { action: 'toggle' } },
      { cmd: 'media_control', args: { action: 'next' } },
      { cmd: 'media_seek', args: { positionMs: 19_950 } },
    ]);
    await shoot(page, 'music-view-lyrics');
    await page.close();
  });

  it('says no lyrics were found when the service answers without the cross-origin header', async () => {
    await web.reset();
    await web.route([
      { host: lyricsHost, path: '/api/get', body: { syncedLyrics: '[00:01.00]hidden' } },
      { host: lyricsHost, path: '/api/search', body: [{ syncedLyrics: '[00:01.00]hidden', duration: 200 }] },
    ]);
    const page = await open({ host: true });
    await setUi(page, { mode: 'open', view: 'music', pinned: true });
    await page.evaluate((p) => window.__emit('media://update', p), song());
    await page.waitForSelector('.lyrics .empty');
    assert.equal(await page.locator('.lyrics .empty').innerText(), 'No lyrics found for this song');
    const asked = (await web.log()).filter((r) => r.target.startsWith('/api/')).map((r) => r.target);
    assert.deepEqual(asked, [
      '/api/get?track_name=Kiss+of+Rain&artist_name=Plen+Demo&album_name=Rain+Album&duration=200',
      '/api/search?q=Plen%20Demo%20Kiss%20of%20Rain',
    ]);
    await page.close();
  });
});

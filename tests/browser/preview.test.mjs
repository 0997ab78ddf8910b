// Loads the built page in Debian's Chromium, as a plain browser would show it
// (no host bridge), and checks that it starts cleanly.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, pageClockStart } from './chromium.mjs';
import { arabic, filledUser, oddMedia, oddQuotes, storeUser } from './filledUser.mjs';
import { layoutProblems } from './layoutProblems.mjs';
import { serveDir } from './server.mjs';
import { isServiceRequest, routeServices } from './webFixtures.mjs';

const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));

const isFavicon = (url) => new URL(url, 'http://x').pathname === '/favicon.ico';

// One row per view at a size, theme and language; the monospace theme and the longer language
// come often, since they need the most room.
const layoutRows = [
  ['home', 's', 'parang', 'en'],
  ['home', 's', 'terminal', 'id'],
  ['home', 's', 'paper', 'en'],
  ['home', 'm', 'terminal', 'en'],
  ['home', 'm', 'kawung', 'id'],
  ['home', 'l', 'glass', 'en'],
  ['market', 's', 'terminal', 'en'],
  ['market', 's', 'obsidian', 'id'],
  ['market', 'l', 'terminal', 'id'],
  ['focus', 's', 'terminal', 'en'],
  ['focus', 's', 'signal', 'id'],
  ['focus', 'm', 'parang', 'en'],
  ['focus', 'l', 'terminal', 'en'],
  ['ai', 's', 'aurora', 'en'],
  ['ai', 's', 'terminal', 'id'],
  ['tools:shelf', 's', 'terminal', 'en'],
  ['tools:shelf', 'l', 'glass', 'id'],
  ['tools:clip', 's', 'terminal', 'id'],
  ['tools:sys', 's', 'parang', 'id'],
  ['tools:deck', 's', 'megamendung', 'en'],
  ['tools:notes', 'm', 'terminal', 'id'],
  ['prayer', 's', 'terminal', 'en'],
  ['prayer', 's', 'kawung', 'id'],
  ['settings:look', 's', 'terminal', 'en'],
  ['settings:look', 's', 'parang', 'id'],
  ['settings:market', 's', 'terminal', 'id'],
  ['settings:cal', 's', 'parang', 'en'],
  ['settings:prayer', 's', 'parang', 'en', { settings: { city: { name: arabic.city, lat: 30.04, lon: 31.24 } } }],
  ['settings:notif', 's', 'terminal', 'id', { settings: { notif: { muted: [arabic.app, 'Slack'] } } }],
  ['calendar', 's', 'terminal', 'id', { host: calendarHost }],
  ['music', 's', 'paper', 'en'],
  ['music', 'l', 'terminal', 'id'],
];

/**
 * A host whose calendar download answers each filled source with one event this afternoon, so the
 * day's list shows every source's name; anything else answers nothing.
 */
function calendarHost() {
  const stamp = (t) => new Date(t).toISOString().replace(/[-:]/g, '').slice(0, 15) + 'Z';
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      if (cmd !== 'fetch_text' || !args.url.startsWith('https://calendar.example/')) return cmd === 'autostart_get' ? false : null;
      const start = new Date();
      start.setHours(15, 0, 0, 0);
      const event = ['BEGIN:VEVENT', `UID:${args.url}`, 'SUMMARY:Rapat', `DTSTART:${stamp(start)}`, `DTEND:${stamp(start.getTime() + 3_600_000)}`, 'END:VEVENT'];
      return ['BEGIN:VCALENDAR', 'VERSION:2.0', ...event, 'END:VCALENDAR'].join('\r\n');
    },
    listen: async () => () => {},
  };
}

/** Per view: what shows it has settled, and the boxes whose texts must stay inside them. */
const layoutViews = {
  home: { ready: '.b-market .mini-row', boxes: '.card' },
  market: { ready: '.mrow', boxes: '.mrow, .mrow-l, .mk-detail' },
  focus: { ready: '.sw .sw-t', boxes: '.card, .water' },
  ai: { ready: '.ai-msgs .msg', boxes: '.bubble' },
  tools: { ready: '.tools-body > *', boxes: '.tool-row, .card, .deck-btn' },
  prayer: { ready: '.pr-row', boxes: '.pr-left, .pr-row' },
  settings: { ready: '.st-row', boxes: '.st-row, .theme' },
  calendar: { ready: '.cal-grid', boxes: '.cal-l, .cal-r' },
  music: { ready: '.ly', boxes: '.music-l, .card, .lyrics' },
};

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
    assert.equal(await page.getAttribute('html', 'lang'), 'en');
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
  /** A tab on the filled profile at a size, theme and language, its panel open; `host` is installed first. */
  async function openFilled([size, theme, lang], host) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    if (host) await page.addInitScript(host);
    await page.addInitScript(storeUser, filledUser({ size, theme, lang, now: pageClockStart.getTime() }));
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForSelector('#root .stage .pill');
    // The odd quote and the playing track come over what the page has loaded by then.
    await page.waitForFunction(() => !['idle', 'loading'].includes(window.__nimbaraTest.quotesStore.get().quotesState));
    await page.evaluate(
      ([quotes, media]) => {
        const test = window.__nimbaraTest;
        test.quotesStore.set((s) => ({ quotes: { ...s.quotes, ...quotes } }));
        test.mediaStore.set(media);
      },
      [oddQuotes(pageClockStart.getTime() / 1000), oddMedia(pageClockStart.getTime())],
    );
    page.problems = problems;
    return page;
  }

  /**
   * Opens `view` ("tools:shelf" names the tab too) and waits until it and its fonts have settled;
   * `state` is what its ready mark must be ("attached" for one that may be broken).
   */
  async function show(page, view, state = 'visible') {
    const [id, tab] = view.split(':');
    const patch = { mode: 'open', pinned: true, view: id };
    if (id === 'tools') patch.toolsTab = tab;
    if (id === 'settings') patch.settingsTab = tab;
    await page.evaluate((p) => window.__nimbaraTest.uiStore.set(p), patch);
    await page.waitForSelector(`.l-open .view ${layoutViews[id].ready}`, { state });
    await page.evaluate(() => document.fonts.ready);
    // Two frames: what the last store change and font swap moved is laid out.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    return layoutViews[id];
  }

  it('lets nothing of a filled view cross its edge, leave the panel, wrap a tab or lose its direction', async () => {
    const found = [];
    for (const [view, size, theme, lang, { host, settings } = {}] of layoutRows) {
      const profile = [size, theme, lang];
      const page = await openFilled(profile, host);
      if (settings) {
        // Applied over the stored group, so the rest of it stays as filled.
        await page.evaluate((patch) => {
          const store = window.__nimbaraTest.settingsStore;
          const now = store.get();
          store.set(Object.fromEntries(Object.entries(patch).map(([k, v]) => [k, typeof v === 'object' && !Array.isArray(v) ? { ...now[k], ...v } : v])));
        }, settings);
      }
      const { boxes } = await show(page, view);
      const problems = await page.evaluate(layoutProblems, boxes);
      const said = await page.getAttribute('html', 'lang');
      if (said !== lang) problems.push(`the document says its language is ${said}`);
      found.push(...problems.map((p) => `${view} ${profile.join(' ')}: ${p}`), ...page.problems);
      await page.close();
    }
    assert.deepEqual(found, []);
  });

  it('ends a long sung line in the closed island with an ellipsis and reads an Arabic one from the right', async () => {
    const found = [];
    for (const profile of [['s', 'terminal', 'en'], ['m', 'parang', 'id'], ['l', 'paper', 'en']]) {
      const page = await openFilled(profile);
      await page.evaluate(() => window.__nimbaraTest.settingsStore.set({ slots: ['music'] }));
      // The first line of the filled track's lyrics is long, the second Arabic.
      for (const [at, start] of [[1_000, 'Di bawah'], [301_000, 'سنغني']]) {
        await page.evaluate((positionMs) => {
          const test = window.__nimbaraTest;
          test.mediaStore.set((s) => ({ media: { ...s.media, positionMs }, mediaAt: Date.now() }));
          test.uiStore.set({ mode: 'closed', pinned: false });
        }, at);
        await page.waitForFunction((s) => document.querySelector('.slot .lyric')?.textContent.startsWith(s), start);
        const line = await page.$eval('.slot .lyric', (el) => {
          const cs = getComputedStyle(el);
          const room = el.closest('.mtxt').getBoundingClientRect();
          const box = el.getBoundingClientRect();
          return {
            text: el.textContent.slice(0, 12),
            inside: box.left >= room.left - 1 && box.right <= room.right + 1,
            elided: el.scrollWidth <= el.clientWidth || (cs.textOverflow === 'ellipsis' && cs.overflowX === 'hidden'),
            direction: cs.direction,
          };
        });
        const want = { inside: true, elided: true, direction: at === 1_000 ? 'ltr' : 'rtl' };
        const got = { inside: line.inside, elided: line.elided, direction: line.direction };
        if (JSON.stringify(got) !== JSON.stringify(want)) found.push(`${profile.join(' ')} ${line.text}: ${JSON.stringify(got)}`);
      }
      found.push(...page.problems);
      await page.close();
    }
    assert.deepEqual(found, []);
  });

  it('keeps the stopwatch card its size once the settings view has loaded its styles', async () => {
    const page = await openFilled(['m', 'obsidian', 'en']);
    const card = async () => {
      await show(page, 'focus', 'attached');
      return page.$eval('.sw', (el) => {
        const r = el.getBoundingClientRect();
        return { width: Math.round(r.width), height: Math.round(r.height), time: el.querySelector('.sw-t').offsetHeight > 0 };
      });
    };
    const before = await card();
    assert.ok(before.width > 200 && before.height > 80 && before.time, JSON.stringify(before));
    await show(page, 'settings:look');
    assert.deepEqual(await card(), before);
    await page.close();
  });

  it('ends the assistant’s list at its newest message when the key banner comes after it scrolled', async () => {
    // The key check answers only once the list has been scrolled to its end.
    const slowKeyCheck = () => {
      window.__NIMBARA__ = {
        platform: 'linux',
        async invoke(cmd) {
          if (cmd === 'secret_has') return new Promise((done) => setTimeout(() => done(false), 400));
          return cmd === 'autostart_get' ? false : null;
        },
        listen: async () => () => {},
      };
    };
    const page = await openFilled(['s', 'parang', 'en'], slowKeyCheck);
    await show(page, 'ai');
    const gap = () => page.$eval('.ai-msgs', (el) => Math.round(el.scrollHeight - el.scrollTop - el.clientHeight));
    assert.equal(await gap(), 0);
    await page.waitForSelector('.ai-banner');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    assert.equal(await gap(), 0);
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

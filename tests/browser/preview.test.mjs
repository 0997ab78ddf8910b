// Loads the built page in Debian's Chromium, as a plain browser would show it
// (no host bridge), and checks that it starts cleanly.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, pageClockStart } from './chromium.mjs';
import { filledUser, storeUser } from './filledUser.mjs';
import { serveDir } from './server.mjs';
import { isServiceRequest, routeServices } from './webFixtures.mjs';

const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));

const isFavicon = (url) => new URL(url, 'http://x').pathname === '/favicon.ico';

/**
 * What a well-used profile breaks in the open panel, as sentences; runs in the page. `boxes` names
 * the view's boxes (cards, rows): no text crosses its box or what clips it on the way unless an
 * ellipsis shows the cut, and an ellipsis stands only where the text has no more room. Texts in a
 * ring stay inside its inner circle, every rail button inside the panel, every tab on one line,
 * whole, icon unsquashed, and a hint wider than its field ends with an ellipsis.
 */
const layoutProblems = (boxes) => {
  const out = [];
  const tol = 1;
  const panel = document.querySelector('.l-open');
  const view = panel.querySelector('.view');
  const name = (el) => [el.tagName.toLowerCase(), ...el.classList].join('.');
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const textRect = (node) => {
    const range = document.createRange();
    range.selectNodeContents(node);
    return range.getBoundingClientRect();
  };
  const texts = (root) => {
    const found = [];
    const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let t = walk.nextNode(); t; t = walk.nextNode()) {
      if (t.data.trim() && shown(t.parentElement) && textRect(t).width > 0) found.push(t);
    }
    return found;
  };
  // Room an elided element leaves unused before its next neighbour or its parent's edge.
  const spare = (el) => {
    const parent = el.parentElement;
    const cs = getComputedStyle(parent);
    const next = el.nextElementSibling;
    const end = next && shown(next)
      ? next.getBoundingClientRect().left - (parseFloat(cs.columnGap) || 0)
      : parent.getBoundingClientRect().right - parseFloat(cs.paddingRight) - parseFloat(cs.borderRightWidth);
    return end - el.getBoundingClientRect().right;
  };

  // Texts of a box: inside it, and inside whatever clips them on the way, unless an ellipsis shows the cut.
  for (const box of view.querySelectorAll(boxes)) {
    if (!shown(box)) continue;
    for (const t of texts(box)) {
      let r = textRect(t);
      const what = JSON.stringify(t.data.trim().slice(0, 24));
      for (let a = t.parentElement; a; a = a.parentElement) {
        const cs = getComputedStyle(a);
        const ar = a.getBoundingClientRect();
        const last = a === box;
        const clipsX = last || cs.overflowX !== 'visible';
        const clipsY = last || cs.overflowY !== 'visible';
        const scrolls = /auto|scroll/.test(cs.overflowY);
        const outX = r.left < ar.left - tol || r.right > ar.right + tol;
        const outY = r.top < ar.top - tol || r.bottom > ar.bottom + tol;
        const ellipsis = (cs.textOverflow === 'ellipsis' && clipsX) || cs.webkitLineClamp !== 'none';
        if (clipsX && outX && !ellipsis) {
          out.push(`${what} is cut by ${name(a)} across`);
          break;
        }
        if (clipsY && outY && !scrolls && cs.webkitLineClamp === 'none') {
          out.push(`${what} is cut by ${name(a)} down`);
          break;
        }
        if (ellipsis && (outX || outY)) {
          if (spare(a) > 8) out.push(`${what} ends in an ellipsis with room to spare in ${name(a.parentElement)}`);
          r = ar;
        } else if (scrolls) r = ar;
        if (last) break;
      }
    }
  }

  // Texts inside a ring stay inside its inner circle.
  for (const ring of view.querySelectorAll('.ring')) {
    const c = ring.querySelector('circle');
    const rr = ring.getBoundingClientRect();
    const inner = Number(c.getAttribute('r')) - Number(c.getAttribute('stroke-width')) / 2;
    const cx = rr.left + rr.width / 2;
    const cy = rr.top + rr.height / 2;
    for (const t of texts(ring)) {
      const r = textRect(t);
      const far = Math.max(...[[r.left, r.top], [r.right, r.top], [r.left, r.bottom], [r.right, r.bottom]]
        .map(([x, y]) => Math.hypot(x - cx, y - cy)));
      if (far > inner + tol) out.push(`${JSON.stringify(t.data.trim())} crosses its ring`);
    }
  }

  // Every rail button inside the rail, the rail inside the panel.
  const pr = panel.getBoundingClientRect();
  for (const b of panel.querySelectorAll('.rail > button')) {
    const r = b.getBoundingClientRect();
    if (r.top < pr.top - tol || r.bottom > pr.bottom + tol || r.bottom > b.parentElement.getBoundingClientRect().bottom + tol) {
      out.push(`rail button ${b.getAttribute('aria-label')} lies outside the panel`);
    }
  }

  // Tabs: each label on one line, whole, inside the view.
  const vr = view.getBoundingClientRect();
  for (const tab of view.querySelectorAll('.seg > button, [role="tablist"] > button')) {
    const r = tab.getBoundingClientRect();
    const label = tab.textContent.trim();
    if (r.left < vr.left - tol || r.right > vr.right + tol) out.push(`tab ${label} lies outside the view`);
    for (const t of texts(tab)) {
      const range = document.createRange();
      range.selectNodeContents(t);
      const lines = new Set([...range.getClientRects()].map((q) => Math.round(q.top)));
      const tr = range.getBoundingClientRect();
      if (lines.size > 1) out.push(`tab ${label} wraps`);
      if (tr.left < r.left - tol || tr.right > r.right + tol) out.push(`tab ${label} is cut`);
    }
    for (const svg of tab.querySelectorAll('svg')) {
      if (svg.getBoundingClientRect().width < Number(svg.getAttribute('width')) - tol) out.push(`tab ${label} squashes its icon`);
    }
  }

  // A field's hint wider than the field ends with an ellipsis.
  const ctx = document.createElement('canvas').getContext('2d');
  for (const field of view.querySelectorAll('input[placeholder], textarea[placeholder]')) {
    if (!shown(field) || field.value) continue;
    const cs = getComputedStyle(field);
    const ph = getComputedStyle(field, '::placeholder');
    ctx.font = `${ph.fontStyle} ${ph.fontWeight} ${ph.fontSize} ${ph.fontFamily}`;
    ctx.letterSpacing = ph.letterSpacing === 'normal' ? '0px' : ph.letterSpacing;
    const room = field.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    const wide = ctx.measureText(field.placeholder).width;
    if (wide > room + tol && cs.textOverflow !== 'ellipsis') out.push(`the hint "${field.placeholder.slice(0, 24)}" is cut`);
  }
  return out;
};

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
  ['calendar', 's', 'terminal', 'id'],
  ['music', 's', 'paper', 'en'],
];

/** Per view: what shows it has settled, and the boxes whose texts must stay inside them. */
const layoutViews = {
  home: { ready: '.b-market .mini-row', boxes: '.card' },
  market: { ready: '.mrow', boxes: '.mrow, .mk-detail' },
  focus: { ready: '.sw .sw-t', boxes: '.card' },
  ai: { ready: '.ai-msgs .msg', boxes: '.bubble' },
  tools: { ready: '.tools-body > *', boxes: '.tool-row, .card, .deck-btn' },
  prayer: { ready: '.pr-row', boxes: '.pr-left, .pr-row' },
  settings: { ready: '.st-row', boxes: '.st-row, .theme' },
  calendar: { ready: '.cal-grid', boxes: '.cal-l, .cal-r' },
  music: { ready: '.music-l', boxes: '.music-l, .card' },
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
  /** A tab on the filled profile at a size, theme and language, its panel open; `host` is installed first. */
  async function openFilled([size, theme, lang], host) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    if (host) await page.addInitScript(host);
    await page.addInitScript(storeUser, filledUser({ size, theme, lang, now: pageClockStart.getTime() }));
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForSelector('#root .stage .pill');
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

  it('lets nothing of a filled view cross its edge, leave the panel or wrap a tab', async () => {
    const found = [];
    for (const [view, ...profile] of layoutRows) {
      const page = await openFilled(profile);
      const { boxes } = await show(page, view);
      const problems = await page.evaluate(layoutProblems, boxes);
      found.push(...problems.map((p) => `${view} ${profile.join(' ')}: ${p}`), ...page.problems);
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

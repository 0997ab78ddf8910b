// The look in Debian's Chromium: theme properties per theme, the accent
// override, the four typefaces, the decorations and motion off. Runs on the
// built look gallery (dist/gallery) and the built page (dist/ui), with
// screenshots of the squared terminal controls in $NIMBARA_SHOTS (or a fresh
// temporary folder) for a look.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serveDir } from './server.mjs';
import { isServiceRequest, routeServices } from './webFixtures.mjs';

const dist = fileURLToPath(new URL('../../dist/', import.meta.url));
const shots = process.env.NIMBARA_SHOTS || mkdtempSync(join(tmpdir(), 'nimbara-look-'));
const ids = ['parang', 'kawung', 'megamendung', 'signal', 'obsidian', 'glass', 'terminal', 'paper', 'aurora'];

// Theme values, one column per theme in the order of `ids`.
const table = {
  '--pop': ['#2b1a0e', '#101c44', '#2b0c18', '#0d1426', '#121214', '#2a2f4d', '#03150b', '#fbf7ee', '#1c1440'],
  '--fg': ['#f8ecd2', '#f7f2e4', '#f9eadf', '#e9eefb', '#f5f5f7', '#fff', '#7dffb0', '#2b2620', '#f1ecff'],
  '--fg-2': ['#c9ad82', '#a9b6de', '#d4a29b', '#8c97b3', '#8e8e93', '#ffffffa3', '#3f9d68', '#7d7160', '#a79fcf'],
  '--line': ['#e3ae4b4d', '#f0c75e4d', '#6ab0ff57', '#8ca0d22e', '#ffffff1f', '#ffffff38', '#39ff884d', '#2b26202e', '#beaaff38'],
  '--line-soft': ['#e3ae4b29', '#f0c75e29', '#6ab0ff2e', '#8ca0d217', '#ffffff0f', '#ffffff1c', '#39ff8826', '#2b262017', '#beaaff1c'],
  '--panel': ['#3a2413', '#1b2e66', '#471428', '#7896ff0e', '#111113', '#ffffff1a', '#39ff880d', '#2b26200e', '#ffffff13'],
  '--panel-h': ['#4a2f19', '#243b7e', '#5a1b33', '#7896ff1c', '#1c1c1f', '#ffffff2e', '#39ff881c', '#2b26201c', '#ffffff21'],
  '--accent': ['#e3ae4b', '#f0c75e', '#6ab0ff', '#2de2a7', '#a3e635', '#8ab4ff', '#39ff88', '#c8553d', '#a78bfa'],
  '--on-accent': ['#2b1a0e', '#101c44', '#08172e', '#04140e', '#0a1200', '#07142e', '#00150a', '#fff', '#12062e'],
  '--up': ['#98d985', '#6fe3b3', '#7fe3ad', '#2de2a7', '#30d158', '#5ef0b0', '#39ff88', '#2e7d4f', '#34d399'],
  '--down': ['#ff8573', '#ff8c8c', '#ff8780', '#ff5d73', '#ff453a', '#ff7a8a', '#ff4d4d', '#c0392b', '#fb7185'],
  '--gold': ['#f4cf6a', '#f6d77e', '#ffd283', '#ffcf5c', '#ffd60a', '#ffd479', '#ffb000', '#a8741a', '#fcd34d'],
  '--warn': ['#f2ac4c', '#f3b563', '#ffb36b', '#ffb454', '#ff9f0a', '#ffb86b', '#ffb000', '#c77700', '#fdba74'],
  '--rcard': ['10px', '14px', '14px', '14px', '16px', '18px', '2px', '16px', '18px'],
};

// Pill corner radii (closed, peek, open) in the notch and float shapes.
const radii = {
  default: { notch: ['20px', '26px', '34px'], float: ['22px', '28px', '34px'] },
  glass: { notch: ['22px', '26px', '34px'], float: ['22px', '28px', '34px'] },
  terminal: { notch: ['4px', '6px', '8px'], float: ['4px', '6px', '8px'] },
};

const rgb = (hex) => {
  const h = hex.slice(1);
  const full = h.length <= 4 ? [...h].map((c) => c + c).join('') : h;
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16));
  return `rgb(${r}, ${g}, ${b})`;
};

describe('look', () => {
  const servers = {};
  let browser;
  let context;

  before(async () => {
    for (const dir of ['ui', 'gallery']) {
      assert.ok(existsSync(join(dist, dir, 'index.html')), `dist/${dir} is missing: run \`npm run build\` first`);
    }
    // Each build is served from the root of its own origin, as the host does.
    servers.ui = await serveDir(join(dist, 'ui'));
    servers.gallery = await serveDir(join(dist, 'gallery'));
    browser = await launchChromium({ viewport: { width: 900, height: 900 } });
    ({ context } = browser);
    // The weather the page asks for itself comes from the fixtures.
    await routeServices(context);
  });

  after(async () => {
    await browser?.close();
    await servers.ui?.close();
    await servers.gallery?.close();
  });

  /** Opens a built page ("ui" or "gallery") and records requests that leave its origin and failed loads. */
  async function open(path) {
    const [build, query = ''] = path.split('/');
    const server = servers[build];
    const page = await context.newPage();
    const problems = [];
    // Read from the requests, not the page's resource timings: the page's clock is a test one,
    // which answers those with an empty list.
    const fontUrls = [];
    page.on('request', (req) => {
      if (/\.woff2?$/.test(new URL(req.url()).pathname)) fontUrls.push(req.url());
      const own = req.url().startsWith(server.url) || req.url().startsWith('data:') || isServiceRequest(req.url());
      if (!own) problems.push(`foreign: ${req.url()}`);
    });
    page.on('requestfailed', (req) => problems.push(`failed: ${req.url()}`));
    page.on('pageerror', (err) => problems.push(`pageerror: ${err.message}`));
    page.on('response', (res) => {
      if (res.status() >= 400 && !res.url().endsWith('/favicon.ico')) problems.push(`HTTP ${res.status()}: ${res.url()}`);
    });
    await page.goto(server.url + query, { waitUntil: 'load' });
    await page.waitForSelector('.stage', { state: 'attached' });
    return { page, problems, fontUrls };
  }

  it('sets every theme value of the table on the stage', async () => {
    const { page, problems } = await open('gallery/');
    const got = await page.evaluate(
      ({ ids, props }) =>
        Object.fromEntries(
          ids.map((id) => {
            const cs = getComputedStyle(document.querySelector(`.stage[data-theme="${id}"]`));
            return [id, props.map((p) => cs.getPropertyValue(p).trim())];
          }),
        ),
      { ids, props: Object.keys(table) },
    );
    for (const [i, id] of ids.entries()) {
      assert.deepEqual(got[id], Object.values(table).map((col) => col[i]), id);
    }
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('draws each theme with its background, text, fonts, shadow and radii', async () => {
    // Motion off: the shape switch below must not start a radius transition.
    const { page } = await open('gallery/?motion=off');
    const styles = await page.evaluate((ids) => {
      const out = {};
      for (const id of ids) {
        const stage = document.querySelector(`.stage[data-theme="${id}"]`);
        const pill = (mode) => getComputedStyle(stage.querySelector(`.pill[data-mode="${mode}"]`));
        const radius = () => ['closed', 'peek', 'open'].map((m) => pill(m).borderBottomLeftRadius);
        const notch = radius();
        const topLeft = pill('closed').borderTopLeftRadius;
        stage.dataset.shape = 'float';
        const float = radius();
        const floatTop = pill('closed').borderTopLeftRadius;
        stage.dataset.shape = 'notch';
        const cs = getComputedStyle(stage);
        out[id] = {
          background: pill('closed').backgroundColor,
          image: pill('closed').backgroundImage,
          shadow: pill('closed').boxShadow,
          textShadow: pill('closed').textShadow,
          color: cs.color,
          font: cs.fontFamily,
          num: getComputedStyle(stage.querySelector('.num')).fontFamily,
          head: getComputedStyle(stage.querySelector('h1')).fontFamily,
          card: getComputedStyle(stage.querySelector('.card')).borderTopLeftRadius,
          btn: getComputedStyle(stage.querySelector('.btn')).borderTopLeftRadius,
          seg: getComputedStyle(stage.querySelector('.seg')).borderTopLeftRadius,
          knob: getComputedStyle(stage.querySelector('.toggle .knob')).borderTopLeftRadius,
          notch,
          topLeft,
          float,
          floatTop,
        };
      }
      return out;
    }, ids);
    const inter = '"Inter Variable", Inter, system-ui, sans-serif';
    const fraunces = '"Fraunces Variable", Fraunces, Georgia, serif';
    const geist = '"Geist Mono", ui-monospace, monospace';
    const jetbrains = '"JetBrains Mono", ui-monospace, monospace';
    for (const id of ids) {
      const s = styles[id];
      const terminal = id === 'terminal';
      assert.equal(s.color, rgb(table['--fg'][ids.indexOf(id)]), `${id} text`);
      assert.equal(s.font, terminal ? jetbrains : inter, `${id} interface font`);
      assert.equal(s.num, terminal ? jetbrains : geist, `${id} numbers font`);
      assert.equal(s.head, terminal ? jetbrains : ['parang', 'kawung', 'paper'].includes(id) ? fraunces : inter, `${id} heading font`);
      assert.equal(s.card, table['--rcard'][ids.indexOf(id)], `${id} card radius`);
      const r = radii[id] ?? radii.default;
      assert.deepEqual(s.notch, r.notch, `${id} notch radii`);
      assert.equal(s.topLeft, '0px', `${id} notch hangs from the top`);
      assert.deepEqual(s.float, r.float, `${id} float radii`);
      assert.equal(s.floatTop, r.float[0], `${id} float rounds the top too`);
      // Terminal squares the controls; the others keep their own corners.
      assert.deepEqual([s.btn, s.seg, s.knob], terminal ? ['2px', '2px', '2px'] : ['10px', '11px', '50%'], `${id} controls`);
      assert.equal(s.textShadow, terminal ? 'rgba(57, 255, 136, 0.4) 0px 0px 6px' : 'none', `${id} text shadow`);
      if (['parang', 'kawung', 'megamendung'].includes(id)) assert.equal(s.shadow, 'none', `${id} shadow`);
      else assert.notEqual(s.shadow, 'none', `${id} shadow`);
    }
    // Solid backgrounds; signal and glass paint a gradient instead.
    assert.equal(styles.paper.background, 'rgb(246, 240, 228)');
    assert.equal(styles.obsidian.background, 'rgb(0, 0, 0)');
    assert.equal(styles.signal.image, 'linear-gradient(rgb(11, 18, 34), rgb(6, 10, 20))');
    assert.match(styles.glass.image, /^linear-gradient\(155deg, rgba\(86, 95, 140, 0\.8\) 0%/);
    assert.match(styles.obsidian.shadow, /rgba\(255, 255, 255, 0\.07\) 0px 0px 0px 1px/);
    await page.close();
  });

  it('follows the edge colour in the signal outline', async () => {
    const { page } = await open('gallery/?theme=signal&motion=off');
    const shadow = await page.evaluate(() => {
      const stage = document.querySelector('.stage');
      stage.style.transition = 'none';
      stage.style.setProperty('--edge', '#ff0000');
      return getComputedStyle(stage.querySelector('.pill')).boxShadow;
    });
    assert.match(shadow, /^color\(srgb 1 0 0 \/ 0\.55\) 0px 0px 0px 1px, color\(srgb 1 0 0 \/ 0\.13\) 0px 0px 26px 0px inset$/);
    await page.close();
  });

  it('lets a chosen accent win everywhere inside the stage while text on it keeps the theme colour', async () => {
    const { page } = await open('gallery/?theme=kawung&accent=%23ff6b9d&motion=off');
    const got = await page.evaluate(() => {
      const stage = document.querySelector('.stage');
      const on = getComputedStyle(stage.querySelector('.toggle.on'));
      const knob = getComputedStyle(stage.querySelector('.toggle.on .knob'));
      const ring = getComputedStyle(stage.querySelector('.pill[data-mode="open"] .pill-fx > :last-child'));
      const seg = getComputedStyle(stage.querySelector('.seg > .on'));
      return { track: on.backgroundColor, knob: knob.backgroundColor, ring: ring.boxShadow, seg: [seg.backgroundColor, seg.color] };
    });
    assert.equal(got.track, 'rgb(255, 107, 157)');
    assert.equal(got.knob, 'rgb(16, 28, 68)');
    assert.equal(got.ring, 'rgb(255, 107, 157) 0px 0px 0px 2px inset');
    assert.deepEqual(got.seg, ['rgb(255, 107, 157)', 'rgb(16, 28, 68)']);
    await page.close();
  });

  it('carries the stored accent onto the program page and drops it when cleared', async () => {
    const { page, problems } = await open('ui/');
    await page.evaluate(() =>
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ theme: 'kawung', accent: '#ff6b9d' })),
    );
    await page.reload({ waitUntil: 'load' });
    const read = () =>
      page.evaluate(() => {
        const cs = getComputedStyle(document.querySelector('.stage'));
        return [cs.getPropertyValue('--accent'), cs.getPropertyValue('--on-accent')];
      });
    assert.deepEqual(await read(), ['#ff6b9d', '#101c44']);
    await page.evaluate(() => localStorage.setItem('nimbara.settings.v1', JSON.stringify({ theme: 'kawung', accent: '' })));
    await page.reload({ waitUntil: 'load' });
    assert.deepEqual(await read(), ['#f0c75e', '#101c44']);
    await page.evaluate(() => localStorage.clear());
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('gives the command box, the market rows and the symbol field the terminal theme’s square corners, and their own elsewhere', async () => {
    const { page, problems } = await open('ui/');
    const corners = async (theme) => {
      await page.evaluate((t) => {
        localStorage.clear();
        localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', theme: t, motion: false }));
      }, theme);
      await page.reload({ waitUntil: 'load' });
      const ui = (patch) => page.evaluate((p) => window.__nimbaraTest.uiStore.set(p), patch);
      await ui({ mode: 'open', view: 'home', pinned: true });
      const box = await page.waitForSelector('.cmd-in');
      const cmd = await box.evaluate((el) => getComputedStyle(el).borderTopLeftRadius);
      await page.screenshot({ path: join(shots, `look-${theme}-home.png`) });
      await ui({ view: 'market' });
      const row = await page.waitForSelector('.mrow');
      const mrow = await row.evaluate((el) => getComputedStyle(el).borderTopLeftRadius);
      // The symbol field, before the settings view (which shows the same field) was ever opened.
      const field = await page.$eval('.addsym', (el) => getComputedStyle(el).borderTopLeftRadius);
      await page.screenshot({ path: join(shots, `look-${theme}-market.png`) });
      return [cmd, mrow, field];
    };
    assert.deepEqual(await corners('terminal'), ['2px', '2px', '2px']);
    assert.deepEqual(await corners('obsidian'), ['12px', '11px', '11px']);
    await page.evaluate(() => localStorage.clear());
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('loads the four typefaces from the page origin', async () => {
    const { page, problems, fontUrls } = await open('ui/');
    const fonts = await page.evaluate(async () => {
      const families = {
        'Inter Variable': ['400', '650'],
        'Fraunces Variable': ['400', '700'],
        'Geist Mono': ['400', '500', '600'],
        'JetBrains Mono': ['400', '600'],
      };
      const out = {};
      for (const [family, weights] of Object.entries(families)) {
        out[family] = {};
        for (const w of weights) {
          const font = `${w} 16px "${family}"`;
          const loaded = await document.fonts.load(font, 'Rp 1.234,56 Ảnh Ωж');
          out[family][w] = { loaded: loaded.length, check: document.fonts.check(font, 'Rp 1.234,56') };
        }
      }
      const faces = [...document.fonts].map((f) => `${f.family.replaceAll('"', '')} ${f.weight} ${f.style}`);
      return { out, faces };
    });
    for (const [family, weights] of Object.entries(fonts.out)) {
      for (const [w, r] of Object.entries(weights)) {
        assert.ok(r.loaded > 0, `${family} ${w} has no face`);
        assert.equal(r.check, true, `${family} ${w} not ready`);
      }
    }
    const count = (prefix) => fonts.faces.filter((f) => f.startsWith(prefix)).length;
    assert.equal(fonts.faces.length, 40);
    assert.deepEqual(
      [count('Inter Variable 100 900'), count('Fraunces Variable 100 900'), count('Geist Mono'), count('JetBrains Mono')],
      [7, 3, 18, 12],
    );
    assert.ok(fonts.faces.every((f) => f.endsWith(' normal')), 'upright faces only');
    assert.ok(fontUrls.length > 0);
    for (const url of fontUrls) assert.ok(url.startsWith(`${servers.ui.url}assets/`), url);
    assert.deepEqual(problems, []);
    await page.close();
  });

  it('shows the decorations each theme draws and hides them in thin mode', async () => {
    const { page } = await open('gallery/?motion=off');
    const shown = await page.evaluate((ids) =>
      Object.fromEntries(
        ids.map((id) => {
          const stage = document.querySelector(`.stage[data-theme="${id}"]`);
          const fx = stage.querySelector('.pill[data-mode="open"] .pill-fx');
          const thin = stage.querySelector('.pill[data-mode="thin"] .pill-fx');
          return [
            id,
            {
              children: [...fx.children].map((c) => getComputedStyle(c).display),
              z: getComputedStyle(fx).zIndex,
              thin: getComputedStyle(thin).display,
              pointer: getComputedStyle(fx).pointerEvents,
            },
          ];
        }),
      ),
    ids);
    for (const id of ids) {
      const s = shown[id];
      assert.deepEqual(s.children, id === 'obsidian' ? ['none', 'none'] : ['block', 'block'], id);
      assert.equal(s.z, id === 'terminal' ? '5' : 'auto', `${id} layer order`);
      assert.equal(s.thin, 'none', `${id} thin`);
      assert.equal(s.pointer, 'none', `${id} pointer`);
    }
    await page.close();
  });

  it('keeps every icon drawing inside its 24 × 24 box, line width included', async () => {
    const { page } = await open('gallery/?theme=obsidian&motion=off');
    const boxes = await page.evaluate(() =>
      [...document.querySelectorAll('[data-icon]')].map((el) => {
        const b = el.querySelector('path').getBBox();
        return { name: el.dataset.icon, x0: b.x, y0: b.y, x1: b.x + b.width, y1: b.y + b.height, w: b.width, h: b.height };
      }),
    );
    assert.equal(boxes.length, 65);
    const half = 1.8 / 2;
    for (const b of boxes) {
      assert.ok(b.w > 4 || b.h > 4, `${b.name} draws almost nothing`);
      assert.ok(b.x0 >= half - 0.01 && b.y0 >= half - 0.01, `${b.name} leaves the grid at the top left`);
      assert.ok(b.x1 <= 24 - half + 0.01 && b.y1 <= 24 - half + 0.01, `${b.name} leaves the grid at the bottom right`);
    }
    await page.close();
  });

  describe('motion', () => {
    /** Every CSS animation inside the stages, pseudo-elements included. */
    const animations = (page) =>
      page.evaluate(() =>
        [...document.querySelectorAll('.stage')].flatMap((stage) =>
          stage.getAnimations({ subtree: true }).map((a) => {
            const t = a.effect.getComputedTiming();
            return { name: a.animationName, duration: t.duration, iterations: t.iterations, state: a.playState };
          }),
        ),
      );

    it('runs the theme loops, equalizer and spinner while motion is on', async () => {
      const { page } = await open('gallery/');
      const names = new Set((await animations(page)).filter((a) => a.iterations === Infinity).map((a) => a.name));
      for (const name of ['sigdot', 'shine', 'scan', 'aur', 'eq', 'spin']) assert.ok(names.has(name), `${name} not looping`);
      await page.close();
    });

    it('stops every loop after one 1 ms run when motion is off', async () => {
      const { page } = await open('gallery/');
      // The loops are taken while they run: once switched, a run already past its 1 ms has ended
      // and, having no fill, is no longer listed, so a list taken afterwards depends on how far
      // the page had got.
      const running = await page.evaluate(() => {
        const stages = [...document.querySelectorAll('.stage')];
        const all = stages.flatMap((s) => s.getAnimations({ subtree: true }));
        stages.forEach((s) => (s.dataset.motion = 'off'));
        document.getAnimations(); // brings the styles, and with them the animations taken, up to date
        window.__motionOff = all;
        return all.map((a) => {
          const t = a.effect.getComputedTiming();
          return { name: a.animationName, duration: t.duration, iterations: t.iterations };
        });
      });
      assert.ok(running.length > 0);
      for (const a of running) {
        assert.equal(a.duration, 1, `${a.name} duration`);
        assert.equal(a.iterations, 1, `${a.name} loops`);
      }
      // Each run settles when the page's frames get to it; the limit only stops a loop that never does.
      await page.evaluate(() =>
        Promise.race([
          Promise.allSettled(window.__motionOff.map((a) => a.finished)),
          new Promise((resolve) => setTimeout(resolve, 10000)),
        ]),
      );
      const still = (await animations(page)).filter((a) => a.state !== 'finished');
      assert.deepEqual(still, []);
      // The equalizer rests at its idle height rather than mid-cycle.
      const bar = await page.evaluate(() => getComputedStyle(document.querySelector('.eq.on > i')).height);
      assert.equal(bar, '3px');
      await page.close();
    });

    it('plays an entry animation to its end at once when motion is off', async () => {
      const { page } = await open('gallery/?theme=paper&motion=off');
      const state = await page.evaluate(async () => {
        const el = document.createElement('div');
        el.style.animation = 'slotin 0.4s cubic-bezier(.2,.8,.2,1)';
        el.textContent = 'new';
        document.querySelector('.stage').append(el);
        const [a] = el.getAnimations();
        const duration = a.effect.getComputedTiming().duration;
        await a.finished;
        return { duration, opacity: getComputedStyle(el).opacity };
      });
      assert.deepEqual(state, { duration: 1, opacity: '1' });
      await page.close();
    });
  });
});

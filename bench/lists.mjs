// Long stored lists: the built page in Debian's Chromium, started on a storage
// holding 10 or 10,000 tasks and 10 or 10,000 chat messages. Prints, for each,
// the milliseconds from the page's start to the island drawn, and from asking
// for the view to its rows drawn (the first opening, which also fetches the
// view's code, then the median of five more), with the large case's ratio to
// the small one. Goal: every view open under 1 s and under 5x the small case.
//
// Then each list without a cap on 10,000 stored entries, scrolled to its end
// page by page: the web process's resident memory once the view is open and
// at the end (each after a garbage collection), the longest frame of the
// view's opening (the median of five) and on the way to the end (with the
// length 9 frames in 10 stay under: on a busy machine the single longest is the
// other programs' as much as the page's), and the rows drawn at the end; each
// list in a browser of its own allowed one renderer. NIMBARA_LISTS_BASELINE names the
// build of an earlier tree (`npx vite build --outDir DIR` there), whose figures
// are printed beside this tree's, from the same run. Goal: memory at the end
// within 1.5x the opening's, 9 frames in 10 within 2x the opening's longest.
//
//   npm run build && npm run bench:lists
import { chromiumArgs, dist, launchPage, watchedPage } from '../tests/browser/chromium.mjs';
import { listPage, longListSize, longLists, scrollToTheEnd } from '../tests/browser/longListCases.mjs';
import { rendererMiB } from './processMemory.mjs';

const cases = [
  { name: 'focus view', view: 'focus', rows: '.todo', field: 'todos', entry: (i) => ({ id: `t${i}`, text: `task ${i}`, done: i % 7 === 0, createdAt: 1_700_000_000_000 + i }) },
  { name: 'assistant', view: 'ai', rows: '.bubble', field: 'chat', entry: (i) => ({ role: i % 2 ? 'assistant' : 'user', content: `message ${i} `.repeat(8), at: 1_700_000_000_000 + i }) },
];
const sizes = [10, 10_000];

/** In the page: asks for the view and answers the milliseconds until its rows are drawn and painted. */
function openView({ view, rows }) {
  const test = window.__nimbaraTest;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  return (async () => {
    test.uiStore.set({ mode: 'closed' });
    await frame();
    await frame();
    const start = performance.now();
    test.uiStore.set({ mode: 'open', view, pinned: true });
    while (!document.querySelector(`.open .view ${rows}`)) await frame();
    await frame();
    return performance.now() - start;
  })();
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** The opening figures of each case and size on the build in `dir`. */
async function opening(dir) {
  // The machine's own clock, so the page's performance.now() counts from its navigation.
  const browser = await launchPage({ dir, viewport: { width: 860, height: 470 }, clock: null });
  const results = {};
  try {
    for (const c of cases) {
      for (const n of sizes) {
        const page = await watchedPage(browser.context);
        const data = { [c.field]: Array.from({ length: n }, (_, i) => c.entry(i)) };
        // Seeded before any page script, so no page of an earlier load writes over it.
        await page.addInitScript((text) => {
          window.__NIMBARA__ = { platform: 'linux', invoke: async () => null, listen: async () => () => {} };
          localStorage.clear();
          localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', slots: ['clock'] }));
          localStorage.setItem('nimbara.data.v1', text);
        }, JSON.stringify(data));
        await page.goto(browser.server.url);
        await page.waitForSelector('.stage .pill');
        const started = await page.evaluate(() => performance.now());
        const first = await page.evaluate(openView, { view: c.view, rows: c.rows });
        const again = [];
        for (let i = 0; i < 5; i++) again.push(await page.evaluate(openView, { view: c.view, rows: c.rows }));
        const drawn = await page.locator(`.open .view ${c.rows}`).count();
        if (page.problems.length > 0) throw new Error(`page problems: ${page.problems.join('; ')}`);
        results[`${c.name} ${n}`] = { started, first, again: median(again), drawn };
        await page.close();
      }
    }
  } finally {
    await browser.close();
  }
  return results;
}

const builds = [['this tree', dist]];
if (process.env.NIMBARA_LISTS_BASELINE) builds.unshift(['baseline', process.env.NIMBARA_LISTS_BASELINE]);
const named = (text, label) => (builds.length > 1 ? `${text} (${label})` : text);

const ms = (v) => `${v.toFixed(0).padStart(5)} ms`;
for (const [label, dir] of builds) {
  const results = await opening(dir);
  for (const c of cases) {
    const small = results[`${c.name} ${sizes[0]}`];
    const large = results[`${c.name} ${sizes[1]}`];
    for (const n of sizes) {
      const r = results[`${c.name} ${n}`];
      console.log(
        `${named(`${c.name}, ${n} stored`, label).padEnd(40)} start ${ms(r.started)}   open ${ms(r.first)}   again ${ms(r.again)}   rows drawn ${r.drawn}`,
      );
    }
    const ratio = large.first / small.first;
    const ok = large.first < 1000 && ratio < 5;
    console.log(
      `${named(`${c.name}: large / small`, label).padEnd(40)} open ${ratio.toFixed(2)}x   again ${(large.again / small.again).toFixed(2)}x   (goal: under 1 s and under 5x) ${ok ? 'met' : 'NOT MET'}`,
    );
  }
}

/** Resident MiB of the page's renderer, after a garbage collection. */
async function pageMiB(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.detach();
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  return rendererMiB();
}

/** In the page: the longest frame of the view's opening (its code already fetched), from asking to its rows painted, in ms. */
function openingFrame({ ui, row }) {
  const test = window.__nimbaraTest;
  let last = performance.now();
  let slowest = 0;
  const frame = () =>
    new Promise((resolve) =>
      requestAnimationFrame((at) => {
        slowest = Math.max(slowest, at - last);
        last = at;
        resolve();
      }),
    );
  return (async () => {
    test.uiStore.set({ mode: 'closed' });
    await frame();
    await frame();
    slowest = 0;
    last = performance.now();
    test.uiStore.set({ mode: 'open', pinned: true, ...ui });
    while (!document.querySelector(row)) await frame();
    await frame();
    await frame();
    return slowest;
  })();
}

/** One long list on the build in `dir`, in a browser of its own with one renderer: memory, frames, rows. */
async function scrolled(dir, list) {
  const browser = await launchPage({ dir, viewport: { width: 860, height: 470 }, args: [...chromiumArgs, '--renderer-process-limit=1'] });
  try {
    const page = await listPage(browser.context, browser.server.url, list);
    const opened = await pageMiB(page);
    const openings = [];
    for (let i = 0; i < 5; i++) openings.push(await page.evaluate(openingFrame, { ui: list.ui, row: list.row }));
    const firstFrames = median(openings);
    const frames = await page.evaluate(scrollToTheEnd, list.scroller);
    const slowest = frames.at(-1);
    const p90 = frames[Math.floor(0.9 * (frames.length - 1))];
    const end = await pageMiB(page);
    const drawn = await page.locator(list.row).count();
    if (page.problems.length > 0) throw new Error(`page problems: ${page.problems.join('; ')}`);
    return { opened, end, firstFrames, slowest, p90, drawn };
  } finally {
    await browser.close();
  }
}

console.log('');
for (const list of longLists) {
  for (const [label, dir] of builds) {
    const f = await scrolled(dir, list);
    const ok = f.end < 1.5 * f.opened && f.p90 < 2 * f.firstFrames;
    console.log(
      `${named(`${list.name}, ${longListSize} to the end`, label).padEnd(44)} MiB open ${f.opened.toFixed(0).padStart(4)}   at end ${f.end.toFixed(0).padStart(4)}   ` +
        `slowest frame open ${ms(f.firstFrames)}, to the end ${ms(f.slowest)} (9 in 10 under ${ms(f.p90)})   rows drawn ${String(f.drawn).padStart(5)}   ` +
        `(goal: memory within 1.5x, 9 frames in 10 within 2x the opening's slowest) ${ok ? 'met' : 'NOT MET'}`,
    );
  }
}

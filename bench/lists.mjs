// Long stored lists: the built page in Debian's Chromium, started on a storage
// holding 10 or 10,000 tasks and 10 or 10,000 chat messages. Prints, for each,
// the milliseconds from the page's start to the island drawn, and from asking
// for the view to its rows drawn (the first opening, which also fetches the
// view's code, then the median of five more), with the large case's ratio to
// the small one. Goal: every view open under 1 s and under 5x the small case.
//
//   npm run build && npm run bench:lists
import { launchPage, watchedPage } from '../tests/browser/chromium.mjs';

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

// The machine's own clock, so the page's performance.now() counts from its navigation.
const browser = await launchPage({ viewport: { width: 860, height: 470 }, clock: null });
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

const ms = (v) => `${v.toFixed(0).padStart(5)} ms`;
for (const c of cases) {
  const small = results[`${c.name} ${sizes[0]}`];
  const large = results[`${c.name} ${sizes[1]}`];
  for (const n of sizes) {
    const r = results[`${c.name} ${n}`];
    console.log(
      `${`${c.name}, ${n} stored:`.padEnd(30)} start ${ms(r.started)}   open ${ms(r.first)}   again ${ms(r.again)}   rows drawn ${r.drawn}`,
    );
  }
  const ratio = large.first / small.first;
  const ok = large.first < 1000 && ratio < 5;
  console.log(`${`${c.name}: large / small`.padEnd(30)} open ${ratio.toFixed(2)}x   again ${(large.again / small.again).toFixed(2)}x   (goal: under 1 s and under 5x) ${ok ? 'met' : 'NOT MET'}`);
}

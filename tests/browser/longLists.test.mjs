// Lists without a cap in Debian's Chromium, 10,000 entries each: scrolled to
// the end page by page, a list draws only the rows near what shows, and the
// keyboard still walks its rows, the focused one kept drawn wherever the list
// is scrolled.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { launchPage, pageClockStart, watchedPage } from './chromium.mjs';

const n = 10_000;
const many = (make) => Array.from({ length: n }, (_, i) => make(i));
/** Rows drawn at most, whatever the list: a few blocks near what shows, against 10,000 entries. */
const bound = 250;
const nine = new Date(pageClockStart).setHours(9);
/** Every third task wraps onto several lines. */
const taskText = (i) => `task ${i}${i % 3 ? '' : ' with a note long enough to wrap onto more lines'.repeat(3)}`;

// name, settings, user data, view, a row, the element that scrolls, whether a row holds a control
const lists = [
  ['tasks', {}, { todos: many((i) => ({ id: `t${i}`, text: taskText(i), done: false, createdAt: i })) }, { view: 'focus' }, '.todo', '.todo-list', true],
  ['pinned clips', {}, { clips: many((i) => ({ text: `clip ${i}`, at: i, pinned: true })) }, { view: 'tools', toolsTab: 'clip' }, '.tool-row', '.tools-body', true],
  [
    "a day's events",
    { calendar: { sources: [{ id: 'c', name: 'C', url: 'https://cal.test/c.ics' }], remindMin: 10 } },
    { events: many((i) => ({ id: `e${i}`, title: `event ${i}`, start: nine, end: nine + 60_000, allDay: false, source: 'c' })) },
    { view: 'calendar' },
    '.cal-ev',
    '.cal-list',
    false,
  ],
  ['muted apps', { notif: { enabled: false, hideContent: false, muted: many((i) => `app${i}`) } }, {}, { view: 'settings', settingsTab: 'notif' }, '.nf-muted .wl-i', '.st-body', true],
  ['deck buttons', { deck: many((i) => ({ id: `d${i}`, label: `b${i}`, icon: 'bolt', kind: 'keys', value: 'x' })) }, {}, { view: 'tools', toolsTab: 'deck' }, '.deck-btn', '.tools-body', true],
];

/** In the page: scrolls the list to its end, page after page, until no "more" row is left. */
async function scrollToTheEnd(scroller) {
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const el = document.querySelector(scroller);
  for (let pages = 0; pages < 1000; pages++) {
    el.scrollTop = el.scrollHeight;
    await frame();
    await frame();
    if (!document.querySelector('.more-rows')) break;
  }
  el.scrollTop = el.scrollHeight;
  await frame();
  await frame();
}

describe('long lists in Chromium', () => {
  let browser;

  before(async () => {
    browser = await launchPage({ viewport: { width: 860, height: 470 } });
  });

  after(async () => {
    await browser?.close();
  });

  for (const [name, settings, data, ui, row, scroller, controls] of lists) {
    it(`${name}: scrolled to the end of 10,000, draws a bounded number of rows and keeps the keyboard`, async () => {
      const page = await watchedPage(browser.context);
      await page.addInitScript(
        ([s, d]) => {
          window.__NIMBARA__ = { platform: 'linux', invoke: async () => null, listen: async () => () => {} };
          localStorage.clear();
          localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', slots: ['clock'], ...s }));
          localStorage.setItem('nimbara.data.v1', JSON.stringify(d));
        },
        [settings, data],
      );
      await page.goto(browser.server.url);
      await page.waitForSelector('.stage .pill');
      await page.evaluate((u) => window.__nimbaraTest.uiStore.set({ mode: 'open', pinned: true, ...u }), ui);
      await page.waitForSelector(row);
      const opening = await page.locator(row).count();
      await page.evaluate(scrollToTheEnd, scroller);
      const drawn = await page.locator(row).count();
      assert.ok(drawn <= bound && drawn <= 3 * opening, `${drawn} rows drawn at the end, ${opening} on opening`);
      // The list's own end shows: its last row sits at the bottom of the scrolled box.
      const gapBelow = await page.evaluate(
        ([r, s]) => {
          const rows = document.querySelectorAll(r);
          return document.querySelector(s).getBoundingClientRect().bottom - rows[rows.length - 1].getBoundingClientRect().bottom;
        },
        [row, scroller],
      );
      assert.ok(gapBelow >= 0 && gapBelow < 80, `the last row ends ${gapBelow} px above the box's bottom`);

      if (controls) {
        // Back up the list by keyboard, over more rows than a block holds: every step lands on a shown control of a row.
        const focusable = `${row}:is(button), ${row} button`;
        await page.locator(focusable).last().focus();
        const visited = new Set();
        for (let step = 0; step < 70; step++) {
          await page.keyboard.press('Shift+Tab');
          const at = await page.evaluate(
            ([r, s]) => {
              const el = document.activeElement;
              const box = document.querySelector(s).getBoundingClientRect();
              const rect = el.getBoundingClientRect();
              return { row: el.closest(r)?.textContent ?? null, shown: rect.bottom > box.top && rect.top < box.bottom };
            },
            [row, scroller],
          );
          assert.ok(at.row !== null && at.shown, `step ${step}: focus on ${JSON.stringify(at)}`);
          visited.add(at.row);
        }
        assert.ok(visited.size > 21, `${visited.size} rows walked`);
        // Scrolled back to the top, the focused row stays drawn and focused.
        const focused = await page.evaluate(() => document.activeElement.closest('[data-rows-block]').dataset.rowsBlock);
        await page.evaluate(async (s) => {
          document.querySelector(s).scrollTop = 0;
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        }, scroller);
        const after = await page.evaluate(() => document.activeElement.closest('[data-rows-block]')?.dataset.rowsBlock);
        assert.equal(after, focused);
        assert.ok((await page.locator(row).count()) <= bound);
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});

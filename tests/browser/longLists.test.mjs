// Lists without a cap in Debian's Chromium, 10,000 entries each: scrolled to
// the end page by page, a list draws only the rows near what shows, and the
// keyboard still walks its rows, the focused one kept drawn wherever the list
// is scrolled; a size change keeps the row at the top where it was, Tab steps
// into a block left out, and End takes a list whose rows hold no control to its
// end.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { chromiumArgs, launchPage } from './chromium.mjs';
import { listPage, longLists, scrollToTheEnd } from './longListCases.mjs';

/** Rows drawn at most, whatever the list: a few blocks near what shows, against 10,000 entries. */
const bound = 250;

describe('long lists in Chromium', () => {
  let browser;

  before(async () => {
    // Keys scroll at once, so a walk by End takes a press a page rather than an animation each.
    browser = await launchPage({ viewport: { width: 860, height: 470 }, args: [...chromiumArgs, '--disable-smooth-scrolling'] });
  });

  after(async () => {
    await browser?.close();
  });

  for (const { name, row, scroller, controls, ...list } of longLists) {
    it(`${name}: scrolled to the end of 10,000, draws a bounded number of rows and keeps the keyboard`, async () => {
      const page = await listPage(browser.context, browser.server.url, { row, ...list });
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

  for (const { name, row, scroller, ...list } of longLists) {
    it(`${name}: a size change while scrolled keeps the row at the top`, async () => {
      const page = await listPage(browser.context, browser.server.url, { row, ...list });
      // WebKit, the program's engine, has no scroll anchoring: the list must hold its place itself.
      await page.addStyleTag({ content: `${scroller} { overflow-anchor: none; }` });
      await page.evaluate(async (s) => {
        const el = document.querySelector(s);
        // A few pages down, then back into the middle of what was reached.
        for (let i = 0; i < 12; i++) {
          el.scrollTop = el.scrollHeight;
          await new Promise((resolve) => requestAnimationFrame(resolve));
        }
        el.scrollTop = el.scrollHeight * 0.6;
      }, scroller);
      for (const size of ['s', 'l', 'm']) {
        const place = await page.evaluate(
          async ([r, s, size]) => {
            const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
            const el = document.querySelector(s);
            const top = () => el.getBoundingClientRect().top;
            for (let i = 0; i < 3; i++) await frame();
            const text = [...document.querySelectorAll(r)].find((x) => x.getBoundingClientRect().bottom > top() + 1).textContent;
            window.__nimbaraTest.settingsStore.set({ size });
            // The panel grows or shrinks over a few frames; the list has settled once its box holds.
            let width = -1;
            for (let steady = 0, i = 0; steady < 5 && i < 600; i++) {
              steady = el.clientWidth === width ? steady + 1 : 0;
              width = el.clientWidth;
              await frame();
            }
            const box = [...document.querySelectorAll(r)].find((x) => x.textContent === text)?.getBoundingClientRect();
            return { text, size, off: box ? box.top - top() : null, height: box?.height };
          },
          [row, scroller, size],
        );
        // Within two rows of the top (a grid's rows as tall as its entries).
        assert.ok(place.off !== null && Math.abs(place.off) <= 2 * place.height + 12, JSON.stringify(place));
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  for (const { name, row, scroller, ...list } of longLists.filter((l) => l.controls)) {
    it(`${name}: Tab from a block's last row reaches the next row, Shift+Tab comes back`, async () => {
      const page = await listPage(browser.context, browser.server.url, { row, ...list });
      // Two pages reached, the last row of the first block focused, then the list scrolled back to its top.
      await page.evaluate(async ([r, s]) => {
        const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
        const el = document.querySelector(s);
        for (let i = 0; i < 2; i++) {
          el.scrollTop = el.scrollHeight;
          for (let f = 0; f < 3; f++) await frame();
        }
        el.scrollTop = 0;
        for (let f = 0; f < 3; f++) await frame();
        const rows = [...document.querySelectorAll(r)].filter((x) => x.closest('[data-rows-block]').dataset.rowsBlock === '0');
        const controls = rows[rows.length - 1].querySelectorAll('button');
        (controls.length ? controls[controls.length - 1] : rows[rows.length - 1]).focus();
        el.scrollTop = 0;
        for (let f = 0; f < 3; f++) await frame();
      }, [row, scroller]);
      const at = () =>
        page.evaluate(
          ([r, s]) => {
            const el = document.activeElement;
            const box = document.querySelector(s).getBoundingClientRect();
            const rect = el.getBoundingClientRect();
            const at = el.closest(r);
            const block = el.closest('[data-rows-block]');
            const rows = [...document.querySelectorAll(r)].filter((x) => block?.contains(x));
            const shown = rect.bottom > box.top && rect.top < box.bottom;
            return { block: block?.dataset.rowsBlock, row: at ? rows.indexOf(at) : null, of: rows.length, shown };
          },
          [row, scroller],
        );
      await page.keyboard.press('Tab');
      const next = await at();
      assert.ok(next.block === '1' && next.row === 0 && next.shown, `Tab: ${JSON.stringify(next)}`);
      await page.keyboard.press('Shift+Tab');
      const back = await at();
      assert.ok(back.block === '0' && back.row === back.of - 1 && back.shown, `Shift+Tab: ${JSON.stringify(back)}`);
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }

  for (const { name, row, scroller, ...list } of longLists.filter((l) => !l.controls)) {
    it(`${name}: reached by Tab, End scrolls it to its end`, async () => {
      const page = await listPage(browser.context, browser.server.url, { row, ...list });
      await page.locator(scroller).evaluate((el) => el.previousElementSibling.querySelector('button').focus());
      await page.keyboard.press('Tab');
      let state;
      for (let press = 0; press < 400; press++) {
        await page.keyboard.press('End');
        state = await page.evaluate(
          async ([r, s]) => {
            await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
            const el = document.querySelector(s);
            const rows = document.querySelectorAll(r);
            return {
              atEnd: !el.querySelector('.more-rows') && el.scrollTop >= el.scrollHeight - el.clientHeight - 1,
              gapBelow: el.getBoundingClientRect().bottom - rows[rows.length - 1].getBoundingClientRect().bottom,
              focus: el.contains(document.activeElement),
              scrollTop: el.scrollTop,
              active: document.activeElement.className,
            };
          },
          [row, scroller],
        );
        if (state.atEnd && state.gapBelow >= 0 && state.gapBelow < 80) break;
      }
      assert.ok(state.atEnd && state.gapBelow >= 0 && state.gapBelow < 80 && state.focus, JSON.stringify(state));
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});

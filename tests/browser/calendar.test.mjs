// The calendar in Debian's Chromium: the month view over the preview's demo
// events (with a screenshot), and a subscription added through the settings
// form and synced through a fake host whose download answers from a table.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, pageClockStart } from './chromium.mjs';
import { serveDir } from './server.mjs';

const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));
const shots = process.env.NIMBARA_SHOTS ?? fileURLToPath(new URL('../../dist/shots/', import.meta.url));

/** A fake host: `fetch_text` answers from `feeds` by address, anything else with null; every call is kept. */
function fakeHost(feeds) {
  const calls = [];
  window.__calls = calls;
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      calls.push({ cmd, args });
      if (cmd === 'fetch_text') {
        if (Object.prototype.hasOwnProperty.call(feeds, args.url)) return feeds[args.url];
        throw 'server menjawab HTTP 404';
      }
      return cmd === 'autostart_get' ? false : null;
    },
    listen: async () => () => {},
  };
}

/** UTC basic form of an instant, as iCalendar writes it. */
const stamp = (t) => new Date(t).toISOString().replace(/[-:]/g, '').slice(0, 15) + 'Z';

function feed(now) {
  const event = (uid, title, start, minutes, extra = []) => [
    'BEGIN:VEVENT',
    `UID:${uid}`,
    `SUMMARY:${title}`,
    `DTSTART:${stamp(start)}`,
    `DTEND:${stamp(start + minutes * 60_000)}`,
    ...extra,
    'END:VEVENT',
  ];
  return [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    ...event('a', 'Design review', now + 2 * 3_600_000, 60, ['LOCATION:Room 4']),
    ...event('b', 'Weekly sync', now + 3 * 3_600_000, 30, [
      'RRULE:FREQ=WEEKLY;COUNT=3',
      'DESCRIPTION:Join https://meet.google.com/abc-defg-hij',
    ]),
    'END:VCALENDAR',
  ].join('\r\n');
}

describe('calendar in Chromium', () => {
  let server;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(dist, 'index.html')), 'dist/ui/index.html is missing: run `npm run build` first');
    server = await serveDir(dist);
    browser = await launchChromium({ viewport: { width: 1000, height: 600 } });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
  });

  async function open(feeds) {
    const page = await browser.context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    if (feeds) await page.addInitScript(fakeHost, feeds);
    await page.goto(server.url);
    await page.evaluate(() => {
      localStorage.clear();
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en' }));
    });
    await page.reload();
    await page.waitForSelector('.stage .pill');
    page.problems = problems;
    return page;
  }

  const openOn = (page, view, settingsTab = 'look') =>
    page.evaluate(([v, tab]) => window.__nimbaraTest.uiStore.set({ mode: 'open', view: v, settingsTab: tab, pinned: true }), [view, settingsTab]);

  it('shows the month grid and the demo day in the preview', async () => {
    const page = await open();
    await openOn(page, 'calendar');
    await page.waitForSelector('.calv .cal-ev');
    assert.equal(await page.locator('.cal-d').count(), 42);
    assert.equal(await page.locator('.cal-d.today.sel').count(), 1);
    assert.equal(await page.locator('.cal-wd').first().textContent(), 'Mon');
    const rows = await page.locator('.cal-ev b').allTextContents();
    assert.deepEqual(rows, ['Standup tim', 'Review desain']);
    assert.equal(await page.locator('.cal-ev .cal-join').count(), 1);
    assert.match(await page.locator('.cal-foot').textContent(), /^Synced \d\d:\d\d$/);
    // Laid out as drawn: the grid column is 292 px wide beside the day list.
    const grid = await page.locator('.cal-l').boundingBox();
    assert.equal(Math.round(grid.width), 292);
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: join(shots, 'calendar-month.png') });
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('adds a webcal address in settings, downloads it as https and lists its events; a missing feed is named', async () => {
    const now = pageClockStart.getTime();
    const page = await open({ 'https://example.test/team/basic.ics': feed(now) });
    await openOn(page, 'settings', 'cal');
    await page.fill('.cal-form input >> nth=0', 'Team');
    await page.fill('.cal-url', 'webcal://example.test/team/basic.ics');
    await page.press('.cal-url', 'Enter');
    await page.waitForFunction(() => window.__calls.some((c) => c.cmd === 'fetch_text' && c.args.url.endsWith('.ics')));
    await page.waitForSelector('.cal-status .dim');
    assert.equal(await page.locator('.st-row .st-desc').textContent(), 'example.test');
    assert.match(await page.locator('.cal-status').textContent(), /^4 events in the next 75 days · synced \d\d:\d\d$/);

    await page.fill('.cal-form input >> nth=0', 'Gone');
    await page.fill('.cal-url', 'https://example.test/gone.ics');
    await page.click('text=Add calendar');
    await page.waitForSelector('.cal-status .down');
    assert.equal(await page.locator('.cal-status').textContent(), 'Gone: server responded with HTTP 404');
    // The forecast comes through the same download; only the feeds' addresses count here.
    const urls = await page.evaluate(() =>
      window.__calls.filter((c) => c.cmd === 'fetch_text' && c.args.url.endsWith('.ics')).map((c) => c.args.url),
    );
    assert.deepEqual([...new Set(urls)], ['https://example.test/team/basic.ics', 'https://example.test/gone.ics']);

    await openOn(page, 'calendar');
    await page.waitForSelector('.calv');
    // The page's clock stands at 13:00, so both events fall on the day shown.
    assert.deepEqual(await page.locator('.cal-ev b').allTextContents(), ['Design review', 'Weekly sync']);
    assert.equal(await page.locator('.cal-foot').textContent(), 'Gone: server responded with HTTP 404');
    assert.deepEqual(page.problems, []);
    await page.close();
  });
});

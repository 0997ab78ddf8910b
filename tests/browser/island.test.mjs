// The island in Debian's Chromium against a recording fake host: the order of
// its start-up requests, window sizes that follow alerts, the peek card's
// click targets and a lone title's whole sentence, and every settings control
// writing its setting.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { launchPage, watchedPage } from './chromium.mjs';

/** Installed before any page script: records every call with its time and answers after `delays[cmd]` ms. */
function fakeHost(delays) {
  const calls = [];
  window.__calls = calls;
  window.__answers = [];
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      calls.push({ cmd, args, t: performance.now() });
      const wait = delays[cmd] ?? 0;
      if (wait) await new Promise((r) => setTimeout(r, wait));
      window.__answers.push({ cmd, t: performance.now() });
      return cmd === 'autostart_get' ? false : null;
    },
    listen: async () => () => {},
  };
}

describe('island in Chromium', () => {
  let server;
  let browser;
  let context;

  before(async () => {
    browser = await launchPage({ viewport: { width: 1000, height: 600 } });
    ({ server, context } = browser);
  });

  after(async () => {
    await browser?.close();
  });

  async function open(delays = {}, settings = null) {
    const page = await watchedPage(context);
    await page.addInitScript(fakeHost, delays);
    await page.goto(server.url);
    await page.evaluate((s) => {
      localStorage.clear();
      if (s) localStorage.setItem('nimbara.settings.v1', JSON.stringify(s));
    }, settings);
    await page.reload();
    await page.waitForSelector('.stage .pill');
    return page;
  }

  const calls = (page, cmd) => page.evaluate((c) => window.__calls.filter((x) => !c || x.cmd === c), cmd);
  const ui = (page) => page.evaluate(() => window.__nimbaraTest.uiStore.get());
  const settings = (page) => page.evaluate(() => window.__nimbaraTest.settingsStore.get());

  it('asks for the closed size first, then the wiring requests and the language, and shows the window after the size answer', async () => {
    const page = await open({ set_window_size: 150 });
    await page.waitForFunction(() => window.__calls.filter((c) => c.cmd === 'set_visible').length === 2);
    // Whether the data folder takes writes is asked beside these: once at start, right after the
    // language, and after each write; a page that sees no record asks first whether the folder
    // holds any.
    const all = (await calls(page)).filter((c) => !c.cmd.startsWith('storage_'));
    const cmds = (await calls(page)).map((c) => c.cmd);
    assert.equal(cmds.indexOf('storage_check'), cmds.indexOf('set_language') + 1);
    assert.deepEqual(
      all.map((c) => c.cmd),
      [
        'set_window_size',
        'get_media',
        // The quote loop's first refresh, then the forecast through the host.
        'fetch_quotes',
        'fetch_text',
        'notif_set_enabled',
        'set_hotkey',
        'set_probe_apps',
        'set_visible',
        'set_language',
        'set_visible',
      ],
    );
    assert.deepEqual(all[0].args, { w: 344, h: 38, align: 'center' });
    assert.deepEqual(all[8].args, { lang: 'en' });
    assert.deepEqual(all[9].args, { visible: true });
    // The island's own request waits for the size; the host applies commands in order, so the
    // wiring's earlier one cannot show the window before it has its size either.
    const answered = (await page.evaluate(() => window.__answers)).find((a) => a.cmd === 'set_window_size');
    assert.ok(all[9].t >= answered.t, 'visibility requested before the size was answered');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('grows the window at once for an alert and shrinks it 460 ms after the alert ends', async () => {
    const page = await open();
    await page.waitForFunction(() => window.__calls.length >= 3);
    const id = await page.evaluate(() =>
      window.__nimbaraTest.pushAlert({ icon: 'bell', title: 'Hello', tone: 'up', ttl: 0 }),
    );
    const grown = (await calls(page, 'set_window_size')).at(-1);
    assert.deepEqual(grown.args, { w: 450, h: 86, align: 'center' });
    assert.equal(await page.getAttribute('.pill', 'data-mode'), 'peek');

    const endedAt = await page.evaluate((alertId) => {
      window.__nimbaraTest.dismissAlert(alertId);
      return performance.now();
    }, id);
    assert.equal(await page.getAttribute('.pill', 'data-mode'), 'closed');
    await page.waitForFunction(() => window.__calls.filter((c) => c.cmd === 'set_window_size').length === 3);
    const shrunk = (await calls(page, 'set_window_size')).at(-1);
    assert.deepEqual(shrunk.args, { w: 344, h: 38, align: 'center' });
    const delay = shrunk.t - endedAt;
    assert.ok(delay >= 455 && delay < 900, `shrank after ${delay} ms`);
    await page.close();
  });

  it('gives the peek card three click targets: close, action and body', async () => {
    // Click trigger: resting the pointer on the card must not open the island by itself here.
    const page = await open({}, { trigger: 'click' });
    const push = (action) =>
      page.evaluate(
        (a) => window.__nimbaraTest.pushAlert({ icon: 'bell', title: 'Price', text: 'BTC up', tone: 'up', ttl: 0, action: a }),
        action,
      );

    await push({ label: 'Open', kind: 'view', value: 'market' });
    await page.click('.peek-x');
    await page.waitForTimeout(300);
    assert.deepEqual((await ui(page)).alerts, []);
    assert.equal((await ui(page)).mode, 'closed');

    await push({ label: 'Open', kind: 'view', value: 'market' });
    await page.click('.peek-go');
    let state = await ui(page);
    assert.equal(state.mode, 'open');
    assert.equal(state.view, 'market');
    assert.deepEqual(state.alerts, []);

    await page.keyboard.press('Escape');
    await push(undefined);
    await page.click('.peek-t');
    state = await ui(page);
    assert.equal(state.mode, 'open');
    assert.equal(state.alerts.length, 1);
    await page.close();
  });

  it('shows the whole sentence of a save that storage refused, at every size and in both languages', async () => {
    const sentences = {
      id: 'Penyimpanan penuh: perubahan terakhir tidak tersimpan.',
      en: 'Storage is full: the latest changes were not saved.',
    };
    for (const [lang, sentence] of Object.entries(sentences)) {
      for (const size of ['s', 'm', 'l']) {
        const page = await open({}, { lang, size });
        await page.evaluate(() => {
          Storage.prototype.setItem = () => {
            throw new DOMException('full', 'QuotaExceededError');
          };
          window.__nimbaraTest.settingsStore.set({ sound: false });
        });
        const title = page.locator('.peek-title');
        await title.waitFor();
        assert.equal(await title.textContent(), sentence);
        const box = await title.evaluate((el) => ({ w: el.scrollWidth - el.clientWidth, h: el.scrollHeight - el.clientHeight }));
        assert.deepEqual(box, { w: 0, h: 0 }, `${lang} ${size}: the title is cut`);
        await page.close();
      }
    }
  });

  it('opens on hover, closes after leaving, and closes on Escape even while pinned', async () => {
    const page = await open();
    const box = await page.locator('.pill').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.waitForFunction(() => document.querySelector('.pill').dataset.mode === 'open');
    await page.mouse.move(990, 590);
    await page.waitForFunction(() => document.querySelector('.pill').dataset.mode === 'closed');

    await page.mouse.move(box.x + box.width / 2, box.y + 10);
    await page.waitForFunction(() => document.querySelector('.pill').dataset.mode === 'open');
    // The panel is still growing into place: a click aimed at the pin before it settles can land
    // on the close button beside it.
    await page.waitForFunction(() =>
      document
        .getAnimations()
        .every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity),
    );
    await page.click('.top-r [aria-label="Keep open"]');
    await page.waitForFunction(() => document.querySelector('.top-r [aria-pressed="true"]') !== null);
    await page.mouse.move(990, 590);
    await page.waitForTimeout(700);
    assert.equal(await page.getAttribute('.pill', 'data-mode'), 'open');
    await page.keyboard.press('Escape');
    assert.equal(await page.getAttribute('.pill', 'data-mode'), 'closed');
    assert.equal((await ui(page)).pinned, false);
    await page.close();
  });

  // tab, row label, what to click inside the row ('toggle' or a button text), field, value after
  const controls = [
    ['Appearance', 'Shape', 'Floating', 'shape', 'float'],
    ['Appearance', 'Size', 'L', 'size', 'l'],
    ['Appearance', 'Position', 'Right', 'align', 'right'],
    ['Appearance', 'Tab detection (smart)', 'toggle', 'overlapSmart', false],
    ['Appearance', 'When a window covers the notch', 'All windows', 'overlapMode', 'all'],
    ['Appearance', 'Accent color', '[aria-label="#a78bfa"]', 'accent', '#a78bfa'],
    ['Appearance', 'Animation', 'toggle', 'motion', false],
    ['Appearance', 'How to open', 'Click', 'trigger', 'click'],
    ['Notch', 'Next event', 'toggle', 'slots', ['market', 'music', 'prayer', 'clock', 'calendar']],
    ['Notch', 'Switch every', '+', 'slotSeconds', 7],
    ['Notch', 'Prioritize music', 'toggle', 'musicPriority', false],
    ['Notch', 'Lyrics in the closed notch', 'toggle', 'lyricsInClosed', false],
    ['Notch', 'Battery & charger', 'toggle', 'popups', { battery: false, volume: true, track: true }],
    ['Notch', 'Volume', 'toggle', 'popups', { battery: false, volume: false, track: true }],
    ['Notch', 'Track changes', 'toggle', 'popups', { battery: false, volume: false, track: false }],
    ['General', 'Rider photos', 'toggle', 'sportsPhotos', false],
    ['General', 'Notification sounds', 'toggle', 'sound', false],
    ['General', 'Hide when an app is fullscreen', 'toggle', 'hideFullscreen', false],
  ];

  it('writes every setting from its control, and stores it', async () => {
    const page = await open();
    await page.evaluate(() => window.__nimbaraTest.uiStore.set({ mode: 'open', view: 'settings', pinned: true }));
    for (const [tab, label, target, field, value] of controls) {
      await page.click(`.settings .chips >> text="${tab}"`);
      const row = page.locator('.st-row', { has: page.locator('.st-label', { hasText: label }) }).first();
      if (target === 'toggle') await row.locator('.toggle').click();
      else if (target.startsWith('[')) await row.locator(target).click();
      else await row.locator('button', { hasText: target }).first().click();
      assert.deepEqual((await settings(page))[field], value, `${tab} / ${label}`);
    }
    await page.waitForTimeout(200);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('nimbara.settings.v1')));
    for (const [, , , field] of controls) assert.deepEqual(stored[field], (await settings(page))[field], field);
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('draws every theme preview card under its mini island text, the batik motif included', async () => {
    const page = await open({}, { motion: false });
    await page.evaluate(() =>
      window.__nimbaraTest.uiStore.set({ mode: 'open', view: 'settings', settingsTab: 'look', pinned: true }),
    );
    await page.waitForSelector('.tprev[data-theme="megamendung"] .tprev-up');
    /** Pixels of the pill's "+1.2%" that change when the text goes: the text's own visible pixels. */
    const textPixels = async (theme) => {
      const pill = page.locator(`.tprev[data-theme="${theme}"] .tprev-pill`);
      const shot = async (hidden) => {
        await page.evaluate(
          ([t, h]) => (document.querySelector(`.tprev[data-theme="${t}"] .tprev-up`).style.visibility = h ? 'hidden' : ''),
          [theme, hidden],
        );
        return (await pill.screenshot()).toString('base64');
      };
      const [shown, gone] = [await shot(false), await shot(true)];
      await shot(false);
      return page.evaluate(async (pngs) => {
        const data = await Promise.all(
          pngs.map(async (b64) => {
            const img = new Image();
            img.src = `data:image/png;base64,${b64}`;
            await img.decode();
            const c = document.createElement('canvas');
            [c.width, c.height] = [img.width, img.height];
            const g = c.getContext('2d');
            g.drawImage(img, 0, 0);
            return g.getImageData(0, 0, c.width, c.height).data;
          }),
        );
        let n = 0;
        for (let i = 0; i < data[0].length; i += 4) {
          if (Math.abs(data[0][i] - data[1][i]) + Math.abs(data[0][i + 1] - data[1][i + 1]) > 40) n++;
        }
        return n;
      }, [shown, gone]);
    };
    const withMotif = {};
    for (const theme of ['parang', 'kawung', 'megamendung']) withMotif[theme] = await textPixels(theme);
    await page.addStyleTag({ content: '.tprev::before, .tprev::after, .tprev-pill { background-image: none !important }' });
    for (const [theme, n] of Object.entries(withMotif)) {
      const bare = await textPixels(theme);
      assert.ok(bare > 20, `${theme}: no text found`);
      assert.ok(n >= bare * 0.9, `${theme}: the motif hides the text (${n} of ${bare} pixels show)`);
    }
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('comes back in the second of two languages chosen within the pause before the reload', async () => {
    const page = await open();
    await page.evaluate(() =>
      window.__nimbaraTest.uiStore.set({ mode: 'open', view: 'settings', settingsTab: 'general', pinned: true }),
    );
    await page.waitForSelector('.seg button:text-is("Indonesia")');
    const reloaded = page.waitForEvent('load');
    // Timed inside the page: the second choice's own write would land only after the reload.
    await page.evaluate(async () => {
      const choose = (label) => [...document.querySelectorAll('.seg button')].find((b) => b.textContent === label).click();
      choose('Indonesia');
      await new Promise((r) => setTimeout(r, 250));
      choose('English');
    });
    await reloaded;
    await page.waitForSelector('.stage .pill');
    assert.deepEqual(await calls(page, 'set_language').then((c) => c.map((x) => x.args)), [{ lang: 'en' }]);
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('nimbara.settings.v1')).lang), 'en');
    await page.close();
  });

  it('records a hotkey from real key presses', async () => {
    const page = await open();
    await page.evaluate(() =>
      window.__nimbaraTest.uiStore.set({ mode: 'open', view: 'settings', settingsTab: 'general', pinned: true }),
    );
    const btn = page.locator('.hotkey-row button');
    await btn.click();
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyK');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    assert.equal((await settings(page)).hotkey, 'ctrl+shift+k');
    assert.equal(await btn.textContent(), 'Ctrl+Shift+K');
    await page.close();
  });
});

// Prayer times, weather with city search, and translation in the browser preview (no host): the
// page fetches the services itself, answered here from the fakes' fixtures. Screenshots of the
// views land in $NIMBARA_SHOTS (or a fresh temporary folder).
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium } from './chromium.mjs';
import { serveDir } from './server.mjs';
import { defaultAnswers, routeServices } from './webFixtures.mjs';

const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));
const shots = process.env.NIMBARA_SHOTS || mkdtempSync(join(tmpdir(), 'nimbara-feeds-'));

describe('prayer, weather and translation in the preview', () => {
  let server;
  let browser;

  before(async () => {
    assert.ok(existsSync(join(dist, 'index.html')), 'dist/ui/index.html is missing: run `npm run build` first');
    server = await serveDir(dist);
    // Prayer times are shown on the machine's clock: the machine is in Jakarta here.
    browser = await launchChromium({ viewport: { width: 1000, height: 600 }, timezoneId: 'Asia/Jakarta', clock: null });
  });

  after(async () => {
    await browser?.close();
    await server?.close();
    console.log(`screenshots: ${shots}`);
  });

  /** A fresh page on the given answers, opened on a view, its clock fixed at 1 March 2025, 14:00 WIB. */
  async function open(view, answers = defaultAnswers(), settings = {}) {
    const page = await browser.context.newPage();
    const problems = [];
    page.on('pageerror', (err) => problems.push(err.message));
    page.on('console', (msg) => {
      if (msg.type() === 'error' && !msg.location().url.endsWith('/favicon.ico')) problems.push(msg.text());
    });
    const log = await routeServices(page, answers);
    await page.clock.install({ time: new Date('2025-03-01T14:00:00+07:00') });
    await page.addInitScript((s) => {
      localStorage.clear();
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', theme: 'obsidian', ...s }));
    }, settings);
    await page.goto(server.url);
    await page.waitForSelector('.stage .pill');
    await page.evaluate((v) => window.__nimbaraTest.uiStore.set({ mode: 'open', pinned: true, ...v }), view);
    page.problems = problems;
    page.log = log;
    return page;
  }

  const shoot = (page, name) => page.locator('.stage .pill').screenshot({ path: join(shots, `${name}.png`) });

  it('shows the weather on the home card and in the top bar, from the exact request', async () => {
    const page = await open({ view: 'home' });
    await page.waitForSelector('.b-weather .wx-t');
    assert.equal(await page.textContent('.b-weather .wx-t'), '31°');
    assert.equal(await page.textContent('.b-weather .wx-l'), 'Heavy rain');
    assert.equal(await page.textContent('.b-weather .wx-more'), 'Jakarta24° / 33° · rain 74%');
    assert.equal(await page.textContent('.topbar .chip'), '31°');
    assert.equal(await page.getAttribute('.topbar .chip', 'title'), 'Current weather');
    assert.equal(
      page.log[0],
      'https://api.open-meteo.com/v1/forecast?latitude=-6.2088&longitude=106.8456' +
        '&current=temperature_2m%2Capparent_temperature%2Cweather_code%2Cis_day%2Cwind_speed_10m' +
        '&daily=temperature_2m_max%2Ctemperature_2m_min%2Cprecipitation_probability_max&timezone=auto&forecast_days=1',
    );
    await page.waitForSelector('.b-prayer .pr-name');
    assert.equal(await page.textContent('.b-prayer .pr-name'), 'Asr');
    await shoot(page, 'home');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('keeps the card on "Loading weather…" and the chip away while the service fails', async () => {
    const page = await open({ view: 'home' }, { ...defaultAnswers(), 'api.open-meteo.com': { status: 500, body: '{}' } });
    await page.waitForSelector('.b-weather .empty');
    await page.waitForFunction(() => true);
    assert.equal(await page.textContent('.b-weather'), 'Loading weather…');
    assert.equal(await page.locator('.topbar .chip').count(), 0);
    await page.close();
  });

  it('lists the prayer times of the day with the Hijri date and the iftar mark', async () => {
    const page = await open({ view: 'prayer' });
    await page.waitForSelector('.pr-row');
    const rows = await page.$$eval('.pr-row', (els) => els.map((e) => [e.className, e.textContent]));
    assert.deepEqual(rows, [
      ['pr-row past', 'Fajr04:42'],
      ['pr-row past', 'Sunrise05:56'],
      ['pr-row past', 'Dhuhr12:06'],
      ['pr-row on', 'Asr15:10'],
      ['pr-row', 'Maghrib · Iftar18:13'],
      ['pr-row', 'Isha19:23'],
    ]);
    assert.match(await page.textContent('.pr-hijri'), /Ramadan 1, 1446/);
    await shoot(page, 'prayer');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('finds a city in Settings → Prayer, stores it and fetches its weather', async () => {
    const page = await open({ view: 'settings', settingsTab: 'prayer' });
    const field = page.locator('.pr-search input');
    await field.fill('B');
    await page.clock.runFor(1000);
    assert.equal(page.log.filter((u) => u.includes('geocoding')).length, 0);
    await field.fill('Ba');
    await page.clock.runFor(350);
    await page.waitForSelector('.drop > button');
    assert.deepEqual(await page.$$eval('.drop > button', (els) => els.map((e) => e.textContent)), [
      'BandungWest Java, Indonesia',
      'BandungIndonesia',
    ]);
    assert.equal(
      page.log.find((u) => u.includes('geocoding')),
      'https://geocoding-api.open-meteo.com/v1/search?name=Ba&count=6&language=en',
    );
    await shoot(page, 'prayer-settings-search');
    await page.click('.drop > button');
    await page.clock.runFor(200);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('nimbara.settings.v1')).city);
    assert.deepEqual(stored, { name: 'Bandung', lat: -6.90389, lon: 107.61861 });
    await page.waitForFunction(() => document.querySelector('.st-desc')?.textContent.startsWith('Bandung'));
    assert.ok(page.log.some((u) => u.startsWith('https://api.open-meteo.com/v1/forecast?latitude=-6.90389&longitude=107.61861&')));
    await shoot(page, 'prayer-settings');
    assert.deepEqual(page.problems, []);
    await page.close();
  });

  it('translates through the first engine, and through the backup when the first refuses', async () => {
    const page = await open({ view: 'tools', toolsTab: 'translate' });
    await page.selectOption('select[aria-label="Target language"]', 'id');
    await page.fill('.tr-pane textarea', 'Good morning');
    await page.clock.runFor(500);
    await page.waitForSelector('.tr-out');
    assert.equal(await page.textContent('.tr-out'), 'Selamat pagi');
    assert.equal(await page.textContent('.tr-engine'), 'Google Translate');
    assert.equal(await page.textContent('.tr-top .chip'), 'detected: English');
    assert.equal(
      page.log.find((u) => u.includes('translate_a')),
      'https://translate.googleapis.com/translate_a/single?client=gtx&sl=auto&tl=id&dt=t&dt=rm&q=Good%20morning',
    );
    await shoot(page, 'translate');
    await page.close();

    const backup = await open({ view: 'tools', toolsTab: 'translate' }, {
      ...defaultAnswers(),
      'translate.googleapis.com': { status: 429, body: 'Too Many Requests' },
    });
    await backup.selectOption('select[aria-label="Target language"]', 'id');
    await backup.fill('.tr-pane textarea', 'Good morning');
    await backup.clock.runFor(500);
    // The first engine is tried twice, 500 ms apart.
    await backup.clock.runFor(600);
    await backup.waitForSelector('.tr-out');
    assert.equal(await backup.textContent('.tr-out'), 'Selamat pagi');
    assert.equal(await backup.textContent('.tr-engine'), 'MyMemory (backup)');
    assert.equal(backup.log.filter((u) => u.includes('translate_a')).length, 2);
    assert.ok(backup.log.some((u) => u === 'https://api.mymemory.translated.net/get?q=Good%20morning&langpair=Autodetect%7Cid'));
    await shoot(backup, 'translate-backup');
    await backup.close();
  });
});

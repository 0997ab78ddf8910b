// Debian's Chromium for tests and screenshots, started the one way that works on these machines:
// headless, no background networking (the machines have no outside network), a fresh profile.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveDir } from './server.mjs';
import { routeServices } from './webFixtures.mjs';

export const executablePath = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

export const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/**
 * Where every page's clock starts unless a test sets its own: Wednesday 17 June 2026, 13:00 on the
 * machine's clock, then running at the real pace. The page keeps its own clock (the browser
 * preview's demo day has events at 09:00 and 15:00, the default city's prayers come round through
 * the day), so at the machine's real time a reminder could peek over a test and ring; at this
 * hour nothing is due, whatever day or hour the tests run.
 */
export const pageClockStart = new Date(2026, 5, 17, 13, 0, 0);

/**
 * Starts Chromium with a throw-away profile; `close()` stops it and removes the profile. Its pages'
 * clocks start at `clock` (a Date; `pageClockStart` unless given), or at the machine's time when
 * `clock` is null, for a test that installs a clock of its own.
 */
export async function launchChromium({ clock = pageClockStart, ...options } = {}) {
  if (!existsSync(executablePath)) throw new Error(`no Chromium at ${executablePath}`);
  const profile = await mkdtemp(join(tmpdir(), 'nimbara-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: chromiumArgs,
    ...options,
  });
  const browser = {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
  try {
    if (clock) await context.clock.install({ time: clock });
  } catch (err) {
    await browser.close();
    throw err;
  }
  return browser;
}

/** The built page, which every page test serves. */
export const dist = fileURLToPath(new URL('../../dist/ui/', import.meta.url));

/**
 * Serves the built page (from `dir`, the tree's own build unless given) and starts Chromium on it,
 * the web services the page calls itself answered from the fixtures. `server.url` is the page's
 * address; `close()` stops both.
 */
export async function launchPage({ dir = dist, ...options } = {}) {
  assert.ok(existsSync(join(dir, 'index.html')), `${join(dir, 'index.html')} is missing: run \`npm run build\` first`);
  const server = await serveDir(dir);
  let browser;
  try {
    browser = await launchChromium(options);
    await routeServices(browser.context);
  } catch (err) {
    await browser?.close();
    await server.close();
    throw err;
  }
  return {
    server,
    context: browser.context,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/** A new tab whose script errors and console errors gather in `page.problems`. */
export async function watchedPage(context) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (err) => problems.push(err.message));
  page.on('console', (msg) => {
    // Chromium asks for a favicon on its own; the page never names one.
    if (msg.type() === 'error' && !msg.location().url.endsWith('/favicon.ico')) problems.push(msg.text());
  });
  page.problems = problems;
  return page;
}

// Debian's Chromium for tests and screenshots, started the one way that works on these machines:
// headless, no background networking (the machines have no outside network), a fresh profile.
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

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

/** Starts Chromium with a throw-away profile; `close()` stops it and removes the profile. */
export async function launchChromium(options = {}) {
  if (!existsSync(executablePath)) throw new Error(`no Chromium at ${executablePath}`);
  const profile = await mkdtemp(join(tmpdir(), 'nimbara-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    args: chromiumArgs,
    ...options,
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// Times and dates are checked in two zones: the home zone (no daylight saving)
// and one that switches, so day arithmetic cannot silently assume 24-hour days.
const zones = ['Asia/Jakarta', 'Europe/Berlin'];
// The calendar's reader also runs west of UTC, where wall times around a clock
// change resolve the other way.
const west = { zone: 'America/New_York', include: ['calendar/{ical,icalLines,icalValues,eventContent,series,recurrence,zones,feedZones,reference}.test.ts'] };

export default defineConfig({
  root: here('./ui'),
  // The host serves the page from the root of its own origin.
  base: '/',
  publicDir: false,
  // Keep Vite's and Vitest's caches out of the source tree.
  cacheDir: here('./node_modules/.vite'),
  plugins: [preact()],
  build: {
    outDir: here('./dist/ui'),
    emptyOutDir: true,
  },
  test: {
    environment: 'happy-dom',
    // A test's own budget says what its code promises; this one only stops a test that hangs, so a
    // machine busy with other work (a second full run beside this one) does not fail a slow case.
    testTimeout: 60_000,
    hookTimeout: 60_000,
    restoreMocks: true,
    unstubGlobals: true,
    projects: [
      // Each project names its own files: an included list would be added to a shared one.
      ...zones.map((zone) => ({
        extends: true as const,
        test: { name: zone, env: { TZ: zone }, include: ['**/*.test.{ts,tsx}'] },
      })),
      { extends: true as const, test: { name: west.zone, env: { TZ: west.zone }, include: west.include } },
    ],
  },
});

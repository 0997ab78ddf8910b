import { defineConfig } from 'vitest/config';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// Times and dates are checked in two zones: the home zone (no daylight saving)
// and one that switches, so day arithmetic cannot silently assume 24-hour days.
const zones = ['Asia/Jakarta', 'Europe/Berlin'];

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
    include: ['**/*.test.{ts,tsx}'],
    restoreMocks: true,
    unstubGlobals: true,
    projects: zones.map((zone) => ({
      extends: true,
      test: { name: zone, env: { TZ: zone } },
    })),
  },
});

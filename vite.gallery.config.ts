// The look gallery: a development page built apart from the program's page so
// it never lands in dist/ui (which the host embeds).
import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';
import { fileURLToPath } from 'node:url';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

export default defineConfig({
  root: here('./ui/gallery'),
  base: './',
  publicDir: false,
  cacheDir: here('./node_modules/.vite-gallery'),
  plugins: [preact()],
  build: {
    outDir: here('./dist/gallery'),
    emptyOutDir: true,
    reportCompressedSize: false,
  },
});

#!/usr/bin/python3
"""The cover colour in the real program: a 4,000 x 4,000 JPEG handed to the page as its cover, from
the store change to the edge colour, beside a plain decode of a picture of the same size. Each run
uses a fresh picture so no decoded image is reused. Run after a build:
`/usr/bin/python3 bench/music_cover.py` (BENCH_RUNS, default 5)."""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration"))
from harness import Desktop  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
SIDE = 4000

# Paints a busy picture (gradient plus a grid of coloured squares, shifted by `seed`) and answers
# it as a JPEG address. Made in the page so the bytes never cross the driver.
MAKE = """
const [side, seed] = [arguments[0], arguments[1]];
const c = document.createElement('canvas');
c.width = side; c.height = side;
const ctx = c.getContext('2d');
const g = ctx.createLinearGradient(0, 0, side, side);
g.addColorStop(0, `hsl(${seed * 37 % 360} 80% 50%)`);
g.addColorStop(1, `hsl(${(seed * 37 + 180) % 360} 70% 30%)`);
ctx.fillStyle = g; ctx.fillRect(0, 0, side, side);
for (let y = 0; y < side; y += 125) for (let x = 0; x < side; x += 125) {
  ctx.fillStyle = `hsl(${(x + y + seed * 13) % 360} 60% 55%)`;
  ctx.fillRect(x + 20, y + 20, 60, 60);
}
window.__benchCovers = window.__benchCovers || [];
window.__benchCovers.push(c.toDataURL('image/jpeg', 0.9));
return window.__benchCovers[window.__benchCovers.length - 1].length;
"""

# From setting the cover to the colour landing in the store (the page's cover watcher at work).
COLOUR = """
const media = window.__nimbaraTest.mediaStore, art = window.__benchCovers[arguments[0]];
media.set({art: null});
const t = performance.now();
const stop = media.sub(() => {
  const s = media.get();
  if (s.art === art && s.artColor) { stop(); done([performance.now() - t, s.artColor]); }
});
media.set({art});
"""

DECODE = """
const img = new Image(), t = performance.now();
img.src = window.__benchCovers[arguments[0]];
img.decode().then(() => done([performance.now() - t, img.naturalWidth]), e => done([-1, String(e)]));
"""


def main():
    with Desktop(compositor=False) as desk:
        with desk.launch() as app:
            sizes = [app.js(MAKE, SIDE, seed) for seed in range(2 * RUNS)]
            colour, decode = [], []
            for i in range(RUNS):
                ms, picked = app.js_async(COLOUR, 2 * i)
                colour.append(ms)
                ms, width = app.js_async(DECODE, 2 * i + 1)
                if width != SIDE:
                    raise RuntimeError(f"the picture did not decode: {width}")
                decode.append(ms)
    mc, md = statistics.median(colour), statistics.median(decode)
    print(f"cover colour of a {SIDE} x {SIDE} JPEG ({statistics.mean(sizes) / 1e6:.1f} MB as an address), "
          f"{RUNS} runs, fresh picture each: median {mc:.0f} ms (min {min(colour):.0f}, max {max(colour):.0f}); "
          f"last colour {picked}")
    print(f"plain decode of a picture of the same size: median {md:.0f} ms (min {min(decode):.0f}, "
          f"max {max(decode):.0f})")
    print(f"ratio {mc / md:.2f} (goal at most 1.5)")


if __name__ == "__main__":
    main()

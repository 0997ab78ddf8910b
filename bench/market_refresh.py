#!/usr/bin/python3
"""The market view's cost of a quote refresh in the real program: the view open on the 24 default
symbols (first filled by the program's own refresh against the fake quote service), then answers
handed to the running quote loop through the automation handle: 100 full ones (27 quotes, every
price and every spark new) alternating with 100 empty ones. Prints median and 95th percentile of
  sync    the synchronous work of one refresh: the update, the view's render and a forced layout,
          timed over batches of ten (the page clock ticks in whole milliseconds);
  frame   the time from the answer to the next painted frame, each refresh started just after a
          frame was painted;
full beside empty. Goal: full <= 1.5 x empty to the painted frame.
Run after a build: `/usr/bin/python3 bench/market_refresh.py` (BENCH_RUNS, default 100).
"""
import copy
import json
import math
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
from fakeweb import FakeWeb  # noqa: E402
from harness import Desktop, wait_for  # noqa: E402

RUNS = int(os.environ.get("BENCH_RUNS", "100"))
BATCH = 10
YAHOO = "query1.finance.yahoo.com"
FIXTURES = os.path.join(HERE, "..", "tests", "fakes", "fixtures")

# Makes answer number `n` in the page, so no quote crosses the driver while a clock runs: the watch
# list's symbols and the three always fetched, each with a new price and a new 96-point spark.
MAKE = """
const h = window.__nimbaraTest, n = arguments[0];
const known = h.quotesStore.get().quotes;
const symbols = [...h.settingsStore.get().watch.map(w => w.symbol), 'IDR=X', 'GC=F', 'SI=F'];
window.__benchAnswers = window.__benchAnswers || {};
window.__benchAnswers[n] = {demo: false, quotes: symbols.map((symbol, k) => {
  const old = known[symbol] || {name: symbol, currency: 'USD', prevClose: 100};
  const prevClose = old.prevClose || 100;
  const spark = Array.from({length: 96}, (_, i) => prevClose * (1 + 0.02 * Math.sin((n + 1) * 0.37 + k + i / 9)));
  const price = spark[95];
  return {symbol, name: old.name, currency: old.currency, prevClose, price, change: price - prevClose,
          changePct: (price - prevClose) / prevClose * 100, spark, ts: Math.floor(Date.now() / 1000)};
})};
return window.__benchAnswers[n].quotes.length;
"""

# Ten refreshes back to back, each one's render and layout done before the next: ms per refresh.
SYNC = """
const h = window.__nimbaraTest, ids = arguments[0];
const answers = ids.map(n => n < 0 ? {demo: false, quotes: []} : window.__benchAnswers[n]);
(async () => {
  const t = performance.now();
  for (const a of answers) {
    h.takeQuoteAnswer(a);
    await Promise.resolve();  // the view renders in the microtask its store change queued
    document.body.offsetHeight;
  }
  done((performance.now() - t) / answers.length);
})();
"""

# One refresh from just after a painted frame to the next painted frame: a task queued from a frame
# callback runs once that frame's style, layout and paint are done.
FRAME = """
const h = window.__nimbaraTest, n = arguments[0];
const answer = n < 0 ? {demo: false, quotes: []} : window.__benchAnswers[n];
const painted = () => new Promise(r => requestAnimationFrame(() => setTimeout(r, 0)));
painted().then(() => {
  const t = performance.now();
  h.takeQuoteAnswer(answer);
  return painted().then(() => done(performance.now() - t));
});
"""


def chart_routes():
    """Every default symbol answers the BTC fixture under its own symbol, prices spread apart."""
    with open(os.path.join(FIXTURES, "yahoo", "chart_btc_usd.json")) as f:
        base = json.load(f)
    with open(os.path.join(HERE, "..", "ui", "market", "defaults.ts")) as f:
        symbols = [line.split("'")[1] for line in f if line.strip().startswith("{ symbol:")]
    routes = []
    for k, symbol in enumerate(symbols):
        body = copy.deepcopy(base)
        meta = body["chart"]["result"][0]["meta"]
        meta["symbol"] = symbol
        scale = 1 + k / 7
        meta["regularMarketPrice"] = round(meta["regularMarketPrice"] * scale, 2)
        meta["chartPreviousClose"] = meta["previousClose"] = round(meta["previousClose"] * scale, 2)
        routes.append({"host": YAHOO, "path": f"/v8/finance/chart/{symbol}", "body": body})
    routes.append({"host": "api.coingecko.com", "path": "/api/v3/exchange_rates",
                   "body_file": "coingecko/exchange_rates.json"})
    return symbols, routes


def percentile(values, p):
    ordered = sorted(values)
    return ordered[max(0, math.ceil(p / 100 * len(ordered)) - 1)]


def main():
    symbols, routes = chart_routes()
    with FakeWeb() as web, Desktop() as desk:
        for route in routes:
            web.route(route)
        with desk.launch(extra_env=web.env()) as app:
            wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
            # A long period keeps the loop's own timer out of the timed part; the change restarts
            # the loop, whose first refresh fills the view.
            app.js("window.__nimbaraTest.settingsStore.set({lang: 'en', refreshSec: 3600}); return null;")
            app.js("window.__nimbaraTest.uiStore.set({mode: 'open', view: 'market', pinned: true}); return null;")
            wait_for(lambda: app.js("return document.querySelectorAll('.mrow').length") == len(symbols) + 2,
                     timeout=30, what="the 24 defaults and the gram rows listed")
            wait_for(lambda: app.geometry()["WIDTH"] > 600, what="the open window")
            count = app.js(MAKE, 0)
            for n in range(1, RUNS):
                app.js(MAKE, n)
            # One unmeasured round each way so first-use costs stay out of the figures.
            app.js_async(SYNC, [1, -1])
            app.js_async(FRAME, 2)
            app.js_async(FRAME, -1)

            sync_full, sync_empty, frame_full, frame_empty = [], [], [], []
            for b in range(0, RUNS, BATCH):
                sync_full.append(app.js_async(SYNC, list(range(b, min(b + BATCH, RUNS)))))
                sync_empty.append(app.js_async(SYNC, [-1] * BATCH))
            for n in range(RUNS):
                frame_full.append(app.js_async(FRAME, n))
                frame_empty.append(app.js_async(FRAME, -1))
            rows = app.js("return document.querySelectorAll('.mrow').length")
            app.fire("quit_app")
            app.wait_exit(10)

    print(f"market view open, {rows} rows; {RUNS} full refreshes ({count} quotes, every price and spark new) "
          f"alternating with {RUNS} empty ones")
    print(f"{'':<34} {'median':>8} {'p95':>8}")
    for name, values in (("sync, full (batches of ten)", sync_full), ("sync, empty (batches of ten)", sync_empty),
                         ("to the painted frame, full", frame_full), ("to the painted frame, empty", frame_empty)):
        print(f"{name:<34} {statistics.median(values):6.2f} ms {percentile(values, 95):6.2f} ms")
    ratio = statistics.median(frame_full) / statistics.median(frame_empty)
    ratio95 = percentile(frame_full, 95) / percentile(frame_empty, 95)
    print(f"full / empty to the painted frame: median {ratio:.2f} x, p95 {ratio95:.2f} x (goal <= 1.5)")


if __name__ == "__main__":
    main()

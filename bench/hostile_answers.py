#!/usr/bin/python3
"""Host and web-process memory around hostile answers, each beside the same request answered
normally, in one run of the real program against the fake web services:
  forecast      the page's own forecast request: a normal answer, then 1 GiB of zeros behind
                1 MiB of gzip; each watched for 10 s after the request;
  search        the host's symbol search: a normal answer, then a 150 MB body;
  spark         one refresh of the market view's 24 charts: the normal answers, then each chart
                with 300,000 closes (600 KB; a real day has about 27);
  chat          the chat view following a stream: a short answer, then 2,000 lines at 200 a
                second (one paragraph of 200,000 characters), then 16 KB pieces at 200 a second,
                which the page stops at its 1,000,000-character cap: of short lines in one
                paragraph, of short paragraphs, and of one line without a break;
  lyrics        the music view open while a fake player changes track and the page asks for its
                lyrics: 40 timed lines, then 300,000 time tags on one line (1.8 MB) and 60,000
                timed lines; each watched until the view shows lines and 10 s more;
  portrait      the MotoGP results with rider portraits switched on, in a program of its own: a
                600 x 900 PNG (until its thumbnail is stored), a body without an end and a 1-bit
                PNG of 20000 x 20000 pixels (each watched for 10 s after the request);
                BENCH_BASELINE=path/to/old/nimbara runs the same rows with that build too.
Per row: resident memory (MiB) of the host and of its web process before the request, the highest
seen while it ran (sampled every 20 ms), and 3 s after it ended; and the slowest command round trip
through the page while it ran (how long the page kept the bridge waiting).
Run after a build: `/usr/bin/python3 bench/hostile_answers.py` (BENCH_ONLY=forecast,search,spark,chat,lyrics,
portrait picks the groups; each row is printed as it ends).
"""
import json
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "integration"))
sys.path.insert(0, HERE)
from bodies import gzip_of_zeros, zero_png  # noqa: E402
import harness  # noqa: E402
from fakeweb import HOSTS, FakeWeb  # noqa: E402
from harness import Desktop, wait_for  # noqa: E402
from idle import web_process  # noqa: E402
from mpris import FakePlayer  # noqa: E402

FORECAST = "api.open-meteo.com"
YAHOO = "query1.finance.yahoo.com"
CORS = {"Access-Control-Allow-Origin": "*"}
SETTLE = 3.0
ONLY = os.environ.get("BENCH_ONLY", "forecast,search,spark,chat,lyrics,portrait").split(",")
FIXTURES = os.path.join(HERE, "..", "tests", "fakes", "fixtures")
MGP = "/motogp/v1/results"
PHOTO_HOSTS = ["api.motogp.pulselive.com", "resources.motogp.pulselive.com"]
LYRICS = "lrclib.net"
HEAD = (f"{'':40}{'host MiB: before':>17}{'peak':>9}{'after':>9}{'web MiB: before':>17}{'peak':>9}{'after':>9}"
        f"{'slowest round trip':>20}")


def mib(kib):
    return f"{kib / 1024:8.1f}"


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


class Peak:
    """The highest resident memory of each process while the block runs."""

    def __init__(self, pids):
        self.pids = pids
        self.high = {pid: 0 for pid in pids}
        self.done = threading.Event()

    def __enter__(self):
        def sample():
            while not self.done.is_set():
                for pid in self.pids:
                    self.high[pid] = max(self.high[pid], rss_kib(pid))
                time.sleep(0.02)
        self.thread = threading.Thread(target=sample, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.done.set()
        self.thread.join()


def openai_line(text):
    return "data: " + json.dumps({"choices": [{"delta": {"content": text}}]}) + "\n\n"


class Bench:
    def __init__(self, desk, app):
        self.desk, self.web, self.app = desk, desk.web, app
        self.host = app.pid
        self.page = web_process(self.host)
        self.n = 0

    def round_trip(self):
        """Seconds for one command through the page; a page that never answers counts the driver's
        30 s wait."""
        started = time.monotonic()
        try:
            self.app.call("secret_has", {"name": "ai-openai"})
        except OSError:
            pass
        return time.monotonic() - started

    def measure(self, name, start, finished):
        """Runs `start`, then command round trips until `finished` holds; records one row."""
        time.sleep(1)
        before = [rss_kib(self.host), rss_kib(self.page)]
        slowest = 0.0
        with Peak([self.host, self.page]) as peak:
            start()
            deadline = time.monotonic() + 120
            while not finished() and time.monotonic() < deadline:
                slowest = max(slowest, self.round_trip())
                time.sleep(0.1)
            time.sleep(SETTLE)
        after = [rss_kib(self.host), rss_kib(self.page)]
        high = [peak.high[self.host], peak.high[self.page]]
        print(f"{name:40}{mib(before[0]):>17}{mib(high[0]):>9}{mib(after[0]):>9}"
              f"{mib(before[1]):>17}{mib(high[1]):>9}{mib(after[1]):>9}{slowest:17.2f} s", flush=True)

    # -- forecast -----------------------------------------------------------------------------

    def forecast(self, name, route):
        self.web.route({"host": FORECAST, "path": "/v1/forecast", **route})
        self.n += 1
        seen = len(self.web.requests())

        def start():
            # A new city asks for its forecast at once.
            self.app.js("window.__nimbaraTest.settingsStore.set({city: {name: 'B', lat: arguments[0], lon: 1}});"
                        " return null;", 10 + self.n)

        asked = []

        def finished():
            if not asked and any(r["host"] == FORECAST for r in self.web.requests()[seen:]):
                asked.append(time.monotonic())
            return asked and time.monotonic() - asked[0] > 10
        self.measure(name, start, finished)

    # -- search -------------------------------------------------------------------------------

    def search(self, name, route):
        self.web.route({"host": YAHOO, "path": "/v1/finance/search", **route})
        box = {}

        def start():
            def run():
                box["answer"] = self.app.call("search_symbols", {"query": "bb"})
            threading.Thread(target=run, daemon=True).start()
        self.measure(name, start, lambda: "answer" in box)

    # -- spark --------------------------------------------------------------------------------

    def spark(self, name, route):
        self.web.route({"host": YAHOO, "path_prefix": "/v8/finance/chart/", **route})
        seen = len(self.web.requests())
        symbols = self.app.js("return window.__nimbaraTest.settingsStore.get().watch.length")

        def start():
            self.app.js("window.__nimbaraTest.refreshQuotesNow(); return null;")

        asked = []

        def finished():
            # Every chart asked for, then 5 s for the answers to be read and drawn.
            charts = [r for r in self.web.requests()[seen:] if r["target"].startswith("/v8/finance/chart/")]
            if not asked and len(charts) >= symbols:
                asked.append(time.monotonic())
            return asked and time.monotonic() - asked[0] > 5
        self.measure(name, start, finished)

    # -- chat ---------------------------------------------------------------------------------

    def chat(self, name, steps):
        self.n += 1
        path = f"/c{self.n}/chat/completions"
        self.web.route({"host": "api.openai.com", "path": path, "sse": steps + [{"raw": "data: [DONE]\n\n"}]})
        self.app.js("""const t = window.__nimbaraTest, ai = t.settingsStore.get().ai;
            t.settingsStore.set({ai: {...ai, provider: 'openai',
                cfg: {...ai.cfg, openai: {model: 'm', baseUrl: arguments[0]}}}}); return null;""",
                    f"https://api.openai.com/c{self.n}")
        before = self.app.js("return window.__done.length")

        def start():
            self.app.js("""const t = document.querySelector('.ai-input textarea'); t.value = 'go';
                t.dispatchEvent(new Event('input', {bubbles: true}));
                t.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true, cancelable: true}));
                return null;""")
        self.measure(name, start, lambda: self.app.js("return window.__done.length") > before)

    # -- lyrics -------------------------------------------------------------------------------

    def lyrics(self, player, name, synced):
        self.n += 1
        title = f"Lagu {self.n}"
        self.web.route({"host": LYRICS, "path": "/api/get", "headers": CORS,
                        "body": {"syncedLyrics": synced, "plainLyrics": ""}})

        def start():
            player.set({"status": "Playing", "identity": "Bench Player", "position": ["x", 1_000_000],
                        "metadata": ["a{sv}", {"xesam:title": ["s", title], "xesam:artist": ["as", ["Ana"]],
                                               "mpris:length": ["x", 200_000_000],
                                               "mpris:trackid": ["o", f"/org/example/track/{self.n}"]}]})

        shown = []

        def finished():
            # A page that is busy drawing answers late; the driver's own wait bounds each look.
            try:
                lines = self.app.js("const h = document.querySelector('.music .ly-head');"
                                    " return h && h.textContent.includes('Synced') ?"
                                    " document.querySelectorAll('.ly').length : 0;")
            except OSError:
                lines = 0
            if lines and not shown:
                shown.append(time.monotonic())
            return shown and time.monotonic() - shown[0] > 10
        self.measure(name, start, finished)


# -- portrait -----------------------------------------------------------------------------------

def portrait_rows(desk, web, label):
    """One program on the sports view: each portrait case in turn, on a reloaded page whose rider
    portraits are switched on when the row starts."""
    with open(os.path.join(FIXTURES, "motogp", "riders.json")) as f:
        riders = json.load(f)
    with desk.launch(extra_env=web.env()) as app:
        wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
        bench = Bench(desk, app)
        bench.web = web
        cors = {"Content-Type": "image/png", **CORS}
        cases = [
            ("normal", {"body_hex": zero_png(600, 900).hex(), "headers": cors}),
            ("a body without an end", {"body_hex": zero_png(8, 8).hex()[:64], "endless": "00" * 64, "headers": cors}),
            ("20000 x 20000 PNG", {"body_hex": zero_png(20000, 20000, 1, 0, 2500).hex(), "headers": cors}),
        ]
        for n, (name, route) in enumerate(cases):
            photo = f"https://resources.motogp.pulselive.com/photos/{n}.png"
            riders[0]["current_career_step"]["pictures"]["profile"]["main"] = photo
            web.route([{"path": "/motogp/v1/riders", "body": json.dumps(riders)}, {"path": f"/photos/{n}.png", **route}])
            app.reload("""for (const k of Object.keys(localStorage))
                              if (k.startsWith('nimbara.thumb.v2:') || k.endsWith(':mgp:photos')) localStorage.removeItem(k)""",
                       timeout=30, what="the reloaded page")
            app.js("""const t = window.__nimbaraTest; t.settingsStore.set({lang: 'en', sportsPhotos: false});
                      t.uiStore.set({mode: 'open', pinned: true, view: 'sports'}); return null;""")
            wait_for(lambda: app.js("return document.querySelectorAll('.sp-result').length") > 0, timeout=30,
                     what="the race results")
            seen = len(web.requests())
            asked = []

            def start():
                app.js("window.__nimbaraTest.settingsStore.set({sportsPhotos: true}); return null;")

            def finished():
                if n == 0:
                    return app.js("return localStorage.getItem(arguments[0])", "nimbara.thumb.v2:" + photo)
                if not asked and any(r["target"] == f"/photos/{n}.png" for r in web.requests()[seen:]):
                    asked.append(time.monotonic())
                return asked and time.monotonic() - asked[0] > 10
            bench.page = web_process(app.pid)
            bench.measure(f"portrait, {name}{label}", start, finished)
        app.fire("quit_app")


def portraits():
    hosts = HOSTS + PHOTO_HOSTS
    with Desktop(compositor=False) as desk, FakeWeb(hosts=hosts) as web:
        web.route([{"path": MGP + p, "body_file": f"motogp/{f}.json"} for p, f in [
            ("/seasons", "seasons"), ("/categories", "categories"), ("/events", "events"), ("/sessions", "sessions"),
            ("/session/ses-rac/classification", "classification-race"),
            ("/session/ses-spr/classification", "classification-sprint"), ("/standings", "standings")]])
        portrait_rows(desk, web, "")
        baseline = os.environ.get("BENCH_BASELINE")
        if baseline:
            harness.PROGRAM = baseline
            portrait_rows(desk, web, " (old)")


def main():
    with Desktop(compositor=False, secrets="keyring") as desk:
        with desk.launch() as app:
            wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
            app.call("secret_set", {"name": "ai-openai", "value": "sk-bench"})
            app.js("window.__done = []; window.__NIMBARA__.listen('ai://done', p => window.__done.push(p.id));"
                   " window.__nimbaraTest.settingsStore.set({lang: 'en'});"
                   " window.__nimbaraTest.uiStore.set({mode: 'open', pinned: true, view: 'home'}); return null;")
            bench = Bench(desk, app)
            print(HEAD, flush=True)

            if "forecast" in ONLY:
                bench.forecast("forecast, normal", {"body_file": "open-meteo/forecast_jakarta.json", "headers": CORS})
                bomb = gzip_of_zeros(1 << 30)
                bench.forecast("forecast, 1 GiB gzip bomb", {
                    "body_hex": bomb.hex(), "headers": {**CORS, "Content-Encoding": "gzip"}})

            if "search" in ONLY:
                bench.search("search, normal", {"body_file": "yahoo/search_bbni.json"})
                bench.search("search, 150 MB", {"body_repeat": {"text": "x" * 1000, "count": 150_000}})

            if "spark" in ONLY:
                app.js("window.__nimbaraTest.uiStore.set({view: 'market'}); return null;")
                bench.spark("spark, normal", {"body_file": "yahoo/chart_btc_usd.json"})
                closes = ",".join(str(1 + i % 9) for i in range(300_000))
                bench.spark("spark, 24 charts of 300,000 closes", {"body": (
                    '{"chart":{"result":[{"meta":{"regularMarketPrice":5,"chartPreviousClose":4},'
                    '"indicators":{"quote":[{"close":[' + closes + ']}]}}],"error":null}}')})
                app.js("window.__nimbaraTest.uiStore.set({view: 'home'}); return null;")

            if "chat" in ONLY:
                app.js("window.__nimbaraTest.uiStore.set({view: 'ai'}); return null;")
                wait_for(lambda: app.js("return !!document.querySelector('.ai-input textarea')"), what="the chat")
                bench.chat("chat, short answer", [{"raw": openai_line("Halo, apa kabar?")}])
                fast = []
                for i in range(2000):
                    fast += [{"raw": openai_line(f"piece {i:05d} " + "word " * 17 + "\n")}, {"sleep_ms": 5}]
                bench.chat("chat, 200 pieces/s for 10 s", fast)
                for name, piece in [("chat, 16 KB pieces past the cap", ("x" * 63 + "\n") * 256),
                                    ("  the same of short paragraphs", ("x" * 62 + "\n\n") * 256),
                                    ("  the same in one line", "x" * 16384)]:
                    huge = []
                    for _ in range(400):
                        huge += [{"raw": openai_line(piece)}, {"sleep_ms": 5}]
                    bench.chat(name, huge)
            if "lyrics" in ONLY:
                app.js("window.__nimbaraTest.uiStore.set({view: 'music'}); return null;")
                with FakePlayer(desk.env, "bench") as player:
                    song = "\n".join(f"[{i // 60:02d}:{i % 60:02d}.00]line {i}" for i in range(40))
                    bench.lyrics(player, "lyrics, 40 lines", song)
                    bench.lyrics(player, "lyrics, 300,000 tags on one line", "[0:01]" * 300_000 + "la")
                    many = "\n".join(f"[{i % 100:02d}:{i % 60:02d}.00]line {i}" for i in range(60_000))
                    bench.lyrics(player, "lyrics, 60,000 lines", many)
            app.fire("quit_app")
    if "portrait" in ONLY:
        portraits()


if __name__ == "__main__":
    main()

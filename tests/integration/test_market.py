"""The market in the real program against the fake quote service: the closed island's ticker, the
market view's list and search, one refresh's requests, and a price alert that peeks once.
Screenshots land in $NIMBARA_SHOTS (or a fresh temporary folder) for a look."""
import json
import os
import tempfile
import threading
import time
import unittest
from urllib.parse import unquote

from fakeweb import FakeWeb
from harness import Desktop, wait_for, within
from processes import children, status_kib

YAHOO = "query1.finance.yahoo.com"
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "fakes", "fixtures")
SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-market-")
CHARTS = {"BTC-USD": "chart_btc_usd.json", "GC=F": "chart_gc_f.json", "IDR=X": "chart_idr_x.json",
          "SI=F": "chart_si_f.json", "^JKSE": "chart_jkse.json", "BBNI.JK": "chart_bbni_jk.json"}


def chart(symbol):
    return f"/v8/finance/chart/{symbol}"


def rss_mib(pid):
    try:
        return (status_kib(pid, "VmRSS") or 0) / 1024
    except OSError:
        return 0.0


def web_process_of(host_pid):
    return (children(host_pid, "WebKitWebProces") or [None])[0]


class Market(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web = FakeWeb().__enter__()
        cls.desk = Desktop().__enter__()
        cls.routes()
        cls.app = cls.desk.launch(extra_env=cls.web.env()).__enter__()
        wait_for(lambda: cls.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        cls.desk.run(["xdotool", "mousemove", "1200", "760"])
        cls.app.js("window.__nimbaraTest.settingsStore.set({lang: 'en', slots: ['market']}); return null;")
        wait_for(cls.app.is_viewable, what="the island shown")

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)
        cls.web.__exit__(None, None, None)

    @classmethod
    def routes(cls):
        for symbol, file in CHARTS.items():
            cls.web.route({"host": YAHOO, "path": chart(symbol), "body_file": f"yahoo/{file}"})
        cls.web.route({"host": "api.coingecko.com", "path": "/api/v3/exchange_rates",
                       "body_file": "coingecko/exchange_rates.json"})
        cls.web.route({"host": YAHOO, "path": "/v1/finance/search", "body_file": "yahoo/search_bbni.json"})

    def js(self, script, *args):
        return self.app.js(script, *args)

    def ui(self, **patch):
        self.js("window.__nimbaraTest.uiStore.set(arguments[0]); return null;", patch)

    def text(self, selector):
        return self.js("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", selector)

    def texts(self, selector):
        return self.js("return [...document.querySelectorAll(arguments[0])].map(e => e.textContent);", selector)

    def click(self, selector):
        self.js("document.querySelector(arguments[0]).click(); return null;", selector)

    def type_into(self, selector, value):
        self.js("const i = document.querySelector(arguments[0]); i.value = arguments[1];"
                " i.dispatchEvent(new Event('input', {bubbles: true})); return null;", selector, value)

    def shot(self, name):
        # The window follows a new size a moment after the page asks for it.
        time.sleep(1.0)
        self.desk.screenshot(os.path.join(SHOTS, name))

    def test_1_ticker_list_and_one_refresh(self):
        self.ui(mode="closed", pinned=False)
        wait_for(lambda: "BTC" in (self.texts(".tk-row:not([aria-hidden]) .tk b") or []), timeout=20,
                 what="BTC in the ticker")
        btc = self.js("return [...document.querySelectorAll('.tk-row:not([aria-hidden]) .tk')]"
                      ".find(t => t.querySelector('b').textContent === 'BTC').querySelector('em').textContent;")
        self.assertEqual(btc, "$69,501")
        self.shot("market-ticker.png")

        self.ui(mode="open", view="market", pinned=True)
        wait_for(lambda: self.texts(".mrow b")[:2] == ["Gold /g", "Silver /g"], what="the gram rows first")
        wait_for(lambda: self.app.geometry()["WIDTH"] > 600, what="the open window")
        self.shot("market-view.png")

        before = len(self.web.requests())
        self.click('.mk-r button[title="Reload"]')
        wait_for(lambda: len([r for r in self.web.requests()[before:]
                              if r["target"].startswith("/v8/finance/chart/")]) >= 24, what="one refresh")
        log = self.web.requests()[before:]
        charts = [r["target"] for r in log if r["target"].startswith("/v8/finance/chart/")]
        self.assertEqual(len(charts), 24, charts)
        for symbol in ("IDR=X", "GC=F", "SI=F"):
            self.assertEqual(sum(1 for t in charts if unquote(t).startswith(chart(symbol) + "?")), 1, symbol)
        self.assertIn("/v8/finance/chart/^JKSE?range=1d&interval=15m", charts)
        # The rupiah rates come once and are kept a while: the start's download serves this refresh too.
        rates = [r for r in self.web.requests() if r["target"].startswith("/api/v3/exchange_rates")]
        self.assertEqual(len(rates), 1)

    def test_2_search_adds_and_fetches_at_once(self):
        self.ui(mode="open", view="market", pinned=True)
        wait_for(lambda: self.text(".addsym input") is not None, what="the search box")
        self.type_into(".addsym input", "bbni")
        wait_for(lambda: self.texts(".drop b"), what="the hits")
        self.assertEqual(self.texts(".drop b"), ["BBNI.JK", "PPERY"])
        # A name with markup in it stays text.
        self.assertIn("PT BANK NEGARA <b>INDONESIA</b>", self.texts(".drop .drop-n"))
        before = len(self.web.requests())
        self.click(".drop button")
        wait_for(lambda: any(unquote(r["target"]).startswith(chart("BBNI.JK"))
                             for r in self.web.requests()[before:]), what="BBNI.JK fetched")
        wait_for(lambda: self.text(".mrow.on b") == "BBNI", what="the new row selected")
        watch = self.js("return window.__nimbaraTest.settingsStore.get().watch.at(-1);")
        self.assertEqual(watch, {"symbol": "BBNI.JK", "label": "BBNI", "group": "idx", "pinned": False})

    def test_3_price_alert_peeks_once(self):
        self.ui(mode="open", view="market", pinned=True)
        self.js("window.__nimbaraTest.settingsStore.set({priceAlerts: []}); return null;")
        wait_for(lambda: self.js("return !!document.querySelector('.mrow[data-symbol=\"BTC-USD\"]')"),
                 what="the BTC row")
        self.click('.mrow[data-symbol="BTC-USD"]')
        wait_for(lambda: self.text(".mk-detail h3") == "BTC", what="the BTC detail")
        self.type_into(".pa-f input", "70000")
        self.click(".pa-f button[type=submit]")
        wait_for(lambda: self.js("return window.__nimbaraTest.settingsStore.get().priceAlerts.length") == 1,
                 what="the alert stored")

        with open(os.path.join(FIXTURES, "yahoo", CHARTS["BTC-USD"])) as f:
            moved = json.load(f)
        moved["chart"]["result"][0]["meta"]["regularMarketPrice"] = 70125.5
        self.web.route({"host": YAHOO, "path": chart("BTC-USD"), "body": moved})
        self.ui(mode="closed", pinned=False)
        self.refresh()
        wait_for(lambda: self.text(".peek-title") is not None, what="the peek")
        self.assertEqual(self.text(".peek-title"), "BTC rose to $70,125.5")
        self.assertEqual(self.text(".peek-text"), "Price alert: \u2265 $70,000")
        self.shot("market-alert.png")
        wait_for(lambda: self.js("return JSON.parse(localStorage.getItem('nimbara.settings.v1'))"
                                 ".priceAlerts[0].active") is False, what="the alert stored inactive")

        self.js("window.__nimbaraTest.uiStore.set({alerts: []}); return null;")
        self.refresh()
        time.sleep(1.0)  # the answer's way from the host into the page
        self.assertIsNone(self.text(".peek-title"))
        self.ui(mode="open", view="market", pinned=True)
        wait_for(lambda: self.text(".pa-i .linkish") == "re-enable", what="the re-enable link")
        self.click(".pa-i .linkish")
        self.ui(mode="closed", pinned=False)
        self.refresh()
        wait_for(lambda: self.text(".peek-title") == "BTC rose to $70,125.5", what="the peek again")

    def test_4_charts_of_endless_closes_cost_little_and_every_row_is_drawn(self):
        # A real day has about 27 closes; every symbol answers 300,000 (600 KB each).
        closes = ",".join(str(1 + i % 9) for i in range(300_000))
        body = ('{"chart":{"result":[{"meta":{"regularMarketPrice":5,"chartPreviousClose":4,'
                '"currency":"USD","shortName":"Many"},"indicators":{"quote":[{"close":[' + closes + ']}]}}],'
                '"error":null}}')
        self.web.route({"host": YAHOO, "path_prefix": "/v8/finance/chart/", "body": body})
        self.ui(mode="open", view="market", pinned=True)
        wait_for(lambda: self.texts(".mrow b"), what="the rows")
        host, web = self.app.pid, web_process_of(self.app.pid)
        self.assertIsNotNone(web)
        start = {host: rss_mib(host), web: rss_mib(web)}
        peak = dict(start)
        done = threading.Event()

        def sample():
            while not done.is_set():
                for pid in peak:
                    peak[pid] = max(peak[pid], rss_mib(pid))
                time.sleep(0.02)
        sampler = threading.Thread(target=sample, daemon=True)
        sampler.start()
        try:
            self.refresh()
            slowest = 0.0

            def all_drawn():
                nonlocal slowest
                began = time.monotonic()
                drawn = self.js("""const rows = [...document.querySelectorAll('.mrow')];
                    return rows.length >= 24 && rows.every(r =>
                        (r.querySelector('.spark-line')?.getAttribute('points') || '').split(' ').length > 100);""")
                slowest = max(slowest, time.monotonic() - began)
                return drawn
            if not within(all_drawn, 30, 0.2):
                self.fail(self.js("""return [...document.querySelectorAll('.mrow')].map(r => r.dataset.symbol + ' '
                    + r.querySelector('.mrow-n').textContent + ' '
                    + (r.querySelector('.spark-line')?.getAttribute('points') || '').split(' ').length);"""))
            self.assertLess(slowest, 1.0, "the page kept answering")
        finally:
            done.set()
            sampler.join()
        for pid, name in ((host, "host"), (web, "web process")):
            self.assertLess(peak[pid] - start[pid], 100, f"{name}: {start[pid]:.0f} -> {peak[pid]:.0f} MiB")
        self.assertNotIn("failed to load", self.js("return document.body.textContent"))
        for symbol, file in CHARTS.items():
            self.web.route({"host": YAHOO, "path": chart(symbol), "body_file": f"yahoo/{file}"})

    def refresh(self):
        """One refresh through the quote loop's own refresh on the automation handle, waited out
        until every chart was asked for (the answer comes back once the last one is in)."""
        before = len(self.web.requests())
        self.js("window.__nimbaraTest.refreshQuotesNow(); return null;")
        symbols = self.js("return window.__nimbaraTest.settingsStore.get().watch.length")
        wait_for(lambda: len([r for r in self.web.requests()[before:]
                              if r["target"].startswith("/v8/finance/chart/")]) >= symbols, what="the refresh")


if __name__ == "__main__":
    unittest.main()

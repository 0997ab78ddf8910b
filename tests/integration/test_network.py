"""The network commands through the real program's bridge, against the local fake services."""
import os
import resource
import threading
import time
import unittest

from harness import ProgramTestCase, resident, wait_for

YAHOO = "query1.finance.yahoo.com"
MIB = 1024 * 1024


class Network(ProgramTestCase):
    desktop_options = {"compositor": False}

    def test_search_symbols_keeps_key_order(self):
        self.web.route({"host": YAHOO, "path": "/v1/finance/search",
                        "body_file": "yahoo/search_bank_central.json"})
        # Key order survives the whole way: the page sees the record's keys as the host wrote them.
        answer = self.app.js_async(
            "window.__NIMBARA__.invoke('search_symbols', {query: 'bank central'})"
            ".then(v => done(v.map(h => Object.keys(h).join(','))), e => done(String(e)));")
        self.assertEqual(answer[0], "symbol,name,exchange,kind")
        target = [r["target"] for r in self.web.requests() if r["target"].startswith("/v1/finance/search")]
        self.assertTrue(target[-1].startswith("/v1/finance/search?q=bank+central"), target)

    def test_a_huge_search_answer_is_cut_off_and_given_back(self):
        # 150 MB of answer: the host reads a couple of MiB of it, answers as for any failure,
        # and keeps nothing of it afterwards.
        self.web.route({"host": YAHOO, "path": "/v1/finance/search",
                        "query": "q=huge&quotesCount=10&newsCount=0",
                        "body_repeat": {"text": " ", "count": 150_000_000}})
        self.web.route({"host": YAHOO, "path": "/v1/finance/search",
                        "query": "q=small&quotesCount=10&newsCount=0", "body_file": "yahoo/search_bbni.json"})
        pid = self.app.pid
        self.app.call("search_symbols", {"query": "small"})  # the connection and parser warmed up
        before = resident(pid)
        peak = [before]
        done = threading.Event()

        def sample():
            while not done.wait(0.01):
                peak[0] = max(peak[0], resident(pid))
        sampler = threading.Thread(target=sample)
        sampler.start()
        try:
            answer = self.app.call("search_symbols", {"query": "huge"})
        finally:
            done.set()
            sampler.join()
        after = resident(pid)
        self.assertEqual(answer, {"ok": []})
        self.assertLess(peak[0] - before, 48 * MIB, (before, peak[0], after))
        self.assertLess(after - before, 24 * MIB, (before, peak[0], after))
        self.assertTrue(self.app.call("search_symbols", {"query": "small"})["ok"], "still answering")

    def test_a_long_watch_list_under_the_usual_descriptor_limit(self):
        # A stored list of thousands of symbols, with the soft limit most desktops give: the
        # downloads share a few dozen connections, the call answers and the program goes on.
        self.web.route({"host": YAHOO, "path_prefix": "/v8/finance/chart/L",
                        "body_file": "yahoo/chart_gc_f.json"})
        pid = self.app.pid
        soft, hard = resource.prlimit(pid, resource.RLIMIT_NOFILE)
        resource.prlimit(pid, resource.RLIMIT_NOFILE, (min(1024, hard), hard))
        try:
            before = len(os.listdir(f"/proc/{pid}/fd"))
            answer = self.app.call("fetch_quotes", {"symbols": [f"L{i}.JK" for i in range(5000)]})
            after = len(os.listdir(f"/proc/{pid}/fd"))
            self.assertIsNone(self.app.proc.poll(), "the program is still running")
            self.assertGreater(len(answer["ok"]), 0, answer)
            self.assertLessEqual(after - before, 48, (before, after))
            self.assertEqual(self.app.call("search_symbols", {"query": "nothing"}), {"ok": []})
        finally:
            resource.prlimit(pid, resource.RLIMIT_NOFILE, (soft, hard))

    def test_a_long_watch_list_is_quoted_whole_and_a_search_does_not_wait_behind_it(self):
        # 2,000 symbols at 200 ms an answer: more than one refresh can download within a
        # request's time-out. Each refresh starts with what went longest without a quote, and a
        # search the user types takes the next free connection.
        self.web.route({"host": YAHOO, "path_prefix": "/v8/finance/chart/W", "delay_ms": 200,
                        "body_file": "yahoo/chart_gc_f.json"})
        self.web.route({"host": YAHOO, "path": "/v1/finance/search", "delay_ms": 200,
                        "query": "q=during&quotesCount=10&newsCount=0",
                        "body_file": "yahoo/search_bbni.json"})
        symbols = [f"W{i}.JK" for i in range(2000)]
        start = "window.__quoted = null; window.__NIMBARA__.invoke('fetch_quotes', {symbols: arguments[0]})" \
                ".then(v => { window.__quoted = v.map(q => q.symbol); }, e => { window.__quoted = String(e); });" \
                "return null;"
        charts = lambda: sum(r["target"].startswith("/v8/finance/chart/W") for r in self.web.requests())
        quoted = set()
        for refresh in range(3):
            self.app.js(start, symbols)
            if refresh == 0:
                wait_for(lambda: charts() >= 200, timeout=30, what="the refresh under way")
                began = time.monotonic()
                hits = self.app.call("search_symbols", {"query": "during"})
                took = time.monotonic() - began
            answer = wait_for(lambda: self.app.js("return window.__quoted;"), timeout=60,
                              what="the refresh's answer")
            self.assertIsInstance(answer, list, answer)
            quoted |= set(answer)
        self.assertTrue(hits["ok"], hits)
        self.assertLess(took, 2.0, "the search waited behind the refresh")
        self.assertEqual(len(set(symbols) - quoted), 0, "never quoted in three refreshes")

    def test_fetch_quotes_drops_failures_and_keeps_order(self):
        for symbol, file in (("GC=F", "chart_gc_f.json"), ("BTC-USD", "chart_btc_usd.json")):
            self.web.route({"host": YAHOO, "path": f"/v8/finance/chart/{symbol}", "body_file": f"yahoo/{file}"})
        answer = self.app.call("fetch_quotes", {"symbols": ["BTC-USD", "NOPE", "GC=F"]})
        self.assertEqual([q["symbol"] for q in answer["ok"]], ["BTC-USD", "GC=F"])

    def test_fetch_text(self):
        self.web.route({"host": "example.test", "path": "/cal.ics", "body": "BEGIN:VCALENDAR"})
        self.assertEqual(self.app.call("fetch_text", {"url": "https://example.test/cal.ics"}),
                         {"ok": "BEGIN:VCALENDAR"})
        refused = self.app.call("fetch_text", {"url": "http://example.test/cal.ics"})
        self.assertIn("error", refused)
        missing = self.app.call("fetch_text", {"url": "https://example.test/missing?token=secret"})
        self.assertEqual(missing, {"error": "server menjawab HTTP 404"})


    def test_page_fetch_reaches_the_fake_only_for_routed_names(self):
        # The page's own requests bypass the host's client: they go through the web view's proxy.
        self.web.route({"host": "example.test", "path": "/page/data.json", "body": {"from": "fake"},
                        "headers": {"Access-Control-Allow-Origin": "*"}})
        fetch = ("fetch(arguments[0]).then(r => r.json()).then(v => done({ok: v}),"
                 " e => done({error: String(e)}));")
        routed = self.app.js_async(fetch, "https://example.test/page/data.json?city=Bandung")
        self.assertEqual(routed, {"ok": {"from": "fake"}})
        logged = [r for r in self.web.requests() if r["host"] == "example.test"
                  and r["target"] == "/page/data.json?city=Bandung"]
        self.assertEqual(len(logged), 1, self.web.requests())
        self.assertEqual(logged[0]["scheme"], "https")

        # A name the fake does not serve fails: the proxy still leads to the fake (never to the
        # real address), whose certificate is not accepted for that name.
        unrouted = self.app.js_async(fetch, "https://unrouted.test/page/data.json")
        self.assertIn("error", unrouted)
        self.assertIn("CONNECT unrouted.test:443 HTTP/1.1", self.web.proxy_requests())
        self.assertFalse([r for r in self.web.requests() if "unrouted.test" in (r["host"] or "")])

        # Loopback stays direct: a page may read a test's local server by its own address.
        local = f"http://127.0.0.1:{self.web.info['http_port']}/page/data.json"
        self.web.route({"path": "/page/data.json", "body": {"from": "loopback"},
                        "headers": {"Access-Control-Allow-Origin": "*"}})
        self.assertEqual(self.app.js_async(fetch, local), {"ok": {"from": "loopback"}})
        self.assertNotIn(f"GET {local} HTTP/1.1", self.web.proxy_requests())


if __name__ == "__main__":
    unittest.main()

"""The sports view in the real program against the local fake services: MotoGP winners, results
and standings, exact requests, an error and "Try again", final results after a restart with
every service failing, thumbnails through the host (rider photos and the encyclopedia's driver
pictures), an oversized and a slow answer, portraits that point at this machine, one without an
end and one of 20000 x 20000 pixels."""
import datetime
import json
import os
import tempfile
import time
import unittest

from bodies import gradient_png, zero_png
from fakeweb import FakeWeb
from harness import Desktop, wait_for
from processes import children, status_kib

SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-sports-")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fakes", "fixtures")
HOSTS = ["site.api.espn.com", "api.jolpi.ca", "api.motogp.pulselive.com", "en.wikipedia.org",
         "resources.motogp.pulselive.com", "upload.wikimedia.org"]
PHOTOS = "https://resources.motogp.pulselive.com/photos/"
CORS = {"Access-Control-Allow-Origin": "*"}
MGP = "/motogp/v1/results"
SEASON = "db8dc197-c7b2-4c1b-b3a4-6dc534c014ef"
MOTOGP_CAT = "e8c110ad-64aa-4e8e-8a86-f2f152f6a942"
ESPN_BOARD = "/apis/site/v2/sports/soccer/eng.1/scoreboard"
ESPN_TABLE = "/apis/v2/sports/soccer/eng.1/standings"


def web_process(host_pid):
    """The program's web process: (pid, its resident memory now, its peak) in KiB."""
    pid = children(host_pid, "WebKitWebProces")[0]
    return pid, status_kib(pid, "VmRSS"), status_kib(pid, "VmHWM")


def fixture(name):
    with open(os.path.join(FIXTURES, name)) as f:
        return f.read()


class SportsEndToEnd(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web = FakeWeb(hosts=HOSTS).__enter__()
        cls.desk = Desktop().__enter__()
        cls.env = dict(cls.web.env(), TZ="Asia/Jakarta")
        cls.app = None
        cls.photo = PHOTOS + "93.png"

    @classmethod
    def tearDownClass(cls):
        if cls.app:
            cls.app.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)
        cls.web.__exit__(None, None, None)

    # -- helpers ------------------------------------------------------------------------------

    def start(self):
        self.__class__.app = self.desk.launch(extra_env=self.env).__enter__()
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.app.js("""const t = window.__nimbaraTest;
            t.settingsStore.set({lang: 'en', trigger: 'click', motion: false});
            t.uiStore.set({mode: 'open', pinned: true, view: 'sports'}); return null;""")
        wait_for(lambda: self.app.js("return !!document.querySelector('.sports')"), what="the sports view")

    def quit(self):
        time.sleep(1.0)
        self.app.fire("quit_app")
        self.assertEqual(self.app.wait_exit(10), 0)
        self.app.__exit__(None, None, None)
        self.__class__.app = None

    def shot(self, name):
        # The open island reaches the screen a moment after the page has drawn it.
        wait_for(lambda: self.app.is_viewable() and self.app.geometry()["HEIGHT"] > 200, what="the open island")
        time.sleep(1.5)
        return self.app.screenshot(os.path.join(SHOTS, name))

    def text(self, selector):
        return self.app.js("return [...document.querySelectorAll(arguments[0])].map(e => e.textContent)", selector)

    def click(self, selector, text):
        self.app.js("""const el = [...document.querySelectorAll(arguments[0])]
                           .find(e => e.textContent.trim() === arguments[1]);
                       if (!el) throw new Error('nothing to click: ' + arguments[1]);
                       el.click(); return null;""", selector, text)

    def targets(self, since=0):
        return [r["target"] for r in self.web.requests()[since:]]

    def stored_thumbnail(self, photo):
        """The thumbnail stored for `photo`, once there: a 96 x 96 JPEG data address."""
        key = "nimbara.thumb.v2:" + photo
        wait_for(lambda: self.app.js("return localStorage.getItem(arguments[0])", key), timeout=20,
                 what="a stored thumbnail")
        thumb = self.app.js("return localStorage.getItem(arguments[0])", key)
        self.assertTrue(thumb.startswith("data:image/jpeg"), thumb[:30])
        size = self.app.js_async("""const i = new Image(); i.onload = () => done([i.naturalWidth, i.naturalHeight]);
                                    i.src = arguments[0];""", thumb)
        self.assertEqual(size, [96, 96])
        return thumb

    def riders(self, photos):
        """The riders answer with these photo addresses by rider id."""
        riders = json.loads(fixture("motogp/riders.json"))
        for rid, photo in photos.items():
            rider = next((r for r in riders if r["id"] == rid), None)
            if rider is None:
                rider = {"id": rid, "name": rid}
                riders.append(rider)
            rider["current_career_step"] = {"pictures": {"profile": {"main": photo}}}
        return {"path": "/motogp/v1/riders", "body": json.dumps(riders)}

    def fresh_results(self, photos):
        """The race results again on a reloaded page that has no rider photos yet."""
        self.route_motogp()
        self.web.route(self.riders(photos))
        self.app.reload("""for (const k of Object.keys(localStorage))
                               if (k.startsWith('nimbara.thumb.v2:') || k.endsWith(':mgp:photos')) localStorage.removeItem(k)""")
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', pinned: true, view: 'sports'}); return null;")
        wait_for(lambda: "MotoGP" in [t.strip() for t in self.text(".sp-tab")], what="the sports tabs")
        self.click(".sp-tab", "MotoGP")
        wait_for(lambda: len(self.text(".sp-result .names b")) == 3, timeout=20, what="the race results")

    def route_motogp(self):
        self.web.route([
            {"path": MGP + "/seasons", "body_file": "motogp/seasons.json"},
            {"path": MGP + "/categories", "body_file": "motogp/categories.json"},
            {"path": MGP + "/events", "body_file": "motogp/events.json"},
            {"path": MGP + "/sessions", "body_file": "motogp/sessions.json"},
            {"path": MGP + "/session/ses-rac/classification", "body_file": "motogp/classification-race.json"},
            {"path": MGP + "/session/ses-spr/classification", "body_file": "motogp/classification-sprint.json"},
            {"path": MGP + "/standings", "body_file": "motogp/standings.json"},
            self.riders({"rid-93": self.photo}),
            {"path": "/photos/93.png", "body_hex": gradient_png(400, 600).hex(),
             "headers": {"Content-Type": "image/png", "Access-Control-Allow-Origin": "*"}},
        ])

    # -- the tests, in order: they share one home and its storage -------------------------------

    def test_1_motogp_winners_detail_and_standings(self):
        self.route_motogp()
        self.start()
        wait_for(lambda: len(self.text(".sp-winner")) == 2, timeout=20, what="both winners")
        self.assertEqual(self.text(".sp-winner"), ["Marc Marquez", "Marc Marquez"])
        self.assertEqual(self.text(".sp-race.on b"), ["Gran Premio de España"])
        self.assertEqual(self.text(".sp-result .names b")[:3], ["Marc Marquez", "Alex Marquez", "Francesco Bagnaia"])
        self.assertEqual(self.text(".sp-result .time")[:3], ["40:22.987", "+1.712", ""])
        self.assertIn(f"{MGP}/sessions?eventUuid=ev-qatar&categoryUuid={MOTOGP_CAT}", self.targets())
        self.assertIn(f"{MGP}/session/ses-rac/classification?test=false", self.targets())
        self.shot("sports-motogp.png")

        self.click(".sp-sub .seg button", "Standings")
        wait_for(lambda: self.text(".sp-row .names b") == ["Marc Marquez", "Alex Marquez"], what="the standings")
        self.assertIn(f"{MGP}/standings?seasonUuid={SEASON}&categoryUuid={MOTOGP_CAT}", self.targets())
        self.assertEqual(self.targets()[:2], [f"{MGP}/seasons", f"{MGP}/categories?seasonUuid={SEASON}"])
        self.assertIn("/motogp/v1/riders?seasonYear=2025", self.targets())
        self.stored_thumbnail(self.photo)
        self.shot("sports-standings.png")

        # A page reload takes the thumbnail from storage.
        seen = len(self.web.requests())
        self.app.reload()
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', pinned: true, view: 'sports'}); return null;")
        wait_for(lambda: self.text(".sp-race .what b"), what="the race list again")
        self.click(".sp-sub .seg button", "Standings")
        wait_for(lambda: self.app.js("return !!document.querySelector('.rider-photo img')"), what="the portrait")
        self.assertNotIn("/photos/93.png", self.targets(seen))

    def test_2_a_failing_table_shows_the_error_and_try_again_loads_it(self):
        self.web.route({"path": MGP + "/standings", "status": 500, "body": "down"})
        self.click(".sp-sub .seg button", "Moto2")
        wait_for(lambda: self.text(".sp-err-text"), timeout=15, what="the error block")
        self.assertEqual(self.text(".sp-err-text"), ["server responded with HTTP 500"])
        self.web.route({"path": MGP + "/standings", "body_file": "motogp/standings.json"})
        self.click(".sp-retry", "Try again")
        wait_for(lambda: self.text(".sp-row .names b") == ["Marc Marquez", "Alex Marquez"], what="the table")

    def test_3_after_a_restart_final_results_need_no_request(self):
        self.quit()
        self.web.reset()
        failing = ["/seasons", "/categories", "/events", "/sessions", "/standings",
                   "/session/ses-rac/classification", "/session/ses-spr/classification"]
        self.web.route([{"path": MGP + p, "status": 500, "body": "down"} for p in failing])
        self.start()
        wait_for(lambda: len(self.text(".sp-winner")) == 2, timeout=30, what="winners from storage")
        wait_for(lambda: "saved data" in "".join(self.text(".sp-line")), timeout=5, what="the saved-data note")
        self.assertEqual(self.text(".sp-result .names b")[:1], ["Marc Marquez"])
        targets = self.targets()
        self.assertFalse([t for t in targets if "/sessions" in t or "/classification" in t], targets)
        self.shot("sports-restart.png")

    def test_4_an_oversized_year_leaves_the_months_and_a_slow_table_loads(self):
        now = datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=7)))
        self.web.route([
            {"path": ESPN_BOARD, "body_file": "espn/scoreboard-month.json"},
            {"path": ESPN_BOARD, "query": f"dates={now.year}&limit=400",
             "body_repeat": {"text": "x", "count": 5 * 1024 * 1024 + 1}},
            {"path": ESPN_BOARD, "query": f"dates={now.year - 1}&limit=400", "body": '{"events":[]}'},
            {"path": ESPN_TABLE, "body_file": "espn/standings.json", "delay_ms": 2000},
        ])
        self.click(".sp-tab", "Premier League")
        wait_for(lambda: len(self.text(".sp-match")) == 2, timeout=20, what="the months' matches")
        self.assertIn(f"{ESPN_BOARD}?dates={now.year}&limit=400", self.targets())
        self.click(".sp-sub .seg button", "Standings")
        self.assertIn("Loading data…", "".join(self.text(".sp-body")))
        wait_for(lambda: len(self.text(".sp-table .sp-row")) == 4, timeout=10, what="the slow table")
        self.shot("sports-table.png")

    def test_5_f1_standings_take_driver_pictures_from_the_encyclopedia(self):
        picture = "https://upload.wikimedia.org/photos/norris.png"
        summary = json.loads(fixture("wikipedia/summary.json"))
        summary["thumbnail"]["source"] = picture
        self.web.route([
            {"path": "/ergast/f1/current.json", "body_file": "jolpica/current.json"},
            {"path": "/ergast/f1/current/results/1.json", "body_file": "jolpica/winners.json"},
            {"path": "/ergast/f1/current/driverStandings.json", "body_file": "jolpica/driverStandings.json"},
            {"path": "/api/rest_v1/page/summary/Lando_Norris", "body": json.dumps(summary)},
            # A page without a picture leaves the circle empty.
            {"path": "/api/rest_v1/page/summary/Yuki_Tsunoda", "body": '{"title": "Yuki Tsunoda"}'},
            {"path": "/photos/norris.png", "body_hex": gradient_png(320, 480).hex(),
             "headers": {"Content-Type": "image/png", "Access-Control-Allow-Origin": "*"}},
        ])
        seen = len(self.web.requests())
        self.click(".sp-tab", "F1")
        self.click(".sp-sub .seg button", "Standings")
        wait_for(lambda: self.text(".sp-row .names b") == ["Lando Norris", "Yuki Tsunoda"], what="the drivers")
        thumb = self.stored_thumbnail(picture)
        wait_for(lambda: self.app.js("""return [...document.querySelectorAll('.sp-row .rider-photo')]
                                            .map(p => p.querySelector('img')?.getAttribute('src') ?? null)""")
                 == [thumb, None], what="the picture beside Norris only")
        # The page slug goes out as it stood in the driver's address.
        summaries = [t for t in self.targets(seen) if t.startswith("/api/rest_v1/page/summary/")]
        self.assertEqual(sorted(summaries), ["/api/rest_v1/page/summary/Lando_Norris",
                                             "/api/rest_v1/page/summary/Yuki_Tsunoda"])
        self.assertEqual(self.targets(seen).count("/photos/norris.png"), 1)
        self.shot("sports-f1-standings.png")

    def test_6_portraits_pointed_at_this_machine_never_reach_it(self):
        http = self.web.info["http_port"]
        self.web.route([
            {"path": "/photos/away.png", "status": 302, "location": f"http://127.0.0.1:{http}/admin/redirected",
             "headers": CORS},
            {"path": "/photos/63.png", "body_hex": gradient_png(300, 300).hex(), "headers": {"Content-Type": "image/png", **CORS}},
        ])
        seen = len(self.web.requests())
        proxied = len(self.web.proxy_requests())
        self.fresh_results({
            "rid-93": f"http://127.0.0.1:{http}/admin/action?do=something",
            "rid-73": PHOTOS + "away.png",
            "rid-63": PHOTOS + "63.png",
        })
        # The last row's portrait is made after the others have been tried: it still shows.
        self.stored_thumbnail(PHOTOS + "63.png")
        wait_for(lambda: self.app.js("return document.querySelectorAll('.sp-result .rider-photo img').length") == 1,
                 what="one portrait")
        targets = self.targets(seen)
        self.assertIn("/photos/away.png", targets)
        self.assertFalse([t for t in targets if t.startswith("/admin")], targets)
        self.assertFalse([r for r in self.web.proxy_requests()[proxied:] if "admin" in r or "127.0.0.1" in r])

    def test_7_an_endless_and_a_huge_portrait_keep_the_page_small(self):
        self.web.route([
            {"path": "/photos/endless.png", "body_hex": gradient_png(8, 8).hex()[:64], "endless": "00" * 64,
             "headers": {"Content-Type": "image/png", "Access-Control-Allow-Origin": "*"}},
            {"path": "/photos/huge.png", "body_hex": zero_png(20000, 20000, 1, 0, 2500).hex(),
             "headers": {"Content-Type": "image/png", "Access-Control-Allow-Origin": "*"}},
            {"path": "/photos/fine.png", "body_hex": gradient_png(200, 300).hex(), "headers": {"Content-Type": "image/png", **CORS}},
        ])
        pid = web_process(self.app.pid)[0]
        # The peak counts from here on.
        with open(f"/proc/{pid}/clear_refs", "w") as f:
            f.write("5")
        start = web_process(self.app.pid)[1]
        seen = len(self.web.requests())
        self.fresh_results({"rid-93": PHOTOS + "endless.png", "rid-73": PHOTOS + "huge.png", "rid-63": PHOTOS + "fine.png"})

        def within_bound():
            now, _, peak = web_process(self.app.pid)
            self.assertEqual(now, pid, "the web process was replaced")
            self.assertLess(peak - start, 100 * 1024, f"web process from {start} KiB to a peak of {peak} KiB")

        def settled():
            within_bound()
            targets = self.targets(seen)
            ports = [r["peer_port"] for r in self.web.requests()[seen:] if r["target"] == "/photos/endless.png"]
            # Both hostile pictures asked for and the endless one's connection closed by the program.
            return ("/photos/huge.png" in targets and ports and set(ports) <= set(self.web.closed())
                    and self.app.js("return localStorage.getItem(arguments[0])", "nimbara.thumb.v2:" + PHOTOS + "fine.png"))
        wait_for(settled, timeout=40, what="all three portraits tried")
        self.stored_thumbnail(PHOTOS + "fine.png")
        self.assertEqual(self.app.js("return document.querySelectorAll('.sp-result .rider-photo img').length"), 1)
        within_bound()


if __name__ == "__main__":
    unittest.main()

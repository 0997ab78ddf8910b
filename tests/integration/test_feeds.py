"""Prayer reminders and translation in the real program, against the fake web services under the
real service names. Screenshots land in $NIMBARA_SHOTS (or a fresh temporary folder) for a look."""
import math
import os
import tempfile
import time
import unittest
from datetime import datetime, timezone

from fakeweb import FakeWeb
from harness import Desktop, ProgramTestCase, wait_for

SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-feeds-")
GOOGLE = "translate.googleapis.com"
MYMEMORY = "api.mymemory.translated.net"


def solar_noon_utc_hours(day: datetime, lon: float) -> float:
    """Solar noon in UTC hours after the U.S. Naval Observatory's low-precision formulas: only to
    aim a city's dhuhr a little ahead of the clock; the page computes the real time itself."""
    y, m, d = day.year, day.month, day.day
    if m <= 2:
        y, m = y - 1, m + 12
    a = y // 100
    jd = math.floor(365.25 * (y + 4716)) + math.floor(30.6001 * (m + 1)) + d + 2 - a + a // 4 - 1524.5
    n = jd - lon / 360 + 0.5 - 2451545
    g = math.radians((357.529 + 0.98560028 * n) % 360)
    q = (280.459 + 0.98564736 * n) % 360
    ecl = math.radians((q + 1.915 * math.sin(g) + 0.020 * math.sin(2 * g)) % 360)
    e = math.radians(23.439 - 0.00000036 * n)
    ra = (math.degrees(math.atan2(math.cos(e) * math.sin(ecl), math.cos(ecl))) / 15) % 24
    return (12 - (q / 15 - ra)) % 24 - lon / 15


class Feeds(ProgramTestCase):

    @classmethod
    def setUpClass(cls):
        cls.web = FakeWeb([GOOGLE, MYMEMORY]).__enter__()
        try:
            cls.desk = Desktop().__enter__()
            cls.app = cls.desk.launch(extra_env=cls.web.env()).__enter__()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for part in ("app", "desk", "web"):
            if getattr(cls, part, None) is not None:
                getattr(cls, part).__exit__(None, None, None)
                setattr(cls, part, None)

    def setUp(self):
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")

    def settings(self, **values):
        self.app.js("window.__nimbaraTest.settingsStore.set(arguments[0]); return null;", values)

    def ui(self, **values):
        self.app.js("window.__nimbaraTest.uiStore.set(arguments[0]); return null;", values)

    def text(self, selector):
        return self.app.js("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;",
                           selector)

    def shot(self, name, mode="open"):
        # The web view reaches the screen a moment after the page has changed.
        wait_for(lambda: self.app.js("return document.querySelector('.pill').dataset.mode") == mode,
                 what=f"mode {mode}")
        wait_for(lambda: self.app.js(
            "return document.getAnimations().every(a => a.playState !== 'running'"
            " || a.effect.getComputedTiming().iterations === Infinity)"), what="animations to finish")
        time.sleep(1.5)
        return self.app.screenshot(os.path.join(SHOTS, name))

    def test_translation_falls_back_to_the_backup_engine(self):
        self.web.route({"host": GOOGLE, "path": "/translate_a/single", "status": 429, "body": "Too Many Requests"})
        self.web.route({"host": MYMEMORY, "path": "/get", "body_file": "translate/mymemory_good_morning.json"})
        self.ui(mode="open", pinned=True, view="tools", toolsTab="translate")
        wait_for(lambda: self.app.js("return !!document.querySelector('.tr-pane textarea')"), what="the panel")
        self.app.js("const t = document.querySelector('.tr-pane textarea'); t.value = 'Good morning';"
                    " t.dispatchEvent(new Event('input', {bubbles: true})); return null;")
        wait_for(lambda: self.text(".tr-out") == "Selamat pagi", timeout=20, what="the translation")
        self.assertEqual(self.text(".tr-engine"), "MyMemory (backup)")
        google = [r["target"] for r in self.web.requests() if r["host"] == GOOGLE]
        self.assertEqual(len(google), 2, google)
        self.assertTrue(google[0].startswith("/translate_a/single?client=gtx&sl=auto&tl=en&dt=t&dt=rm&q=Good%20morning"))
        self.shot("translate-backup.png")

    def test_prayer_time_brings_the_peek(self):
        # A place on the equator whose dhuhr falls about 40 s from now (no precaution minutes with mwl).
        # The page counts the day's hours from the UTC midnight of its own local date.
        day_clock = ("const n = new Date(); return [n.getFullYear(), n.getMonth() + 1, n.getDate(),"
                     " n.getTime() - Date.UTC(n.getFullYear(), n.getMonth(), n.getDate()),"
                     " n.getTime() - new Date(n.getFullYear(), n.getMonth(), n.getDate()).getTime()];")
        y, m, d, since_midnight_ms, since_local_midnight_ms = self.app.js(day_clock)
        if since_local_midnight_ms > 86_400_000 - 180_000:
            # Too close to the page's next day, whose times the page would compute instead.
            time.sleep((86_400_000 - since_local_midnight_ms) / 1000 + 1)
            y, m, d, since_midnight_ms, since_local_midnight_ms = self.app.js(day_clock)
        target = since_midnight_ms / 3_600_000 + 40 / 3600
        day = datetime(y, m, d, tzinfo=timezone.utc)
        lon = 0.0
        for _ in range(4):
            lon += (solar_noon_utc_hours(day, lon) - target) * 15
        self.settings(city={"name": "Equator", "lat": 0, "lon": lon},
                      prayer={"method": "mwl", "hanafi": False, "notify": True, "autoPause": True, "preMinutes": 0})
        self.ui(mode="closed", pinned=False)
        title = wait_for(lambda: self.text(".peek-title"), timeout=90, what="the at-prayer peek")
        self.assertEqual(title, "Dhuhr time")
        self.assertTrue(self.text(".peek-text").endswith(" · Equator"), self.text(".peek-text"))
        self.assertEqual(self.text(".peek-go"), "Open")
        self.shot("prayer-peek.png", mode="peek")


if __name__ == "__main__":
    unittest.main()

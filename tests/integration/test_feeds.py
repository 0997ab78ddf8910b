"""Weather, city search, prayer reminders and translation in the real program, against the fake web
services under the real service names. Screenshots land in $NIMBARA_SHOTS (or a fresh temporary
folder) for a look."""
import math
import os
import socket
import tempfile
import threading
import time
import unittest
from datetime import datetime, timezone

from bodies import gzip_of_zeros
from harness import ProgramTestCase, wait_for, within
from processes import children, status_kib

SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-feeds-")
FORECAST = "api.open-meteo.com"
GEOCODING = "geocoding-api.open-meteo.com"
GOOGLE = "translate.googleapis.com"
MYMEMORY = "api.mymemory.translated.net"
CORS = {"Access-Control-Allow-Origin": "*"}
FORECAST_QUERY = ("latitude=-6.2088&longitude=106.8456"
                  "&current=temperature_2m%2Capparent_temperature%2Cweather_code%2Cis_day%2Cwind_speed_10m"
                  "&daily=temperature_2m_max%2Ctemperature_2m_min%2Cprecipitation_probability_max"
                  "&timezone=auto&forecast_days=1")


def web_process_kib(host_pid, field):
    """`field` ("VmRSS", "VmHWM") of the program's web process, in KiB."""
    for pid in children(host_pid, "WebKitWebProces"):
        try:
            return status_kib(pid, field)
        except OSError:
            continue
    return None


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

    def setUp(self):
        self.web = self.desk.web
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

    def reload(self):
        self.app.reload()

    def jakarta(self):
        self.settings(city={"name": "Jakarta", "lat": -6.2088, "lon": 106.8456})
        time.sleep(0.3)  # stored 150 ms after the change

    def test_weather_card_and_chip_from_the_service(self):
        self.jakarta()
        self.web.route({"host": FORECAST, "path": "/v1/forecast", "body_file": "open-meteo/forecast_jakarta.json",
                        "headers": CORS})
        self.reload()
        self.ui(mode="open", pinned=True, view="home")
        wait_for(lambda: self.text(".b-weather .wx-t") == "31°", what="the weather card")
        self.assertEqual(self.text(".topbar .chip"), "31°")
        targets = [r["target"] for r in self.web.requests() if r["host"] == FORECAST]
        self.assertIn(f"/v1/forecast?{FORECAST_QUERY}", targets)
        self.shot("home-weather.png")

    def test_weather_comes_through_the_host_without_a_cors_header(self):
        self.jakarta()
        self.web.route({"host": FORECAST, "path": "/v1/forecast", "body_file": "open-meteo/forecast_jakarta.json"})
        # The log still holds the requests of the tests before: only this page's own request counts.
        seen = len(self.web.requests())
        self.reload()
        self.ui(mode="open", pinned=True, view="home")
        wait_for(lambda: self.text(".b-weather .wx-t") == "31°", what="the weather card")
        asked = [r for r in self.web.requests()[seen:] if r["host"] == FORECAST]
        # The host's client asks; the web view would have sent the page's origin along.
        self.assertTrue(asked)
        self.assertFalse([r for r in asked if any(k.lower() == "origin" for k, _ in r["headers"])], asked)

    def test_a_forecast_behind_a_same_host_redirect_is_shown(self):
        self.jakarta()
        moved = "/v1/forecast/moved"
        cases = [(301, f"https://{FORECAST}{moved}?{FORECAST_QUERY}"), (308, f"{moved}?{FORECAST_QUERY}")]
        for status, location in cases:
            with self.subTest(status=status, location=location):
                self.web.route({"host": FORECAST, "path": "/v1/forecast", "status": status, "location": location})
                self.web.route({"host": FORECAST, "path": moved, "body_file": "open-meteo/forecast_jakarta.json"})
                seen = len(self.web.requests())
                self.reload()
                self.ui(mode="open", pinned=True, view="home")
                wait_for(lambda: self.text(".b-weather .wx-t") == "31°", what="the forecast behind the redirect")
                targets = [r["target"] for r in self.web.requests()[seen:] if r["host"] == FORECAST]
                self.assertIn(f"/v1/forecast?{FORECAST_QUERY}", targets)
                self.assertIn(f"{moved}?{FORECAST_QUERY}", targets)

    def test_a_forecast_bomb_is_cut_off_and_the_next_forecast_still_arrives(self):
        # 1 GiB of zeros behind 1 MiB of gzip: read whole, the web process would pass a gigabyte.
        bomb = gzip_of_zeros(1 << 30)
        self.settings(city={"name": "Bombay", "lat": 19.07, "lon": 72.88})
        time.sleep(0.3)
        self.web.route({"host": FORECAST, "path": "/v1/forecast", "body_hex": bomb.hex(),
                        "headers": {**CORS, "Content-Encoding": "gzip", "Content-Type": "application/json"}})
        seen = len(self.web.requests())
        self.reload()
        self.ui(mode="open", pinned=True, view="home")
        wait_for(lambda: any(r["host"] == FORECAST for r in self.web.requests()[seen:]), what="the forecast request")
        # The card keeps its loading text, as for any failed forecast, and the page goes on answering.
        wait_for(lambda: self.text(".b-weather") == "Loading weather…", what="the weather card")
        for _ in range(10):
            started = time.monotonic()
            self.assertEqual(self.text(".b-weather"), "Loading weather…")
            self.assertLess(time.monotonic() - started, 2)
            time.sleep(0.3)
        peak = web_process_kib(self.app.pid, "VmHWM")
        self.assertIsNotNone(peak)
        self.assertLess(peak, 400 * 1024, f"web process peaked at {peak // 1024} MiB")

        # The next forecast leaves and lands: the cut request held no connection.
        self.web.route({"host": FORECAST, "path": "/v1/forecast", "body_file": "open-meteo/forecast_jakarta.json",
                        "headers": CORS})
        self.jakarta()
        wait_for(lambda: self.text(".b-weather .wx-t") == "31°", what="the weather card after the bomb")

    def test_a_forecast_redirected_to_a_local_port_shows_the_failure_state(self):
        # A port on this machine that notes every connection made to it, whatever is said there.
        asked = []
        listener = socket.create_server(("127.0.0.1", 0))
        self.addCleanup(listener.close)

        def accept():
            while True:
                try:
                    conn, _ = listener.accept()
                except OSError:
                    return
                asked.append(conn.getsockname())
                conn.close()

        threading.Thread(target=accept, daemon=True).start()
        port = listener.getsockname()[1]
        self.settings(city={"name": "Surabaya", "lat": -7.25, "lon": 112.75})
        time.sleep(0.3)  # stored 150 ms after the change
        # Still https, so only the address is at fault.
        self.web.route({"host": FORECAST, "path": "/v1/forecast", "status": 302,
                        "location": f"https://127.0.0.1:{port}/v1/forecast"})
        seen = len(self.web.requests())
        self.reload()
        self.ui(mode="open", pinned=True, view="home")
        wait_for(lambda: any(r["host"] == FORECAST for r in self.web.requests()[seen:]), what="the forecast request")
        # The host refuses that redirect in so many words, as it did the page's.
        url = f"https://{FORECAST}/v1/forecast?latitude=-7.25&longitude=112.75"
        self.assertEqual(self.app.call("fetch_text", {"url": url}),
                         {"error": "gagal terhubung: redirect to a local address refused"})
        # The card stays as for any failed forecast, and the local port is never asked.
        wait_for(lambda: self.text(".b-weather") == "Loading weather…", what="the weather card")
        changed = within(lambda: asked or self.text(".b-weather") != "Loading weather…", 3)
        self.assertFalse(changed, f"the local port was asked {asked}; the card reads {self.text('.b-weather')!r}")
        self.assertIsNone(self.text(".topbar .chip"))

        # Another place on the same service is followed: it was the address that was refused.
        self.web.route({"host": FORECAST, "path": "/v1/forecast", "status": 302,
                        "location": f"https://{FORECAST}/v1/forecast/moved"})
        self.web.route({"host": FORECAST, "path": "/v1/forecast/moved", "body_file": "open-meteo/forecast_jakarta.json"})
        self.jakarta()
        wait_for(lambda: self.text(".b-weather .wx-t") == "31°", what="the forecast behind an allowed redirect")
        self.assertEqual(asked, [])

    def test_city_chosen_in_settings_is_stored(self):
        self.web.route({"host": GEOCODING, "path": "/v1/search", "body_file": "open-meteo/search_bandung.json",
                        "headers": CORS})
        self.ui(mode="open", pinned=True, view="settings", settingsTab="prayer")
        wait_for(lambda: self.app.js("return !!document.querySelector('.pr-search input')"), what="the search field")
        self.app.js("const i = document.querySelector('.pr-search input'); i.value = 'Band';"
                    " i.dispatchEvent(new Event('input', {bubbles: true})); return null;")
        wait_for(lambda: self.app.js("return document.querySelectorAll('.drop > button').length") == 2,
                 what="the search results")
        self.shot("prayer-settings-search.png")
        self.app.js("document.querySelector('.drop > button').click(); return null;")
        stored = wait_for(lambda: self.app.js(
            "const s = JSON.parse(localStorage.getItem('nimbara.settings.v1') || '{}');"
            " return s.city && s.city.name === 'Bandung' ? s.city : null;"), what="the stored city")
        self.assertEqual(stored, {"name": "Bandung", "lat": -6.90389, "lon": 107.61861})
        targets = [r["target"] for r in self.web.requests() if r["host"] == GEOCODING]
        self.assertIn("/v1/search?name=Band&count=6&language=en", targets)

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
        # The default city's own reminders may peek first (Jakarta's asr comes around 08:05 UTC).
        wait_for(lambda: self.text(".peek-title") == "Dhuhr time", timeout=90, what="the at-prayer peek")
        self.assertTrue(self.text(".peek-text").endswith(" · Equator"), self.text(".peek-text"))
        self.assertEqual(self.text(".peek-go"), "Open")
        self.shot("prayer-peek.png", mode="peek")


if __name__ == "__main__":
    unittest.main()

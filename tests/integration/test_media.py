"""The media session of the real program: an MPRIS player on the program's bus reaches the page,
and the page's buttons and seeking reach that player."""
import base64
import os
import tempfile
import time
import unittest
import zlib

from bodies import png_of
from harness import Desktop, wait_for, within
from mpris import FakePlayer

PNG = bytes.fromhex("89504e470d0a1a0a") + b"cover"
TRACK = "/org/example/track/1"
SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-media-")


def solid_png(rgb, side=8):
    """A real picture of one colour, so the page can decode it and pick its colour."""
    return png_of(side, side, zlib.compress(b"".join(b"\x00" + bytes(rgb) * side for _ in range(side))))


def metadata(title, art="https://example.test/cover.png", track=TRACK):
    return ["a{sv}", {"xesam:title": ["s", title], "xesam:artist": ["as", ["Ana", "Budi"]],
                      "xesam:album": ["s", "Album"], "mpris:length": ["x", 200000000],
                      "mpris:artUrl": ["s", art], "mpris:trackid": ["o", track]}]


class Media(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desk = Desktop(compositor=False).__enter__()
        cls.web = cls.desk.web
        cls.web.route({"host": "example.test", "path": "/cover.png", "body_hex": PNG.hex()})
        cls.web.route({"host": "example.test", "path": "/red.png", "body_hex": solid_png((224, 48, 30)).hex()})
        cls.app = cls.desk.launch().__enter__()
        # Key order is looked at in the page: the driver's own serialisation does not keep it.
        cls.app.js("window.__media = []; window.__NIMBARA__.listen('media://update', p => "
                   "window.__media.push({...p, order: Object.keys(p).join(',')})); return null;")

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)

    def events(self):
        return self.app.js("return window.__media;")

    def island_line(self):
        """The song's line in the closed island: its title and artists, or the line being sung."""
        return self.app.js("const t = document.querySelector('.slot[data-slot=\"music\"] .mtxt');"
                           " return t && t.textContent;")

    def test_a_playing_song_reaches_the_page_and_the_buttons_reach_the_player(self):
        with FakePlayer(self.desk.env, "demo.instance42") as player:
            player.set({"status": "Playing", "identity": "Demo Player", "metadata": metadata("Lagu"),
                        "position": ["x", 10000000]})
            song = wait_for(lambda: next((e for e in self.events() if e["title"] == "Lagu"), None),
                            timeout=10, what="the song in a media://update event")
            self.assertEqual(song["order"], "hasSession,key,title,artist,album,app,playing,positionMs,"
                                            "durationMs,art")
            self.assertEqual(song["key"], "Lagu|Ana, Budi|Album")
            self.assertEqual(song["app"], "Demo Player")
            self.assertTrue(song["playing"])
            self.assertEqual((song["positionMs"], song["durationMs"]), (10000, 200000))
            cover = "data:image/png;base64," + base64.b64encode(PNG).decode()
            self.assertEqual(song["art"], cover)
            # Later events of the same track leave the cover out; get_media always has it.
            wait_for(lambda: len([e for e in self.events() if e["title"] == "Lagu"]) >= 2, timeout=5)
            self.assertIsNone([e for e in self.events() if e["title"] == "Lagu"][-1]["art"])
            self.assertEqual(self.app.call("get_media")["ok"]["art"], cover)

            self.assertEqual(self.app.call("media_control", {"action": "toggle"}), {"ok": None})
            self.assertEqual(self.app.call("media_control", {"action": "Toggle"}), {"ok": None})
            self.assertEqual(self.app.call("media_seek", {"positionMs": 83000}), {"ok": None})
            calls = player.wait_calls(2)
            self.assertEqual(sorted(c["call"] for c in calls), ["PlayPause", "SetPosition"])
            self.assertIn({"call": "SetPosition", "args": [TRACK, 83000000]}, calls)
            self.assertIn("error", self.app.call("media_seek", {"positionMs": 1.5}))
            self.assertEqual(player.wait_calls(1, timeout=1.5), [])

        # The watcher looks every 0.9 s, and a look waits at most 1 s for each answer.
        gone = within(lambda: (lambda e: e if e and not e["hasSession"] else None)(self.events()[-1]), 20)
        if not gone:
            # Which half stopped: the watcher (the host's record still has the player) or the
            # delivery (the host knows, the page was never told).
            seen = self.events()
            self.fail(f"no empty record within 20 s of the player leaving: {len(seen)} events, the last "
                      f"{ {k: seen[-1][k] for k in ('hasSession', 'title', 'playing')} }; the host's record "
                      f"{ {k: self.app.call('get_media')['ok'][k] for k in ('hasSession', 'title')} }; "
                      f"the player's exit code {player.proc.poll()}")
        self.assertEqual(gone["key"], "")
        self.assertIsNone(self.app.call("get_media")["ok"]["art"])

    def test_b_the_closed_island_shows_the_playing_song_and_its_buttons_drive_the_player(self):
        with FakePlayer(self.desk.env, "island") as player:
            player.set({"status": "Playing", "identity": "Island Player", "position": ["x", 5000000],
                        "metadata": metadata("Hujan", art="https://example.test/red.png")})
            text = wait_for(self.island_line, timeout=10, what="the song in the closed island")
            self.assertEqual(text, "Hujan · Ana, Budi")
            self.assertIn("data:image/png;base64,", self.app.js(
                "return document.querySelector('.slot .art-s').style.backgroundImage;"))
            edge = wait_for(lambda: (lambda e: e if e.startswith("#") else None)(self.app.js(
                "return document.querySelector('.stage').style.getPropertyValue('--edge');")),
                timeout=5, what="the cover colour on the edge")
            self.assertEqual(edge, "#e0301e")
            # The X server shows what the web view has painted by now, a frame or two behind the page.
            time.sleep(1.5)
            self.app.screenshot(os.path.join(SHOTS, "media-closed-island.png"))

            self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', view: 'music', pinned: true}); return null;")
            wait_for(lambda: self.app.geometry()["HEIGHT"] > 200, what="the open panel's window size")
            # The panel grows and the view slides in: click once the seek area has stopped moving.
            where = "const b = document.querySelector('.music .seek')?.getBoundingClientRect(); " \
                    "return b ? [b.left, b.top, b.width] : null;"
            last = [None]

            def settled():
                now, before = self.app.js(where), last[0]
                last[0] = now
                return now is not None and now == before

            wait_for(settled, interval=0.3, what="the music view at rest")
            share = self.app.js(
                "document.querySelector('.music button.play').click();"
                "const seek = document.querySelector('.music .seek'), box = seek.getBoundingClientRect();"
                "const x = Math.round(box.left + box.width / 2);"
                "seek.dispatchEvent(new MouseEvent('click', {bubbles: true, clientX: x}));"
                "return (x - box.left) / box.width;")
            # Each command runs on a thread of its own, so the two calls may arrive in either order.
            calls = sorted(player.wait_calls(2), key=lambda c: c["call"])
            self.assertEqual(calls, [{"call": "PlayPause", "args": []},
                                     {"call": "SetPosition", "args": [TRACK, round(share * 200000) * 1000]}])
            self.assertAlmostEqual(share, 0.5, delta=0.01)
            time.sleep(1.5)
            self.app.screenshot(os.path.join(SHOTS, "media-music-view.png"))
            self.app.js("window.__nimbaraTest.uiStore.set({mode: 'closed', pinned: false}); return null;")

    def test_c_the_sung_line_comes_from_the_lyrics_service_through_the_host(self):
        self.web.route({"host": "lrclib.net", "path": "/api/get",
                        "headers": {"Access-Control-Allow-Origin": "*"},
                        "body": {"syncedLyrics": "[00:00.50]pelangi di matamu\n[03:00.00]akhir lagu",
                                 "plainLyrics": "pelangi di matamu"}})
        with FakePlayer(self.desk.env, "lyrics") as player:
            player.set({"status": "Playing", "identity": "Lyrics Player", "position": ["x", 2000000],
                        "metadata": metadata("Pelangi", art="https://example.test/red.png")})
            text = wait_for(lambda: (lambda t: t if t == "pelangi di matamu" else None)(self.island_line()),
                            timeout=15, what="the sung line in the closed island")
            self.assertEqual(text, "pelangi di matamu")
        # The host's client asked under the real address; the web view would have sent the page's origin.
        asked = [r for r in self.web.requests() if r["host"] == "lrclib.net" and r["target"].startswith("/api/get?")]
        self.assertTrue(asked, "the lyrics service was never asked")
        self.assertIn("track_name=Pelangi", asked[-1]["target"])
        self.assertIn("artist_name=Ana", asked[-1]["target"])
        self.assertFalse([k for k, _ in asked[-1]["headers"] if k.lower() == "origin"], asked[-1]["headers"])

    def test_e_lyrics_behind_a_same_host_redirect_are_shown(self):
        cases = [(301, "https://lrclib.net/api/moved/301", "/api/moved/301"),
                 (308, "/api/moved/308", "/api/moved/308")]
        for status, location, path in cases:
            with self.subTest(status=status, location=location):
                line = f"lewat {status}"
                self.web.route({"host": "lrclib.net", "path": "/api/get", "status": status, "location": location})
                self.web.route({"host": "lrclib.net", "path": path,
                                "body": {"syncedLyrics": f"[00:00.50]{line}\n[03:00.00]akhir", "plainLyrics": line}})
                with FakePlayer(self.desk.env, f"moved{status}") as player:
                    player.set({"status": "Playing", "identity": "Moved Player", "position": ["x", 2000000],
                                "metadata": metadata(f"Pindah {status}", track=f"/org/example/moved/{status}")})
                    wait_for(lambda: self.island_line() == line, timeout=15, what="the line behind the redirect")

    def test_d_the_player_name_is_its_identity_whole_else_the_bus_name(self):
        # A display name is shown as the player gives it, dots and all.
        cases = [("box", "Music Box 4.3", "Music Box 4.3"), ("org.example.tunes.instance7", "", "Tunes")]
        for bus_name, identity, shown in cases:
            with self.subTest(identity=identity), FakePlayer(self.desk.env, bus_name) as player:
                title = "Lagu " + bus_name
                player.set({"status": "Playing", "identity": identity, "metadata": metadata(title)})
                song = wait_for(lambda: next((e for e in self.events() if e["title"] == title), None),
                                timeout=10, what="the song in a media://update event")
                self.assertEqual(song["app"], shown)
                self.assertEqual(self.app.call("get_media")["ok"]["app"], shown)


if __name__ == "__main__":
    unittest.main()

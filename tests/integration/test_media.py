"""The media session of the real program: an MPRIS player on the program's bus reaches the page,
and the page's buttons and seeking reach that player."""
import base64
import unittest

from fakeweb import FakeWeb
from harness import Desktop, wait_for
from mpris import FakePlayer

PNG = bytes.fromhex("89504e470d0a1a0a") + b"cover"
TRACK = "/org/example/track/1"


def metadata(title, art="https://example.test/cover.png", track=TRACK):
    return ["a{sv}", {"xesam:title": ["s", title], "xesam:artist": ["as", ["Ana", "Budi"]],
                      "xesam:album": ["s", "Album"], "mpris:length": ["x", 200000000],
                      "mpris:artUrl": ["s", art], "mpris:trackid": ["o", track]}]


class Media(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web = FakeWeb().__enter__()
        cls.web.route({"host": "example.test", "path": "/cover.png", "body_hex": PNG.hex()})
        cls.desk = Desktop(compositor=False).__enter__()
        cls.app = cls.desk.launch(extra_env=cls.web.env()).__enter__()
        # Key order is looked at in the page: the driver's own serialisation does not keep it.
        cls.app.js("window.__media = []; window.__NIMBARA__.listen('media://update', p => "
                   "window.__media.push({...p, order: Object.keys(p).join(',')})); return null;")

    @classmethod
    def tearDownClass(cls):
        cls.app.__exit__(None, None, None)
        cls.desk.__exit__(None, None, None)
        cls.web.__exit__(None, None, None)

    def events(self):
        return self.app.js("return window.__media;")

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

        gone = wait_for(lambda: (lambda e: e if e and not e["hasSession"] else None)(self.events()[-1]),
                        timeout=10, what="the empty record after the player left")
        self.assertEqual(gone["key"], "")
        self.assertIsNone(self.app.call("get_media")["ok"]["art"])


if __name__ == "__main__":
    unittest.main()

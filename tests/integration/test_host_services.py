"""Tray, hotkey, start at login and opener through the real program's bridge."""
import os
import unittest

from harness import PROGRAM, ProgramTestCase, wait_for


class HostServices(ProgramTestCase):

    def test_hotkey_press_shows_the_window_and_reaches_the_page(self):
        self.assertEqual(self.app.call("set_visible", {"visible": False}), {"ok": None})
        wait_for(lambda: not self.app.is_viewable(), what="hidden")
        self.assertEqual(self.app.call("set_hotkey", {"combo": "  ctrl+alt+g "}), {"ok": None})
        self.app.js("window.__seen = 0; window.__NIMBARA__.listen('ui://quick-capture', p => {"
                    " if (p === null) window.__seen++; }); return null;")
        self.desk.run(["xdotool", "key", "ctrl+alt+g"])
        wait_for(self.app.is_viewable, what="the hotkey shows the window")
        wait_for(lambda: self.app.js("return window.__seen") == 1, what="ui://quick-capture once per press")

    def test_hotkey_errors_keep_the_old_combination(self):
        self.assertEqual(self.app.call("set_hotkey", {"combo": "ctrl+alt+k"}), {"ok": None})
        bad = self.app.call("set_hotkey", {"combo": "ctrl+alt+nosuchkey"})
        self.assertTrue(bad["error"].startswith("kombinasi tidak valid: "), bad)
        self.app.js("window.__k = 0; window.__NIMBARA__.listen('ui://quick-capture', () => window.__k++);"
                    " return null;")
        self.desk.run(["xdotool", "key", "ctrl+alt+k"])
        wait_for(lambda: self.app.js("return window.__k") >= 1, what="the old combination still works")

    def test_start_at_login_round_trip(self):
        entry = os.path.join(self.desk.env["XDG_CONFIG_HOME"], "autostart", "Nimbara.desktop")
        self.assertEqual(self.app.call("autostart_get"), {"ok": False})
        self.assertEqual(self.app.call("autostart_set", {"enabled": True}), {"ok": None})
        self.assertEqual(self.app.call("autostart_set", {"enabled": True}), {"ok": None})
        self.assertEqual(self.app.call("autostart_get"), {"ok": True})
        with open(entry) as f:
            text = f.read()
        self.assertIn("Exec=", text)
        self.assertIn(f'Exec="{os.path.realpath(PROGRAM)}"', text)
        self.assertEqual(self.app.call("autostart_set", {"enabled": False}), {"ok": None})
        self.assertEqual(self.app.call("autostart_get"), {"ok": False})

    def test_open_url_accepts_only_web_addresses(self):
        for url in ("HTTP://x", " http://x", "mailto:x", "file:///etc/passwd", "javascript:alert(1)"):
            with self.subTest(url=url):
                self.assertEqual(self.app.call("open_url", {"url": url}), {"error": "hanya http/https"})

    def test_reveal_and_open_refuse_missing_paths(self):
        for command in ("reveal_path", "open_path"):
            for path in ("", "/no/such/file"):
                with self.subTest(command=command, path=path):
                    self.assertIn("error", self.app.call(command, {"path": path}))

    def test_set_language_answers_null(self):
        for lang in ("id", "id", "ID", "en", ""):
            self.assertEqual(self.app.call("set_language", {"lang": lang}), {"ok": None})


if __name__ == "__main__":
    unittest.main()

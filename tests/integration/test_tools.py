"""Launcher deck actions, key sending and the clipboard watcher in the real program."""
import os
import subprocess
import tempfile
import time
import unittest

from harness import ProgramTestCase, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))


class DeckTest(ProgramTestCase):
    def deck(self, kind, value):
        return self.app.call("deck_run", {"kind": kind, "value": value})

    def test_refusals_come_back_as_texts(self):
        cases = [
            ("Keys", "a", "jenis aksi tidak dikenal"),
            ("KEYS", "a", "jenis aksi tidak dikenal"),
            ("url", "ftp://x", "hanya http/https"),
            ("url", "HTTPS://x", "hanya http/https"),
            ("keys", "ctrl+Foo", "tombol tidak dikenal: foo"),
            ("keys", "ctrl+\u00c4", "tombol tidak dikenal: \u00e4"),
            ("keys", "ctrl+shift", "kombinasi belum berisi tombol utama"),
            ("keys", "", "kombinasi belum berisi tombol utama"),
        ]
        for kind, value, error in cases:
            with self.subTest(kind=kind, value=value):
                self.assertEqual(self.deck(kind, value), {"error": error})
        # A missing value is the bridge's own refusal, whatever the kind.
        for kind in ("open", "bogus"):
            answer = self.app.call("deck_run", {"kind": kind})
            self.assertIn("value", answer.get("error", ""))
            self.assertNotIn("jenis aksi", answer["error"])
        missing = self.deck("open", "/nonexistent/report.pdf")
        self.assertIn("No such file", missing.get("error", ""))

    def test_keys_and_paste_reach_the_window_in_front_before_the_island(self):
        self.app.js("window.__clips = []; window.__NIMBARA__.listen('clip://new', t => window.__clips.push(t));"
                    " return null;")
        out = tempfile.NamedTemporaryFile(prefix="nimbara-entry-", delete=False).name
        entry = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "text_entry.py"), out],
                                 env=self.desk.env, stdout=subprocess.PIPE, text=True)
        try:
            entry.stdout.readline()
            wid = wait_for(lambda: self.desk.run(["xdotool", "search", "--name", "^text-entry$"]).stdout.split(),
                           what="the entry window")[0]
            self.desk.run(["xdotool", "windowactivate", "--sync", wid])
            # The statistics thread notes the window in front once a second.
            time.sleep(1.5)

            def island_in_front():
                self.app.call("set_visible", {"visible": True})
                self.app.call("focus_window")
                return self.desk.run(["xdotool", "getwindowfocus"]).stdout.strip() == self.app.window_id()

            def entry_text():
                with open(out, encoding="utf-8") as f:
                    return f.read()

            wait_for(island_in_front, what="the island in front")
            self.assertEqual(self.deck("keys", "shift+h"), {"ok": None})
            wait_for(lambda: entry_text() == "H", what="H typed into the entry")

            wait_for(island_in_front, what="the island in front again")
            text = "h\u00e9llo \U0001F642"
            self.assertEqual(self.deck("paste", text), {"ok": None})
            wait_for(lambda: entry_text() == "H" + text, what="the pasted text in the entry")

            # The island keeps serving the pasted text, and the watcher reports it like any copy.
            copied = self.desk.run(["xclip", "-o", "-selection", "clipboard"]).stdout
            self.assertEqual(copied, text)
            self.assertEqual(wait_for(lambda: self.app.js("return window.__clips"), what="clip://new"), [text])
        finally:
            entry.kill()
            entry.wait()
            entry.stdout.close()
            os.unlink(out)

    def test_a_text_copied_in_another_program_reaches_the_page(self):
        self.app.js("window.__copies = []; window.__NIMBARA__.listen('clip://new', t => window.__copies.push(t));"
                    " return null;")
        for text in ("first copy", "caf\u00e9 \u2615"):
            subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=self.desk.env,
                           check=True, timeout=10)
            wait_for(lambda: text in self.app.js("return window.__copies"), what=f"clip://new for {text!r}")
        self.assertEqual(self.app.js("return window.__copies"), ["first copy", "caf\u00e9 \u2615"])


if __name__ == "__main__":
    unittest.main()

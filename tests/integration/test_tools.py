"""Launcher deck actions, key sending and the clipboard watcher in the real program."""
import contextlib
import os
import subprocess
import tempfile
import time
import unittest

from harness import ProgramTestCase, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))


@contextlib.contextmanager
def window_in_front(desk):
    """A text-entry window brought to the front; yields a reader of what was typed into it."""
    out = tempfile.NamedTemporaryFile(prefix="nimbara-entry-", delete=False).name
    entry = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "text_entry.py"), out],
                             env=desk.env, stdout=subprocess.PIPE, text=True)
    try:
        entry.stdout.readline()
        wid = wait_for(lambda: desk.run(["xdotool", "search", "--name", "^text-entry$"]).stdout.split(),
                       what="the entry window")[0]
        desk.run(["xdotool", "windowactivate", "--sync", wid])
        # The statistics thread notes the window in front once a second.
        time.sleep(1.5)

        def entry_text():
            with open(out, encoding="utf-8") as f:
                return f.read()
        yield entry_text
    finally:
        entry.kill()
        entry.wait()
        entry.stdout.close()
        os.unlink(out)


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
        with window_in_front(self.desk) as entry_text:
            def island_in_front():
                self.app.call("set_visible", {"visible": True})
                self.app.call("focus_window")
                return self.desk.run(["xdotool", "getwindowfocus"]).stdout.strip() == self.app.window_id()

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

    def test_a_text_copied_in_another_program_reaches_the_page(self):
        self.app.js("window.__copies = []; window.__NIMBARA__.listen('clip://new', t => window.__copies.push(t));"
                    " return null;")
        for text in ("first copy", "caf\u00e9 \u2615"):
            subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=self.desk.env,
                           check=True, timeout=10)
            wait_for(lambda: text in self.app.js("return window.__copies"), what=f"clip://new for {text!r}")
        self.assertEqual(self.app.js("return window.__copies"), ["first copy", "caf\u00e9 \u2615"])


    def test_a_paste_right_after_a_big_copy_is_not_held_up(self):
        # xclip sends a big text in chunks to one reader at a time and drops a request that comes
        # meanwhile: the island must not be that reader when a script pastes right after copying.
        owners = {"xclip": (["xclip", "-selection", "clipboard", "-i"], ["xclip", "-o", "-selection", "clipboard"]),
                  "xsel": (["xsel", "-b", "-i"], ["xsel", "-b", "-o"])}
        with tempfile.TemporaryDirectory() as tmp:
            big = os.path.join(tmp, "big.txt")
            with open(big, "w", encoding="ascii") as f:
                line = "a line of a big copy " * 4 + "\n"
                f.write(line * (100_000_000 // len(line)))
            size = os.path.getsize(big)
            pasted = os.path.join(tmp, "pasted.txt")
            for name, (copy, paste) in owners.items():
                with open(big, "rb") as text:
                    subprocess.run(copy, stdin=text, env=self.desk.env, check=True, timeout=60)
                time.sleep(0.05)  # the paste comes 50 ms after the copy, as in a script
                # A hung paste never ends; xsel alone takes 3 to 4 s here for this much.
                with open(pasted, "wb") as out:
                    done = subprocess.run(["timeout", "20", *paste], env=self.desk.env, stdout=out, timeout=30)
                self.assertEqual((done.returncode, os.path.getsize(pasted)), (0, size), f"{name}'s paste hung")
        # The owner is free again and the watcher goes on.
        self.app.js("window.__after = []; window.__NIMBARA__.listen('clip://new', t => window.__after.push(t));"
                    " return null;")
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=b"after the big one", env=self.desk.env,
                       check=True, timeout=10)
        wait_for(lambda: self.app.js("return window.__after") == ["after the big one"], timeout=20,
                 what="the next copy")

    def test_an_owner_that_pauses_while_the_island_reads_keeps_its_copy(self):
        # The owner pauses for 1.5 s after the first chunk, past the second the island waits for the
        # next: the island gives that read up, yet the owner must get to its last chunk alive.
        self.app.js("window.__paused = []; window.__NIMBARA__.listen('clip://new', t => window.__paused.push(t));"
                    " return null;")
        text = "a copy sent in chunks, " * 500
        with tempfile.TemporaryDirectory() as tmp:
            source = os.path.join(tmp, "copy.txt")
            with open(source, "w", encoding="utf-8") as f:
                f.write(text)
            said = os.path.join(tmp, "owner.txt")
            with open(said, "w") as out:
                owner = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "pausing_owner.py"), source, "1.5"],
                                         env=self.desk.env, stdout=out, stderr=subprocess.STDOUT)

            def owner_said():
                with open(said) as f:
                    return f.read()
            try:
                wait_for(lambda: "paused" in owner_said(), what="the owner paused in the island's read")
                # Read again once the owner is back.
                wait_for(lambda: self.app.js("return window.__paused") == [text] or owner.poll() is not None,
                         timeout=20, what="the copy read again")
                self.assertIsNone(owner.poll(), owner_said())
                pasted = self.desk.run(["timeout", "10", "xclip", "-o", "-selection", "clipboard"]).stdout
                self.assertEqual(pasted, text)
                self.assertEqual(self.app.js("return window.__paused"), [text])
                self.assertEqual(owner_said(), "ready\npaused\n")
            finally:
                owner.kill()
                owner.wait()


class ToolsViewTest(ProgramTestCase):
    """The tools view's tabs with the real pointer, the real host and real X clients."""

    def open_tab(self, tab):
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', view: 'tools', toolsTab: arguments[0],"
                    " pinned: true}); return null;", tab)
        self.app.call("set_visible", {"visible": True})
        wait_for(self.app.is_viewable, what="window shown")
        wait_for(lambda: self.app.js("return !!document.querySelector('.tools-body')"), what="the tools view")

    def click_text(self, selector, text):
        """Clicks, with the real pointer, the first element matching `selector` whose text is `text`."""
        wait_for(lambda: self.app.js(
            "document.querySelectorAll('[data-pick]').forEach(e => e.removeAttribute('data-pick'));"
            " const el = [...document.querySelectorAll(arguments[0])].find(e => e.textContent === arguments[1]);"
            " if (el) el.setAttribute('data-pick', ''); return !!el;", selector, text), what=f"{selector} {text!r}")
        self.app.click("[data-pick]")

    def type_into(self, selector, text):
        self.app.click(selector)
        wait_for(lambda: self.app.js("return document.activeElement === document.querySelector(arguments[0])",
                                     selector), what=f"{selector} focused")
        self.desk.run(["xdotool", "type", "--delay", "40", text])
        wait_for(lambda: self.app.js("return document.querySelector(arguments[0]).value", selector) == text,
                 what=f"{text!r} typed")

    def peek(self):
        return self.app.js("const p = document.querySelector('.peek');"
                           " return p && [p.querySelector('.peek-title')?.textContent,"
                           " p.querySelector('.peek-text')?.textContent];")

    def test_a_keys_button_made_in_the_editor_reaches_the_window_in_front_before_the_island(self):
        with window_in_front(self.desk) as entry_text:
            self.open_tab("deck")
            self.app.call("focus_window")
            self.app.click(".deck-mode")
            self.app.click(".deck-add")
            self.type_into(".deck-label", "Big H")
            self.type_into(".deck-value", "shift+h")
            self.app.click(".deck-save")
            wait_for(lambda: self.app.js("return !document.querySelector('.deck-editor')"), what="the editor closed")
            self.app.click(".deck-mode")
            self.click_text(".deck-btn", "Big H")
            wait_for(lambda: entry_text() == "H", what="H typed into the entry")
        stored = self.app.js("return window.__nimbaraTest.settingsStore.get().deck.at(-1)")
        self.assertEqual((stored["label"], stored["kind"], stored["value"]), ("Big H", "keys", "shift+h"))

    def test_a_url_button_outside_http_fails_with_its_label_and_the_reason(self):
        self.open_tab("deck")
        self.app.js("window.__nimbaraTest.settingsStore.set({deck: [{id: 'f', label: 'Old FTP', icon: 'link',"
                    " kind: 'url', value: 'ftp://x'}]}); return null;")
        self.click_text(".deck-btn", "Old FTP")
        self.assertEqual(wait_for(self.peek, what="the alert"), ["Failed: Old FTP", "only http/https are allowed"])

    def test_a_copy_shows_in_the_clip_tab_and_copies_back(self):
        self.open_tab("clip")
        for text in ("copied elsewhere \u2615", "a later copy"):
            subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=self.desk.env,
                           check=True, timeout=10)
            wait_for(lambda: self.app.js("return [...document.querySelectorAll('.clip-text')]"
                                         ".map(e => e.textContent)[0]") == text, what=f"{text!r} listed first")
        self.click_text(".tool-main .clip-text", "copied elsewhere \u2615")

        def clipboard():
            return self.desk.run(["xclip", "-o", "-selection", "clipboard"]).stdout
        wait_for(lambda: clipboard() == "copied elsewhere \u2615", what="the copied-back text on the clipboard")
        # The watcher reports the page's own copy, which moves the entry back to the top.
        wait_for(lambda: self.app.js("return [...document.querySelectorAll('.clip-text')].map(e => e.textContent)")
                 == ["copied elsewhere \u2615", "a later copy"], what="the entry back on top")


if __name__ == "__main__":
    unittest.main()

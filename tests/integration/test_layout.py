"""The filled views in the program's own web view: the layout check of the browser preview
(tests/browser/layoutProblems.mjs and its filled user), run in WebKitGTK, whose painting differs
from Chromium's where a box collapses. Screenshots land in $NIMBARA_SHOTS (or a fresh temporary
folder) for a look."""
import json
import os
import re
import subprocess
import tempfile
import time
import unittest

from harness import ProgramTestCase, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
BROWSER = os.path.join(HERE, "..", "browser")
SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-layout-")


def filled(size, theme, lang):
    """The filled user and its odd quotes, as the browser tests build them."""
    script = ("import { filledUser, oddQuotes } from './filledUser.mjs';"
              f"const now = {int(time.time() * 1000)};"
              f"const user = filledUser({{ size: '{size}', theme: '{theme}', lang: '{lang}', now }});"
              "console.log(JSON.stringify({ user, quotes: oddQuotes(now / 1000) }));")
    out = subprocess.run(["node", "--input-type=module", "-e", script], cwd=BROWSER, capture_output=True,
                         text=True, check=True).stdout
    return json.loads(out)


def layout_problems_source():
    with open(os.path.join(BROWSER, "layoutProblems.mjs"), encoding="utf-8") as f:
        text = f.read()
    return re.search(r"export const layoutProblems = (\(boxes\) => \{.*\n\});", text, re.S).group(1)


class FilledHome(ProgramTestCase):

    def load(self, size, theme, lang):
        given = filled(size, theme, lang)
        self.app.reload("localStorage.setItem('nimbara.settings.v1', JSON.stringify(arguments[0].settings));"
                        " localStorage.setItem('nimbara.data.v1', JSON.stringify(arguments[0].data))",
                        given["user"], what="the page loaded with the filled user")
        self.assertEqual(self.app.js("return document.documentElement.lang"), lang)
        self.app.js("""const t = window.__nimbaraTest;
            t.quotesStore.set((s) => ({quotes: {...s.quotes, ...arguments[0]}}));
            t.uiStore.set({mode: 'open', pinned: true, view: 'home'}); return null;""", given["quotes"])
        wait_for(lambda: self.app.js("return document.querySelectorAll('.l-open .b-market .mini-row').length > 0"
                                     " && document.fonts.status === 'loaded'"), what="the home market card")

    def test_no_sparkline_paints_over_the_prices_at_any_size(self):
        check = layout_problems_source()
        for size, theme, lang in (("s", "terminal", "en"), ("m", "parang", "id"), ("l", "glass", "en")):
            with self.subTest(size=size):
                self.load(size, theme, lang)
                # The window follows the size a moment after the page asks for it.
                wait_for(lambda: self.app.geometry()["WIDTH"] == self.app.js("return window.innerWidth"),
                         what="the window at the open size")
                self.app.screenshot(os.path.join(SHOTS, f"home-{size}-{theme}-{lang}.png"))
                problems = self.app.js(f"return ({check})(arguments[0]);", ".card")
                self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main()

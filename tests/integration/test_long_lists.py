"""The lists without a cap, 10,000 entries each (the browser tests' table, tests/browser/longListCases.mjs),
in the program's own web view: WebKitGTK has no scroll anchoring, so a list keeps its place across a
size change and its own redrawing by itself; and the keys reach every row and every list's end."""
import json
import os
import subprocess
import unittest

from harness import ProgramTestCase, wait_for, within

BROWSER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browser")


def long_lists():
    script = "import { longLists } from './longListCases.mjs'; console.log(JSON.stringify(longLists));"
    out = subprocess.run(["node", "--input-type=module", "-e", script], cwd=BROWSER, capture_output=True,
                         text=True, check=True).stdout
    return json.loads(out)


LISTS = long_lists()

# In the page: the first row reaching below the top of the list's box, and where it stands.
TOP_ROW = """const [r, s] = arguments; const el = document.querySelector(s);
    const top = el.getBoundingClientRect().top;
    const row = [...document.querySelectorAll(r)].find((x) => x.getBoundingClientRect().bottom > top + 1);
    return row ? row.textContent : null;"""

# In the page: where the row named by its text stands below the top of the list's box, and its height.
ROW_AT = """const [r, s, text] = arguments; const el = document.querySelector(s);
    const row = [...document.querySelectorAll(r)].find((x) => x.textContent === text);
    if (!row) return null;
    const box = row.getBoundingClientRect();
    return [box.top - el.getBoundingClientRect().top, box.height];"""

# In the page, asynchronous: the list's end set as its scroll position every frame, as holding the
# scrollbar's thumb at the bottom does, until nothing is left to reach and its height holds.
DRIVE_TO_THE_END = """const el = document.querySelector(arguments[0]);
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    (async () => {
      let steady = 0; let height = -1;
      for (let n = 0; n < 20000 && steady < 3; n++) {
        steady = !document.querySelector('.more-rows') && el.scrollHeight === height ? steady + 1 : 0;
        height = el.scrollHeight;
        el.scrollTop = el.scrollHeight;
        await frame();
      }
      done(null);
    })();"""

# In the page: whether the list stands at its end with its last row drawn at the bottom of the box.
AT_THE_END = """const [r, s] = arguments; const el = document.querySelector(s);
    const rows = document.querySelectorAll(r);
    const gap = el.getBoundingClientRect().bottom - rows[rows.length - 1].getBoundingClientRect().bottom;
    return {end: !el.querySelector('.more-rows') && el.scrollTop >= el.scrollHeight - el.clientHeight - 1,
            gap, top: el.scrollTop};"""


class LongLists(ProgramTestCase):

    def load(self, case):
        settings = {"lang": "en", "slots": ["clock"], **case.get("settings", {})}
        data = case.get("data", {})
        if "events" in data:
            # The page keeps the machine's clock: the day's events are put on today, hours away from
            # now, so that none is due for a reminder.
            at = self.app.js("const d = new Date(); return d.setHours(d.getHours() < 12 ? 23 : 1, 0, 0, 0);")
            data = {**data, "events": [{**e, "start": at, "end": at + 60_000} for e in data["events"]]}

        def stored():
            # The page writes its records a moment after a change, so the one that goes may write
            # over these on its way out: they are stored again until the new page holds them.
            self.app.reload("localStorage.setItem('nimbara.settings.v1', JSON.stringify(arguments[0]));"
                            " localStorage.setItem('nimbara.data.v1', JSON.stringify(arguments[1]))",
                            settings, data, what="the page loaded")
            return within(lambda: self.app.js(
                "window.__nimbaraTest.uiStore.set({mode: 'open', pinned: true, ...arguments[1]});"
                " return !!document.querySelector(arguments[0]);", case["row"], case["ui"]), timeout=5)
        wait_for(stored, timeout=60, what=f"the {case['name']} drawn")
        wait_for(lambda: self.app.geometry()["WIDTH"] == self.app.js("return window.innerWidth"),
                 what="the window at the open size")

    def frames(self, n=3):
        self.app.js_async("let n = arguments[0]; const step = () => (n-- > 0 ? requestAnimationFrame(step) : done(null));"
                          " step();", n)

    def keys(self, *keys):
        wid = self.app.window_id()
        wait_for(lambda: self.desk.run(["xdotool", "windowactivate", "--sync", wid]).returncode == 0
                 and self.desk.run(["xdotool", "getwindowfocus"]).stdout.strip() == wid,
                 what="the island holds the keyboard")
        for key in keys:
            self.desk.run(["xdotool", "key", key])

    def test_a_size_change_while_scrolled_keeps_the_row_at_the_top(self):
        for case in LISTS:
            with self.subTest(case["name"]):
                self.load(case)
                row, scroller = case["row"], case["scroller"]
                for _ in range(12):
                    self.app.js("const el = document.querySelector(arguments[0]); el.scrollTop = el.scrollHeight;"
                                " return null;", scroller)
                    self.frames()
                self.app.js("const el = document.querySelector(arguments[0]); el.scrollTop = el.scrollHeight * 0.6;"
                            " return null;", scroller)
                self.frames()
                for size in ("s", "l", "m"):
                    text = self.app.js(TOP_ROW, row, scroller)
                    self.app.js("window.__nimbaraTest.settingsStore.set({size: arguments[0]}); return null;", size)
                    wait_for(lambda: self.app.geometry()["WIDTH"] == self.app.js("return window.innerWidth"),
                             what="the window at the new size")
                    self.app.quiet()
                    self.frames()
                    at = self.app.js(ROW_AT, row, scroller, text)
                    # Within two rows of the top (a grid's rows as tall as its entries).
                    self.assertTrue(at is not None and abs(at[0]) <= 2 * at[1] + 12, f"{size}: {text} at {at}")

    def test_tab_from_a_blocks_last_row_reaches_the_next_row(self):
        for case in [c for c in LISTS if c["controls"]]:
            with self.subTest(case["name"]):
                self.load(case)
                row, scroller = case["row"], case["scroller"]
                # The last control of the first block focused, then the list scrolled on, four pages down.
                self.app.js("""const [r, s] = arguments;
                    const rows = [...document.querySelectorAll(r)]
                        .filter((x) => x.closest('[data-rows-block]').dataset.rowsBlock === '0');
                    const controls = rows[rows.length - 1].querySelectorAll('button');
                    (controls.length ? controls[controls.length - 1] : rows[rows.length - 1]).focus(); return null;""",
                            row, scroller)
                for _ in range(4):
                    self.app.js("const el = document.querySelector(arguments[0]); el.scrollTop = el.scrollHeight;"
                                " return null;", scroller)
                    self.frames()
                self.keys("Tab")
                where = """const [r, s] = arguments; const el = document.activeElement;
                    const block = el.closest('[data-rows-block]');
                    const rows = [...document.querySelectorAll(r)].filter((x) => block?.contains(x));
                    const box = document.querySelector(s).getBoundingClientRect(); const at = el.getBoundingClientRect();
                    return {block: block?.dataset.rowsBlock ?? null, row: rows.indexOf(el.closest(r)),
                            shown: at.bottom > box.top && at.top < box.bottom};"""
                wait_for(lambda: self.app.js(where, row, scroller) == {"block": "1", "row": 0, "shown": True},
                         timeout=5, what="the focus on the next block's first row, in view")

    def test_end_scrolls_a_day_without_controls_to_its_end(self):
        for case in [c for c in LISTS if not c["controls"]]:
            with self.subTest(case["name"]):
                self.load(case)
                row, scroller = case["row"], case["scroller"]
                self.app.js("document.querySelector(arguments[0]).previousElementSibling.querySelector('button').focus();"
                            " return null;", scroller)
                self.keys("Tab")

                def at_the_end():
                    # A page more is reached each time the list's end shows; a press a frame or two apart.
                    self.desk.run(["xdotool", "key", "--repeat", "10", "--delay", "40", "End"])
                    self.frames(2)
                    state = self.app.js(AT_THE_END, row, scroller)
                    return state["end"] and 0 <= state["gap"] < 80
                wait_for(at_the_end, timeout=120, what="the list at its end")
                self.assertTrue(self.app.js("return document.querySelector(arguments[0]).contains(document.activeElement)",
                                            scroller))

    def test_a_list_driven_to_its_end_stays_there(self):
        for case in LISTS:
            with self.subTest(case["name"]):
                self.load(case)
                self.app.js_async(DRIVE_TO_THE_END, case["scroller"])
                self.frames(20)
                state = self.app.js(AT_THE_END, case["row"], case["scroller"])
                self.assertTrue(state["end"] and 0 <= state["gap"] < 80, state)


if __name__ == "__main__":
    unittest.main()

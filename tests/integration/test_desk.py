"""The closed island in the real program: hiding behind a full-screen application, the mascot's
eyes following the real pointer, and the clock slot beside the mascot in two themes.
Screenshots land in $NIMBARA_SHOTS (or a fresh temporary folder) for a look."""
import os
import queue
import re
import subprocess
import tempfile
import threading
import time
import unittest

from harness import ProgramTestCase, stop, wait_for, within

HERE = os.path.dirname(os.path.abspath(__file__))
SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-desk-")
SCREEN_W = 1280


def pixels(path, x, y, w, h):
    """Rows of (r, g, b) of a rectangle of a screenshot."""
    out = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    grid = [[None] * w for _ in range(h)]
    for m in re.finditer(r"^(\d+),(\d+): \((\d+),(\d+),(\d+)", out, re.M):
        px, py, r, g, b = map(int, m.groups())
        grid[py][px] = (r, g, b)
    return grid


class DeskCase(ProgramTestCase):

    def setUp(self):
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.settings(theme="parang", shape="notch", size="m", align="center", motion=True, hideFullscreen=True,
                      slots=["clock"])
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'closed', pinned: false}); return null;")
        wait_for(self.app.is_viewable, what="the island shown")

    def settings(self, **values):
        self.app.js("window.__nimbaraTest.settingsStore.set(arguments[0]); return null;", values)

    def rect(self, selector):
        r = self.app.js("const r = document.querySelector(arguments[0]).getBoundingClientRect();"
                        " return [r.left, r.top, r.width, r.height];", selector)
        return dict(zip(("x", "y", "w", "h"), r))

    def quiet(self):
        self.app.quiet()


class HidingBehindFullScreen(DeskCase):

    def start_fullscreen_app(self):
        proc = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "fullscreen_window.py")],
                                env=self.desk.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, start_new_session=True)
        self.addCleanup(stop, proc)
        lines = queue.Queue()
        threading.Thread(target=lambda: [lines.put(line.strip()) for line in proc.stdout], daemon=True).start()

        def expect(state):
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                try:
                    if lines.get(timeout=0.2) == f"state {state}":
                        return
                except queue.Empty:
                    pass
            self.fail(f"the window never became {state}")

        def send(command):
            proc.stdin.write(command + "\n")
            proc.stdin.flush()

        return expect, send

    def page_fullscreen(self):
        return self.app.js("return window.__nimbaraTest.uiStore.get().fullscreen")

    def test_a_full_screen_window_hides_the_island_until_it_leaves_full_screen(self):
        expect, send = self.start_fullscreen_app()
        expect("fullscreen")
        # The host samples once a second; allow that plus the trip through the page.
        wait_for(lambda: not self.app.is_viewable(), timeout=2.5, what="the island hidden")
        self.assertTrue(self.page_fullscreen())

        send("unfullscreen")
        expect("normal")
        wait_for(self.app.is_viewable, timeout=2.5, what="the island shown again")
        self.assertFalse(self.page_fullscreen())

        # Switching the setting off while the application is full screen shows the island at once.
        send("fullscreen")
        expect("fullscreen")
        wait_for(lambda: not self.app.is_viewable(), timeout=2.5, what="the island hidden again")
        self.settings(hideFullscreen=False)
        wait_for(self.app.is_viewable, timeout=1, what="the island shown with hiding off")
        time.sleep(2.2)
        self.assertTrue(self.app.is_viewable(), "later samples must not hide it again")
        self.assertTrue(self.page_fullscreen())
        # Kept above, yet stacked under the focused full-screen window, as README says.
        island = int(self.app.window_id())
        self.assertIn("_NET_WM_STATE_ABOVE", self.desk.run(["xprop", "-id", str(island), "_NET_WM_STATE"]).stdout)
        stacking = self.desk.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]).stdout
        order = [int(w, 16) for w in stacking.split("#", 1)[1].replace(",", " ").split()]
        full = int(self.desk.run(["xdotool", "search", "--name", "^fullscreen-app$"]).stdout.split()[-1])
        self.assertLess(order.index(island), order.index(full))


class MascotAndClock(DeskCase):

    def screen_box(self, selector):
        g = self.app.geometry()
        r = self.rect(selector)
        return g["X"] + round(r["x"]), g["Y"] + round(r["y"]), round(r["w"]), round(r["h"])

    def pupil_centre(self, path, box):
        """Darkness-weighted mean x of the eyes' band inside the face (the hair above is left out).
        The pupils are a few pixels wide at this size, so their anti-aliased edges count too."""
        x, y, w, h = box
        top, bottom = y + int(h * 0.56), y + int(h * 0.82)
        left, right = x + int(w * 0.2), x + int(w * 0.8)
        grid = pixels(path, left, top, right - left, bottom - top)
        total = moment = 0
        for row in grid:
            for i, p in enumerate(row):
                weight = max(0, 700 - sum(p)) if p else 0  # the face's own colour weighs nothing
                total += weight
                moment += weight * (left + i)
        return (moment / total if total else None), total

    def look_from(self, sx, sy, name):
        self.desk.run(["xdotool", "mousemove", str(sx), str(sy)])
        sign = -1 if sx < SCREEN_W / 2 else 1
        wait_for(lambda: sign * float(self.app.js(
            "const m = /translate\\(([-0-9.]+)px/.exec(document.querySelector('svg.nb .nb-pupil').style.transform);"
            " return m ? m[1] : '0'")) > 4,
            timeout=3, what="the pupils turned")
        box = self.screen_box(".l-closed svg.nb")
        # A blink squashes the eyes for 140 ms; take another picture when one was caught.
        for attempt in range(4):
            time.sleep(0.6)
            path = self.app.screenshot(os.path.join(SHOTS, f"mascot-{name}-{attempt}.png"))
            centre, weight = self.pupil_centre(path, box)
            if weight >= 3000:
                return centre, path
        self.fail(f"no eyes found in {path}")

    def test_the_pupils_follow_the_pointer(self):
        self.quiet()
        eye_level = self.screen_box(".l-closed svg.nb")[1] + 17
        left, left_shot = self.look_from(5, eye_level, "left")
        right, right_shot = self.look_from(SCREEN_W - 5, eye_level, "right")
        # About 3.5 px apart at this size: 2 × (4.4 + 1.4) drawing units at 0.3 px per unit.
        self.assertGreater(right - left, 2, f"pupils did not move: {left_shot} vs {right_shot}")
        self.assertLess(right - left, 6)

    def test_clock_sits_beside_the_mascot_in_two_themes(self):
        for theme in ("parang", "paper"):
            with self.subTest(theme=theme):
                self.settings(theme=theme)
                self.desk.run(["xdotool", "mousemove", "1200", "760"])
                self.quiet()
                text = self.app.js("return document.querySelector('.l-closed .slot .num.big').textContent")
                self.assertRegex(text, r"^\d\d:\d\d$")
                mascot = self.rect(".l-closed .mascot")
                pill = self.rect(".pill")
                first = self.rect(".l-closed .slot > :first-child")
                last = self.rect(".l-closed .slot > :last-child")
                self.assertEqual((mascot["w"], mascot["h"]), (30, 30))
                self.assertEqual(mascot["x"] - pill["x"], 9)
                self.assertAlmostEqual(mascot["y"] + 15, pill["y"] + pill["h"] / 2, delta=0.5)
                self.assertGreaterEqual(first["x"], mascot["x"] + mascot["w"], "the slot runs under the mascot")
                self.assertLessEqual(last["x"] + last["w"], pill["x"] + pill["w"] - 16)
                time.sleep(1.0)
                self.app.screenshot(os.path.join(SHOTS, f"closed-{theme}.png"))



class MascotMotion(DeskCase):
    """The mascot's own motions in the real program, and their rest while the island is hidden."""

    def tuft_angle(self):
        return self.app.js("return getComputedStyle(document.querySelector('.l-closed .nb-tuft')).transform")

    def sway_seen(self, seconds=1.5):
        first = self.tuft_angle()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.tuft_angle() != first:
                return True
            time.sleep(0.05)
        return False

    def test_the_tuft_sways_and_the_eyes_blink(self):
        self.assertTrue(self.sway_seen(), "the tuft stands still")
        # Blinks come every 2.2 to 6.4 s and last 140 ms: watch for the class for up to 8 s.
        blinked = self.app.js_async("""
            const el = document.querySelector('.l-closed svg.nb');
            const seen = new MutationObserver(() => {
              if (el.classList.contains('blink')) { seen.disconnect(); done(true); }
            });
            seen.observe(el, {attributes: true, attributeFilter: ['class']});
            setTimeout(() => { seen.disconnect(); done(false); }, 8000);""")
        self.assertTrue(blinked, "the eyes never blinked")

    def test_a_hidden_island_rests_and_moves_again_when_shown(self):
        self.quiet()
        self.assertEqual(self.app.call("set_visible", {"visible": False}), {"ok": None})
        wait_for(lambda: not self.app.is_viewable(), what="the island hidden")
        wait_for(lambda: self.app.js("return document.visibilityState") == "hidden", timeout=3,
                 what="the page told it is hidden")
        # While hidden no frame is drawn, so the sway's clock stands still.
        t0 = self.app.js("return document.querySelector('.l-closed .nb-tuft').getAnimations()[0].currentTime")
        time.sleep(0.5)
        t1 = self.app.js("return document.querySelector('.l-closed .nb-tuft').getAnimations()[0].currentTime")
        self.assertEqual(t0, t1, "the sway ran on while nobody could see it")
        # Meanwhile the page's clock moves on by 17 minutes (the program's own keeps real time): shown
        # again, the slot must show the moved time at once rather than at the next minute.
        self.app.page_clock_ahead(17 * 60_000)
        self.addCleanup(self.app.page_clock_ahead, 0)

        self.assertEqual(self.app.call("set_visible", {"visible": True}), {"ok": None})
        wait_for(self.app.is_viewable, what="the island shown again")
        wait_for(lambda: self.app.js("return document.visibilityState") == "visible", timeout=3,
                 what="the page told it is shown")
        self.assertTrue(self.sway_seen(), "the tuft did not sway again after showing")
        time.sleep(1.0)
        path = os.path.join(SHOTS, "shown-again.png")
        x, y, w, h = (round(v) for v in self.rect(".l-closed .mascot").values())
        g = self.app.geometry()

        def skin():
            grid = pixels(self.app.screenshot(path), g["X"] + x, g["Y"] + y, w, h)
            return sum(1 for row in grid for p in row if p and p[0] > 230 and p[1] > 220 and p[2] > 190)
        # Under load the web view's paint can reach the screen after a picture is taken: retaken
        # until the face shows or the time runs out.
        within(lambda: skin() > 150, timeout=10, interval=0.5)
        self.assertGreater(skin(), 150, f"no face drawn after showing: {path}")
        # Read beside the page's own clock: a minute that turned just before the reading may not have
        # reached the slot yet, as the slot's timer can fire a moment late.
        text, now = self.app.js("return [document.querySelector('.l-closed .slot .num.big').textContent,"
                                " Date.now()]")
        self.assertIn(text, {time.strftime("%H:%M", time.localtime(t / 1000)) for t in (now, now - 2000)})


if __name__ == "__main__":
    unittest.main()

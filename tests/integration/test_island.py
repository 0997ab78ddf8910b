"""The island in the real program: window geometry that follows the page's
requests, opening and closing with the real pointer, keyboard and focus, and
settings that change the look live."""
import os
import re
import subprocess
import tempfile
import time
import unittest

from harness import ProgramTestCase, wait_for, within

HERE = os.path.dirname(os.path.abspath(__file__))
SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-island-")
SCREEN_W = 1280

# A window of another application, to take the keyboard focus away.
OTHER_WINDOW = """
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
w = Gtk.Window(title="other-app")
w.set_default_size(200, 120)
w.move(40, 600)
w.connect("destroy", Gtk.main_quit)
w.show_all()
print("ready", flush=True)
Gtk.main()
"""


class IslandCase(ProgramTestCase):
    """Each test starts from a closed, unpinned island with default settings and the pointer away."""

    def setUp(self):
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.app.js("""const t = window.__nimbaraTest;
            t.settingsStore.set({theme: 'parang', shape: 'notch', size: 'm', align: 'center', trigger: 'hover',
                                 accent: '', motion: true});
            for (const a of t.uiStore.get().alerts) t.dismissAlert(a.id);
            t.uiStore.set({mode: 'closed', pinned: false, view: 'home', settingsTab: 'look'});
            document.activeElement && document.activeElement.blur(); return null;""")
        wait_for(self.app.is_viewable, what="the island shown")
        wait_for(lambda: self.mode() == "closed", what="closed")

    # -- helpers ----------------------------------------------------------------------------

    def mode(self):
        return self.app.js("return document.querySelector('.pill').dataset.mode")

    def ui(self, field):
        return self.app.js("return window.__nimbaraTest.uiStore.get()[arguments[0]]", field)

    # Opening and closing take a few hundred milliseconds; the budget leaves room for a machine
    # running a second full test run beside this one.
    def wait_mode(self, mode, timeout=15):
        wait_for(lambda: self.mode() == mode, timeout=timeout, what=f"mode {mode}")

    def wait_geometry(self, **expected):
        def matches():
            g = self.app.geometry()
            return g if all(g.get(k) == v for k, v in expected.items()) else None
        try:
            return wait_for(matches, timeout=5, what=f"geometry {expected}")
        except TimeoutError:
            self.fail(f"window geometry {self.app.geometry()} never matched {expected}")

    def quiet(self):
        self.app.quiet()

    def shot(self, name):
        # The web view reaches the screen a moment after the page has changed.
        self.quiet()
        time.sleep(1.5)
        return self.app.screenshot(os.path.join(SHOTS, name))

    def shot_showing(self, name, x, y, colour):
        """A screenshot in which the screen spot (x, y) shows about `colour`, if it comes to: under
        load the web view's new paint can reach the screen after the picture was taken, so it is
        retaken until it shows or the time runs out. The caller asserts the colour."""
        path = self.shot(name)
        if colour:
            within(lambda: self.colour_near(self.app.screenshot(path), x, y, colour)[0], timeout=10, interval=0.5)
        return path

    def point_at(self, selector, dx=0.5, dy=0.5):
        return self.app.point_at(selector, dx, dy)

    def click(self, selector, **kw):
        self.app.click(selector, **kw)

    def hover_open(self):
        # Aim at the pill itself: it is centred in the window, whatever size the window has.
        self.quiet()
        x, y = self.point_at(".pill", dy=0.3)
        self.desk.run(["xdotool", "mousemove", str(x), str(y)])
        self.wait_mode("open")
        self.wait_geometry(WIDTH=820, HEIGHT=450)

    def colour_near(self, path, x, y, expected, tolerance=24):
        got = self.pixel(path, x, y)
        return all(abs(int(got[i:i + 2], 16) - int(expected[i:i + 2], 16)) <= tolerance for i in (0, 2, 4)), got

    def assertColourNear(self, path, x, y, expected, tolerance=24):
        near, got = self.colour_near(path, x, y, expected, tolerance)
        self.assertTrue(near, f"pixel ({x}, {y}) of {path} is #{got}, expected about #{expected}")

    def pixel(self, path, x, y):
        out = subprocess.run(["convert", path, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"],
                             capture_output=True, text=True, check=True).stdout
        return re.search(r"#([0-9A-Fa-f]{6})", out).group(1).lower()


class StartAndHover(IslandCase):

    def test_closed_island_sits_at_the_top_centre_and_hovering_opens_it(self):
        self.wait_geometry(X=(SCREEN_W - 344) // 2, Y=0)
        self.assertTrue(self.app.is_viewable())
        self.hover_open()
        self.wait_geometry(X=(SCREEN_W - 820) // 2, Y=0, WIDTH=820, HEIGHT=450)
        self.assertIsNotNone(self.app.js("return document.querySelector('.l-open .rail')"))

class Shrinking(IslandCase):

    def test_window_takes_the_closed_size_again_after_closing(self):
        self.hover_open()
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        self.wait_mode("closed")
        self.wait_geometry(X=(SCREEN_W - 344) // 2, Y=0, WIDTH=344, HEIGHT=38)

class Alignment(IslandCase):

    def test_alignment_moves_the_window_to_the_screen_edge(self):
        self.hover_open()
        self.app.js("window.__nimbaraTest.uiStore.set({pinned: true}); return null;")
        self.app.js("window.__nimbaraTest.settingsStore.set({align: 'left'}); return null;")
        self.wait_geometry(X=0, Y=0, WIDTH=820)
        # The open pill keeps its shadow room from the edge.
        self.assertEqual(self.app.js("return document.querySelector('.pill').getBoundingClientRect().left"), 20)
        self.app.js("window.__nimbaraTest.settingsStore.set({align: 'right'}); return null;")
        self.wait_geometry(X=SCREEN_W - 820, Y=0, WIDTH=820)
        self.app.js("window.__nimbaraTest.settingsStore.set({size: 'l', shape: 'float'}); return null;")
        self.wait_geometry(X=SCREEN_W - 940, Y=0, WIDTH=940, HEIGHT=520)


class PointerKeyboardFocus(IslandCase):

    def test_leaving_closes_and_pinning_holds_it_open(self):
        self.hover_open()
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        self.wait_mode("closed")

        self.hover_open()
        self.click(".top-r .icon-btn:nth-child(2)")
        wait_for(lambda: self.ui("pinned"), what="pinned")
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        time.sleep(1.2)
        self.assertEqual(self.mode(), "open")
        self.click(".top-r .icon-btn:last-child")
        self.wait_mode("closed")
        self.assertFalse(self.ui("pinned"))

    def test_escape_closes_a_pinned_island_with_the_caret_in_a_field(self):
        self.hover_open()
        self.click(".top-r .icon-btn:nth-child(1)")  # settings, Look tab
        wait_for(lambda: self.app.js("return !!document.querySelector('.ov-add input')"), what="the apps field")
        self.click(".ov-add input")
        wait_for(lambda: self.app.js("return document.activeElement.tagName") == "INPUT", what="the field focused")
        # A caret in a field keeps the island open when the pointer leaves.
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        time.sleep(1.2)
        self.assertEqual(self.mode(), "open")

        self.desk.run(["xdotool", "mousemove", str(SCREEN_W // 2), "200"])
        self.click(".top-r .icon-btn:nth-child(2)")  # pin
        wait_for(lambda: self.ui("pinned"), what="pinned")
        self.desk.run(["xdotool", "key", "Escape"])
        self.wait_mode("closed")
        self.assertFalse(self.ui("pinned"))
        self.assertEqual(self.app.js("return document.activeElement.tagName"), "BODY")

    def test_typing_in_the_apps_field_and_enter_adds_an_app(self):
        self.hover_open()
        self.click(".top-r .icon-btn:nth-child(1)")
        wait_for(lambda: self.app.js("return !!document.querySelector('.ov-add input')"), what="the apps field")
        self.click(".ov-add input")
        wait_for(lambda: self.app.js("return document.activeElement.tagName") == "INPUT", what="the field focused")
        self.desk.run(["xdotool", "type", "--delay", "20", " Gimp "])
        self.desk.run(["xdotool", "key", "Return"])
        wait_for(lambda: "gimp" in self.app.js("return window.__nimbaraTest.settingsStore.get().overlapApps"),
                 what="gimp listed")
        self.assertEqual(self.app.js("return document.querySelector('.ov-add input').value"), "")
        self.app.js("const s = window.__nimbaraTest.settingsStore;"
                    " s.set({overlapApps: s.get().overlapApps.filter(a => a !== 'gimp')}); return null;")

    def test_click_trigger_opens_on_click_and_closes_when_another_window_takes_focus(self):
        self.app.js("window.__nimbaraTest.settingsStore.set({trigger: 'click'}); return null;")
        self.desk.run(["xdotool", "mousemove", str(SCREEN_W // 2), "12"])
        time.sleep(0.6)
        self.assertEqual(self.mode(), "closed")
        self.desk.run(["xdotool", "click", "1"])
        self.wait_mode("open")
        self.wait_geometry(WIDTH=820, HEIGHT=450)
        # Give the island the focus, then hand it to another application; the pointer stays on the island.
        self.click(".topbar h2")
        wait_for(lambda: self.app.js("return document.hasFocus()"), what="the island focused")
        other = subprocess.Popen(["/usr/bin/python3", "-c", OTHER_WINDOW], env=self.desk.env,
                                 stdout=subprocess.PIPE, text=True)
        try:
            other.stdout.readline()
            wid = wait_for(lambda: self.desk.run(["xdotool", "search", "--name", "^other-app$"]).stdout.split(),
                           what="the other window")[-1]
            self.desk.run(["xdotool", "mousemove", str(SCREEN_W // 2), "200"])
            self.desk.run(["xdotool", "windowactivate", "--sync", wid])
            self.wait_mode("closed")
        finally:
            other.terminate()
            other.wait(5)


class LookLive(IslandCase):

    def test_theme_chosen_in_settings_restyles_the_island_at_once(self):
        self.hover_open()
        self.click(".top-r .icon-btn:nth-child(1)")
        wait_for(lambda: self.app.js("return !!document.querySelector('.themes')"), what="the Look tab")
        self.click(".themes .theme:nth-child(8)")  # Paper
        wait_for(lambda: self.app.js("return document.querySelector('.stage').dataset.theme") == "paper",
                 what="the paper theme")
        self.assertEqual(self.app.js("return window.__nimbaraTest.settingsStore.get().theme"), "paper")
        self.app.js("return window.__nimbaraTest.uiStore.set({pinned: true})")
        self.quiet()
        g = self.app.geometry()
        # The top of the open pill, beside the rail: the paper background.
        path = self.shot_showing("island-settings-paper.png", g["X"] + 400, g["Y"] + 6, "f6f0e4")
        self.assertColourNear(path, g["X"] + 400, g["Y"] + 6, "f6f0e4")



class LanguageSwitch(IslandCase):

    def test_two_choices_within_the_pause_reload_into_the_second(self):
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', view: 'settings', settingsTab: 'general',"
                    " pinned: true}); return null;")
        wait_for(lambda: self.app.js("return !!document.querySelector('.seg button')"), what="the language row")
        # Timed inside the page: the second choice's own write would land only after the reload.
        self.app.js("""window.__beforeReload = true;
            const choose = (label) => [...document.querySelectorAll('.seg button')]
                .find((b) => b.textContent === label).click();
            choose('Indonesia');
            setTimeout(() => choose('English'), 250);
            return null;""")

        def reloaded():
            try:
                return self.app.js("return !window.__beforeReload && !!window.__nimbaraTest"
                                   " && window.__nimbaraTest.settingsStore.get().lang")
            except Exception:  # the document is being replaced
                return None
        self.assertEqual(wait_for(reloaded, what="the page reloaded"), "en")
        # The page's own language, which a reload fixes from the stored record.
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', pinned: true}); return null;")
        rail = wait_for(lambda: self.app.js("const b = document.querySelector('.rail > button');"
                                            " return b && b.getAttribute('aria-label')"), what="the rail")
        self.assertEqual(rail, "Home")


class ScreenshotsBase(IslandCase):
    """Closed, peek and open in one theme, taken in growing order on a fresh program."""
    theme = None
    background = None

    def check_screenshots(self):
        # The spots that show the theme's background: the top of each pill, centred on the screen.
        self.app.js("window.__nimbaraTest.settingsStore.set({theme: arguments[0]}); return null;", self.theme)
        self.quiet()
        closed_spot = (self.point_at(".pill")[0], 3)
        closed = self.shot_showing(f"island-closed-{self.theme}.png", *closed_spot, self.background)
        self.app.js("""window.__nimbaraTest.pushAlert({icon: 'chart', title: 'BTC naik 5,2%',
            text: 'Rp 1.650.000.000 · 24 jam', tone: 'up', ttl: 0, value: 0.62,
            action: {label: 'Lihat', kind: 'view', value: 'market'}}); return null;""")
        self.wait_mode("peek")
        self.wait_geometry(X=(SCREEN_W - 450) // 2, WIDTH=450, HEIGHT=86)
        peek = self.shot_showing(f"island-peek-{self.theme}.png", SCREEN_W // 2, 3, self.background)
        self.app.js("const t = window.__nimbaraTest;"
                    " for (const a of t.uiStore.get().alerts) t.dismissAlert(a.id); return null;")
        self.hover_open()
        self.quiet()
        g = self.app.geometry()
        opened = self.shot_showing(f"island-open-{self.theme}.png", g["X"] + 400, g["Y"] + 6, self.background)
        if self.background:
            self.assertColourNear(opened, g["X"] + 400, g["Y"] + 6, self.background)
            self.assertColourNear(peek, SCREEN_W // 2, 3, self.background)
            self.assertColourNear(closed, *closed_spot, self.background)


class ScreenshotsParang(ScreenshotsBase):
    theme = "parang"

    def test_closed_peek_open(self):
        self.check_screenshots()


class ScreenshotsPaper(ScreenshotsBase):
    theme = "paper"
    background = "f6f0e4"

    def test_closed_peek_open(self):
        self.check_screenshots()


if __name__ == "__main__":
    unittest.main()

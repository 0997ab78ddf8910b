"""Focus and quick capture in the real program: the hotkey opens the focus view
with the keyboard in the task box, and a timer typed in the box shows in the
closed island."""
import json
import os
import tempfile
import time
import unittest

from harness import ProgramTestCase, wait_for, within

SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-focus-")


class QuickCapture(ProgramTestCase):

    def setUp(self):
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'closed', pinned: false, view: 'home'});"
                    " document.activeElement && document.activeElement.blur(); return null;")

    def js(self, script, *args):
        return self.app.js(script, *args)

    def test_hotkey_opens_the_focus_view_with_the_task_box_focused_and_enter_adds_a_task(self):
        self.js("window.__nimbaraTest.settingsStore.set({hotkey: 'ctrl+alt+j'}); return null;")
        wait_for(lambda: self.js("return window.__nimbaraTest.uiStore.get().hotkeyError") == "",
                 what="the hotkey registered")
        # The error field reads "" before the host has answered too, so nothing on the page says when
        # the new combination is grabbed: a press that comes before the grab is lost, and is repeated.
        def pressed_and_focused():
            self.desk.run(["xdotool", "key", "ctrl+alt+j"])
            return within(lambda: self.js("return document.activeElement"
                                          " && document.activeElement.matches('.todos .cmd input')"), timeout=2)
        wait_for(pressed_and_focused, what="the hotkey to open the task box")
        ui = self.js("const u = window.__nimbaraTest.uiStore.get(); return [u.mode, u.view];")
        self.assertEqual(ui, ["open", "focus"])
        wait_for(lambda: self.desk.run(["xdotool", "getwindowfocus"]).stdout.strip() == self.app.window_id(),
                 what="the island holds the keyboard")

        self.desk.run(["xdotool", "type", "--delay", "20", "beli kopi besok jam 9"])
        wait_for(lambda: self.js("return document.querySelector('.todos .cmd-hint')?.textContent"),
                 what="the hint")
        self.desk.run(["xdotool", "key", "Return"])
        wait_for(lambda: "beli kopi" in self.js("return [...document.querySelectorAll('.todo-t')]"
                                                ".map(e => e.textContent)"), what="the task listed")

        def stored():
            data = json.loads(self.js("return localStorage.getItem('nimbara.data.v1') || '{}'"))
            return [t for t in data.get("todos", []) if t.get("text") == "beli kopi"]
        task = wait_for(stored, what="the task stored")[0]
        due = self.js("const d = new Date(arguments[0]); return [d.getHours(), d.getMinutes()];", task["due"])
        self.assertEqual(due, [9, 0])
        self.assertEqual(self.js("return document.querySelector('.todos .cmd input').value"), "")

    def test_timer_typed_in_the_box_shows_in_the_closed_island(self):
        self.js("window.__nimbaraTest.uiStore.set({mode: 'open', pinned: true, view: 'home'}); return null;")
        wait_for(lambda: self.js("return !!document.querySelector('.home .cmd input')"), what="the home box")
        self.app.click(".home .cmd input")
        wait_for(lambda: self.js("return document.activeElement?.matches('.home .cmd input')"),
                 what="the home box focused")
        self.desk.run(["xdotool", "type", "--delay", "20", "timer 1"])
        self.desk.run(["xdotool", "key", "Return"])
        wait_for(lambda: self.js("return window.__nimbaraTest.uiStore.get().alerts.map(a => a.title)")
                 == ["1-minute timer"], what="the timer alert")
        self.js("const t = window.__nimbaraTest; for (const a of t.uiStore.get().alerts) t.dismissAlert(a.id);"
                " t.uiStore.set({mode: 'closed', pinned: false}); document.activeElement?.blur(); return null;")
        wait_for(lambda: self.js("return document.querySelector('.slot')?.dataset.slot") == "focus",
                 what="the focus slot")
        self.assertEqual(self.js("return document.querySelector('.slot b').textContent"), "Focus")
        self.assertRegex(self.js("return document.querySelector('.slot .num').textContent"), r"^(00:[0-5]\d|01:00)$")
        self.app.quiet()
        time.sleep(1.5)
        path = self.app.screenshot(os.path.join(SHOTS, "focus-slot-closed.png"))
        print(f"\n# focus slot screenshot: {path}")
        self.js("window.__nimbaraTest.uiStore.set({mode: 'closed'}); return null;")


if __name__ == "__main__":
    unittest.main()

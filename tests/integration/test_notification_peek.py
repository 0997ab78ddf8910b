"""A desktop notification switched on from the page: another program's notify-send peeks out of the
closed island, and the kept notification is still there after the program restarts. Screenshots land
in $NIMBARA_SHOTS (or a fresh temporary folder) for a look."""
import json
import os
import tempfile
import time
import unittest

from harness import Desktop, wait_for
from test_notifications import NotificationServer

SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-notif-")


class PeekAndKeep(unittest.TestCase):

    def setUp(self):
        self.desk = Desktop().__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)
        self.server = NotificationServer(self.desk.env).__enter__()
        self.addCleanup(self.server.__exit__, None, None, None)

    def launch(self):
        app = self.desk.launch().__enter__()
        wait_for(lambda: app.js("return !!window.__nimbaraTest"), what="the automation handle")
        return app

    def text(self, app, selector):
        return app.js("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;", selector)

    def kept(self, app):
        return app.js("return (JSON.parse(localStorage.getItem('nimbara.data.v1') || '{}').notifs || [])"
                      ".map(n => [n.app, n.title, n.text]);")

    def test_a_notification_peeks_and_is_kept_across_a_restart(self):
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        app = self.launch()
        try:
            app.js("const t = window.__nimbaraTest;"
                   " t.settingsStore.set(s => ({theme: 'obsidian', notif: {...s.notif, enabled: true}}));"
                   " t.uiStore.set({mode: 'closed', pinned: false}); return null;")
            wait_for(lambda: app.js("return window.__nimbaraTest.uiStore.get().notifStatus") == "allowed",
                     timeout=10, what="the allowed status")

            self.desk.run(["notify-send", "-a", "Chat", "Ana", "Rapat jam 10"], check=True)
            wait_for(lambda: self.text(app, ".peek-title") == "Ana", timeout=10, what="the notification's peek")
            self.assertEqual(self.text(app, ".peek-text"), "Chat · Rapat jam 10")
            self.assertEqual(app.js("return document.querySelector('.pill').dataset.mode"), "peek")
            app.quiet()
            time.sleep(0.5)  # the web view reaches the screen a moment after the page has changed
            shot = app.screenshot(os.path.join(SHOTS, "notification-peek.png"))
            self.assertTrue(os.path.getsize(shot) > 0)
            wait_for(lambda: self.kept(app) == [["Chat", "Ana", "Rapat jam 10"]], timeout=3,
                     what="the notification in the stored user data")
            # Ended as a user ends it, through its own Quit: the web view writes its storage out in
            # batches, and a kill within about half a second of the last change loses that change.
            app.fire("quit_app")
            self.assertEqual(app.wait_exit(10), 0)
        finally:
            app.__exit__(None, None, None)

        app = self.launch()
        try:
            self.assertEqual(self.kept(app), [["Chat", "Ana", "Rapat jam 10"]])
            # Still on after the restart: the page switches the host's watcher on again by itself.
            wait_for(lambda: app.js("return window.__nimbaraTest.uiStore.get().notifStatus") == "allowed",
                     timeout=10, what="the allowed status after the restart")
            self.assertEqual(json.loads(app.js("return localStorage.getItem('nimbara.settings.v1')"))["notif"]["enabled"],
                             True)
        finally:
            app.__exit__(None, None, None)


if __name__ == "__main__":
    unittest.main()

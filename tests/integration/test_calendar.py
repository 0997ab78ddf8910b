"""Calendar subscriptions in the real program: an address typed into Settings → Calendar is
downloaded from the local fake HTTPS service, its events fill the month view, a missing feed is
named beside them, and an event starting shortly brings the at-start peek with its Join action."""
import os
import tempfile
import time
import unittest

from harness import ProgramTestCase
from harness import wait_for

SHOTS = os.environ.get("NIMBARA_SHOTS") or tempfile.mkdtemp(prefix="nimbara-calendar-")


def stamp(t):
    return time.strftime("%Y%m%dT%H%M%SZ", time.gmtime(t))


STANDUP_LEAD = 40  # seconds from the fixture's making to the standup's start


def feed(now):
    def event(uid, title, start, minutes, *extra):
        return ["BEGIN:VEVENT", f"UID:{uid}", f"SUMMARY:{title}", f"DTSTART:{stamp(start)}",
                f"DTEND:{stamp(start + minutes * 60)}", *extra, "END:VEVENT"]
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Nimbara tests//EN"]
    # Starts a little after the sync, so the reminder check (every 30 s) catches its start.
    lines += event("soon", "Standup", now + STANDUP_LEAD, 15,
                   "DESCRIPTION:Join: https://meet.google.com/abc-defg-hij")
    lines += event("later", "Planning", now + 2 * 3600, 60, "LOCATION:Room 4")
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


class Calendar(ProgramTestCase):

    def type_source(self, name, url):
        """Fills the form as a user would and presses Enter in the address field."""
        self.app.js("""
            const [nameField, urlField] = document.querySelectorAll('.cal-form input');
            for (const [field, value] of [[nameField, arguments[0]], [urlField, arguments[1]]]) {
                field.focus();
                field.value = value;
                field.dispatchEvent(new Event('input', {bubbles: true}));
            }
            urlField.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
            return null;""", name, url)

    def text(self, selector):
        return self.app.js("const e = document.querySelector(arguments[0]); return e ? e.textContent : null;",
                           selector)

    def test_subscribe_sync_view_and_remind(self):
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        now = time.time()
        self.web.route({"host": "example.test", "path": "/team/basic.ics", "body": feed(now),
                        "headers": {"Content-Type": "text/calendar; charset=utf-8"}})
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', view: 'settings', settingsTab: 'cal',"
                    " pinned: true}); return null;")
        wait_for(lambda: self.app.js("return !!document.querySelector('.cal-form')"), what="the calendar tab")

        self.type_source("Team", "webcal://example.test/team/basic.ics")
        wait_for(lambda: any(r["target"] == "/team/basic.ics" for r in self.web.requests()),
                 what="the feed download")
        fetched = [r for r in self.web.requests() if r["target"] == "/team/basic.ics"]
        self.assertEqual(fetched[0]["scheme"], "https")
        wait_for(lambda: (self.text(".cal-status") or "").startswith("2 events in the next 75 days"),
                 what="the sync summary")
        self.assertEqual(self.text(".st-row .st-desc"), "example.test")

        self.type_source("Gone", "https://example.test/gone.ics")
        wait_for(lambda: self.text(".cal-status") == "Gone: server responded with HTTP 404",
                 what="the failed source named")

        self.app.js("window.__nimbaraTest.uiStore.set({view: 'calendar'}); return null;")
        wait_for(lambda: self.app.js("return document.querySelectorAll('.cal-ev').length > 0"),
                 what="the day's events")
        # Pick the standup's own day, which is tomorrow when the test runs just before midnight.
        self.app.js("""const d = new Date(arguments[0]); d.setHours(0, 0, 0, 0);
            document.querySelector(`.cal-d[data-day="${d.getTime()}"]`).click(); return null;""",
                    int((now + STANDUP_LEAD) * 1000))
        titles = self.app.js("return [...document.querySelectorAll('.cal-ev b')].map(b => b.textContent)")
        self.assertIn("Standup", titles)
        self.assertEqual(self.text(".cal-foot"), "Gone: server responded with HTTP 404")
        # The web view reaches the screen a moment after the page has changed.
        time.sleep(1.5)
        self.app.screenshot(os.path.join(SHOTS, "calendar-program.png"))

        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'closed', pinned: false}); return null;")
        wait_for(lambda: self.app.js("return document.querySelector('.pill').dataset.mode") == "peek",
                 timeout=90, what="the at-start peek")
        alert = self.app.js("return window.__nimbaraTest.uiStore.get().alerts[0]")
        self.assertEqual(alert["key"], "cal-at")
        self.assertEqual(alert["title"], "Standup starts")
        self.assertEqual(alert["action"], {"label": "Join", "kind": "url",
                                           "value": "https://meet.google.com/abc-defg-hij"})
        self.assertIn("Join", self.text(".l-peek"))
        # The secret address never reaches the program's own output.
        self.assertNotIn("team/basic.ics", self.app.output())


if __name__ == "__main__":
    unittest.main()

"""Calendar subscriptions in the real program: an address typed into Settings → Calendar is
downloaded from the local fake HTTPS service, its events fill the month view, a missing feed is
named beside them, and an event starting shortly brings the at-start peek with its Join action.
Then, on a machine in New York whose clock stands a few days before a spring change, an
Outlook-like feed with a Windows zone name and all-day series across the change."""
import os
import tempfile
import time
import unittest
from datetime import date, datetime, timedelta
from datetime import time as clock
from zoneinfo import ZoneInfo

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


class CalendarPage:
    """What both calendar classes do on the page."""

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

    def add_source(self, name, url, events):
        """Opens Settings → Calendar, adds the source and waits until its events are stored."""
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.app.js("window.__nimbaraTest.uiStore.set({mode: 'open', view: 'settings', settingsTab: 'cal',"
                    " pinned: true}); return null;")
        wait_for(lambda: self.app.js("return !!document.querySelector('.cal-form')"), what="the calendar tab")
        self.type_source(name, url)
        wait_for(lambda: (self.text(".cal-status") or "").startswith(f"{events} events in the next 75 days"),
                 what="the sync summary")


class Calendar(CalendarPage, ProgramTestCase):

    def test_subscribe_sync_view_and_remind(self):
        self.desk.run(["xdotool", "mousemove", "1200", "760"])
        now = time.time()
        self.web.route({"host": "example.test", "path": "/team/basic.ics", "body": feed(now),
                        "headers": {"Content-Type": "text/calendar; charset=utf-8"}})
        self.add_source("Team", "webcal://example.test/team/basic.ics", 2)
        fetched = [r for r in self.web.requests() if r["target"] == "/team/basic.ics"]
        self.assertEqual(fetched[0]["scheme"], "https")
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


NEW_YORK = ZoneInfo("America/New_York")


def next_spring_change(zone, after):
    """The first day after `after` on which the zone's clocks go forward (a 23-hour day)."""
    day = after
    while True:
        day += timedelta(days=1)
        today = datetime.combine(day, clock(0), zone).utcoffset()
        tomorrow = datetime.combine(day + timedelta(days=1), clock(0), zone).utcoffset()
        if tomorrow > today:
            return day


def ymd(d):
    return d.strftime("%Y%m%d")


# How Outlook names and describes Central European time.
W_EUROPE = """BEGIN:VTIMEZONE
TZID:W. Europe Standard Time
BEGIN:STANDARD
DTSTART:16010101T030000
TZOFFSETFROM:+0200
TZOFFSETTO:+0100
RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10
END:STANDARD
BEGIN:DAYLIGHT
DTSTART:16010101T020000
TZOFFSETFROM:+0100
TZOFFSETTO:+0200
RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3
END:DAYLIGHT
END:VTIMEZONE"""


def outlook_feed(change):
    """An all-day Sunday series from the change day, a daily all-day series across it, and a
    daily 09:00 meeting in Berlin named by its Windows zone."""
    first = change - timedelta(days=3)
    lines = ["BEGIN:VCALENDAR", "PRODID:-//Microsoft Corporation//Outlook 16.0 MIMEDIR//EN", "VERSION:2.0",
             *W_EUROPE.split("\n")]
    events = [
        ["UID:family", "SUMMARY:Family Sunday", f"DTSTART;VALUE=DATE:{ymd(change)}",
         f"DTEND;VALUE=DATE:{ymd(change + timedelta(days=1))}", "RRULE:FREQ=WEEKLY;COUNT=4"],
        ["UID:journal", "SUMMARY:Journal", f"DTSTART;VALUE=DATE:{ymd(first)}", "RRULE:FREQ=DAILY;COUNT=10"],
        ["UID:berlin", "SUMMARY:Berlin sync", f"DTSTART;TZID=W. Europe Standard Time:{ymd(first)}T090000",
         f"DTEND;TZID=W. Europe Standard Time:{ymd(first)}T093000", "RRULE:FREQ=DAILY;COUNT=10"],
    ]
    for e in events:
        lines += ["BEGIN:VEVENT", *e, "DTSTAMP:20250101T000000Z", "END:VEVENT"]
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


class CalendarAcrossClockChange(CalendarPage, ProgramTestCase):
    """New York's spring change comes weeks before Berlin's, so a Berlin morning moves from 03:00
    to 04:00 in New York, and the machine's own 23-hour Sunday holds its all-day events."""

    program_env = {"TZ": "America/New_York"}

    def show_day(self, day):
        """Selects the day in the month view; answers its rows as (time, title) and its dots."""
        self.app.js("""const d = new Date(arguments[0], arguments[1] - 1, arguments[2]).getTime();
            document.querySelector(`.cal-d[data-day="${d}"]`).click(); return null;""",
                    day.year, day.month, day.day)
        return self.app.js("""return [[...document.querySelectorAll('.cal-ev')].map(r =>
                [r.querySelector('.cal-time').textContent, r.querySelector('b').textContent]),
            document.querySelectorAll('.cal-d.sel .cal-dots > i').length]""")

    def test_windows_zone_and_all_day_series_across_the_change(self):
        change = next_spring_change(NEW_YORK, date.today() + timedelta(days=6))
        # The page's clock stands at noon four days before the change; the host's keeps real time.
        noon = datetime.combine(change - timedelta(days=4), clock(12), NEW_YORK)
        wait_for(lambda: self.app.js("return !!window.__nimbaraTest"), what="the automation handle")
        self.app.page_clock_ahead(noon.timestamp() * 1000 - time.time() * 1000)
        self.web.route({"host": "example.test", "path": "/outlook/calendar.ics", "body": outlook_feed(change),
                        "headers": {"Content-Type": "text/calendar; charset=utf-8"}})
        self.add_source("Work", "https://example.test/outlook/calendar.ics", 24)

        self.app.js("window.__nimbaraTest.uiStore.set({view: 'calendar'}); return null;")
        wait_for(lambda: self.app.js("return document.querySelectorAll('.cal-d').length === 42"),
                 what="the month grid")
        day = timedelta(days=1)
        self.assertEqual(self.show_day(change - day),
                         [[["All day", "Journal"], ["03:00 – 03:30", "Berlin sync"]], 2])
        self.assertEqual(self.show_day(change),
                         [[["All day", "Family Sunday"], ["All day", "Journal"], ["04:00 – 04:30", "Berlin sync"]],
                          3])
        monday = self.show_day(change + day)
        self.assertEqual(monday, [[["All day", "Journal"], ["04:00 – 04:30", "Berlin sync"]], 2])
        # Synced by the page's clock, with nothing left out.
        self.assertRegex(self.text(".cal-foot"), r"^Synced 12:0\d$")
        time.sleep(1.5)
        self.app.screenshot(os.path.join(SHOTS, "calendar-clock-change.png"))


if __name__ == "__main__":
    unittest.main()

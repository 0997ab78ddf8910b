#!/usr/bin/python3
"""A bare WebKitGTK window with a one-line page: the baseline for the cold-start benchmark.
Prints the wall-clock time (ms since the epoch) of the page's first frame after the first render.
With --stay it keeps the window open after that, as the baseline for the idle benchmark; --animated
adds one small shape that sways for ever, to tell the cost of any running animation from the page's own;
--page FILE shows that page instead of the one-line one."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

PAGE = ("<!doctype html><html><body style='background:#000;color:#fff'>Nimbara<script>"
        "requestAnimationFrame(() => performance.mark('nimbara:first-frame'));</script></body></html>")

STAY = "--stay" in sys.argv[1:]
if "--page" in sys.argv[1:]:
    with open(sys.argv[sys.argv.index("--page") + 1]) as f:
        PAGE = f.read()
if "--animated" in sys.argv[1:]:
    PAGE = PAGE.replace("</body>", "<style>@keyframes sway { 0%, 100% { transform: rotate(-2.5deg) }"
                        " 50% { transform: rotate(3deg) } } i { display: inline-block; width: 9px; height: 9px;"
                        " background: #fff; animation: sway 3.6s ease-in-out infinite }</style><i></i></body>")

win = Gtk.Window()
win.set_default_size(372, 70)
view = WebKit2.WebView()
win.add(view)
win.show_all()


def report(_view, result):
    value = view.evaluate_javascript_finish(result)
    print(value.to_string())
    Gtk.main_quit()


def poll():
    view.evaluate_javascript(
        "(() => { const p = performance.getEntriesByName('nimbara:first-frame')[0];"
        " return p ? String(performance.timeOrigin + p.startTime) : ''; })()",
        -1, None, None, None, lambda v, r: check(v, r))
    return False


def check(_view, result):
    text = view.evaluate_javascript_finish(result).to_string()
    if text:
        print(text, flush=True)
        if not STAY:
            Gtk.main_quit()
    else:
        GLib.timeout_add(20, poll)


view.connect("load-changed", lambda v, e: e == WebKit2.LoadEvent.FINISHED and GLib.timeout_add(20, poll))
view.load_html(PAGE, "about:blank")
if not STAY:
    GLib.timeout_add_seconds(20, lambda: sys.exit(1))
Gtk.main()

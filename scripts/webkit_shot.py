#!/usr/bin/python3
"""Saves a snapshot of a page as the program's web view (WebKitGTK) draws it.

usage: xvfb-run -a /usr/bin/python3 webkit_shot.py OUT.png WIDTH HEIGHT URL [OUT.png URL ...]

The page loads in an off-screen window of WIDTH × HEIGHT; the whole document
is captured a moment after loading, once the web fonts have arrived.
"""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
gi.require_foreign("cairo")  # snapshots come back as cairo surfaces (python3-gi-cairo)
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

SETTLE_MS = 1500
TIMEOUT_MS = 30000


def main() -> int:
    width, height = int(sys.argv[2]), int(sys.argv[3])
    jobs = [(sys.argv[1], sys.argv[4])] + list(zip(sys.argv[5::2], sys.argv[6::2]))
    window = Gtk.OffscreenWindow()
    window.set_default_size(width, height)
    view = WebKit2.WebView()
    view.set_size_request(width, height)
    window.add(view)
    window.show_all()
    failures = []

    def finish_snapshot(_view, result, out):
        try:
            surface = view.get_snapshot_finish(result)
            surface.write_to_png(out)
            print(out)
        except GLib.Error as err:
            failures.append(f"{out}: {err.message}")
        next_job()

    def snap(out):
        view.get_snapshot(WebKit2.SnapshotRegion.FULL_DOCUMENT, WebKit2.SnapshotOptions.NONE, None,
                          finish_snapshot, out)
        return False

    def on_load(_view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            GLib.timeout_add(SETTLE_MS, snap, current[0])

    def on_fail(_view, _event, uri, err):
        failures.append(f"{uri}: {err.message}")
        next_job()
        return True

    current = [None]

    def next_job():
        if not jobs:
            Gtk.main_quit()
            return
        out, url = jobs.pop(0)
        current[0] = out
        view.load_uri(url)

    def give_up():
        failures.append("timed out")
        Gtk.main_quit()
        return False

    view.connect("load-changed", on_load)
    view.connect("load-failed", on_fail)
    GLib.timeout_add(TIMEOUT_MS * (len(jobs) + 1), give_up)
    next_job()
    Gtk.main()
    for f in failures:
        print(f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""A window of another application that goes full screen at once. Lines on standard input switch
it: "fullscreen", "unfullscreen". It prints "state fullscreen" or "state normal" whenever the window
manager has applied a change."""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

win = Gtk.Window(title="fullscreen-app")
win.set_default_size(400, 300)
win.override_background_color(Gtk.StateFlags.NORMAL, Gdk.RGBA(0.1, 0.1, 0.4, 1))
win.connect("destroy", Gtk.main_quit)


def on_state(_w, event):
    if event.changed_mask & Gdk.WindowState.FULLSCREEN:
        full = bool(event.new_window_state & Gdk.WindowState.FULLSCREEN)
        print("state " + ("fullscreen" if full else "normal"), flush=True)
    return False


def on_line(channel, _cond):
    line = channel.readline()
    if not line:
        Gtk.main_quit()
        return False
    command = line.strip()
    if command == "fullscreen":
        win.fullscreen()
    elif command == "unfullscreen":
        win.unfullscreen()
    win.present()
    return True


win.connect("window-state-event", on_state)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                  GLib.IOCondition.IN | GLib.IOCondition.HUP, on_line)
win.show_all()
win.fullscreen()
win.present()
Gtk.main()

#!/usr/bin/python3
"""A window with one text entry that writes its text to a file on every change, for key tests.
usage: text_entry.py OUTPUT_FILE"""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

out = sys.argv[1]


def save(entry):
    with open(out, "w", encoding="utf-8") as f:
        f.write(entry.get_text())


win = Gtk.Window(title="text-entry")
win.set_default_size(300, 60)
win.move(400, 300)
entry = Gtk.Entry()
entry.connect("changed", save)
win.add(entry)
win.connect("destroy", Gtk.main_quit)
win.show_all()
print("ready", flush=True)
Gtk.main()

"""Sends many notifications at once over one connection, the way a busy program does.

    /usr/bin/python3 notify_burst.py COUNT [BODY_BYTES]

Every Notify call goes out before any answer is awaited; the program ends once all are answered
and prints the ids it was given, one line, as JSON. BODY_BYTES (default a short text) is the size
of each body: lines of plain words.
"""
import json
import sys

from gi.repository import Gio, GLib


def body_of(size):
    if size <= 0:
        return "a short body"
    line = ("word " * 15).strip() + "\n"
    return (line * (size // len(line) + 1))[:size]


def main():
    count = int(sys.argv[1])
    body = body_of(int(sys.argv[2]) if len(sys.argv) > 2 else 0)
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()
    ids = []

    def answered(connection, result, _):
        try:
            ids.append(connection.call_finish(result).unpack()[0])
        except GLib.Error:
            ids.append(None)
        if len(ids) == count:
            loop.quit()

    for i in range(count):
        bus.call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                 "org.freedesktop.Notifications", "Notify",
                 GLib.Variant("(susssasa{sv}i)", ("Burst", 0, "", f"Burst {i}", body, [], {}, -1)),
                 GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 60_000, None, answered, None)
    loop.run()
    print(json.dumps(ids))


if __name__ == "__main__":
    main()

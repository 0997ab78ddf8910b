"""A notification server (org.freedesktop.Notifications) on a D-Bus bus, for host tests.

    /usr/bin/python3 notification_server.py --address BUS [--answer-delay-ms MS]

Prints {"ready": true} once it owns the name, then {"notify": [app, replaces_id, summary, body],
"id": N} for each Notify it answers. Input lines, one JSON object each: {"close": ID} closes that
notification (NotificationClosed with reason 2, dismissed) and is acknowledged with {"ack": ID}.
A Notify with replaces_id set answers that id again, open or not, as most servers do. With
--answer-delay-ms each Notify is answered that long after it came, in the order they came, as a
busy server answers a burst. The server ends when its standard input closes.
"""
import argparse
import json
import sys

from gi.repository import Gio, GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
"""


def emit(record):
    sys.stdout.write(json.dumps(record) + "\n")
    sys.stdout.flush()


class Server:
    def __init__(self, connection, delay_ms=0):
        self.connection = connection
        self.next_id = 1
        self.delay_ms = delay_ms

    def call(self, conn, sender, path, interface, method, params, invocation):
        if method == "Notify":
            app, replaces, _icon, summary, body, _actions, _hints, _timeout = params.unpack()
            if replaces:
                nid = replaces
            else:
                nid = self.next_id
                self.next_id += 1
            emit({"notify": [app, replaces, summary, body], "id": nid})
            answer = GLib.Variant("(u)", (nid,))
            if not self.delay_ms:
                invocation.return_value(answer)
                return

            def later():
                invocation.return_value(answer)
                return False
            GLib.timeout_add(self.delay_ms, later)
        elif method == "CloseNotification":
            self.closed(params.unpack()[0], 3)
            invocation.return_value(None)
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body", "body-markup"],)))
        else:
            invocation.return_value(GLib.Variant("(ssss)", ("fake", "nimbara", "1", "1.2")))

    def closed(self, nid, reason):
        self.connection.emit_signal(None, PATH, NAME, "NotificationClosed",
                                    GLib.Variant("(uu)", (nid, reason)))
        self.connection.flush_sync(None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--answer-delay-ms", type=int, default=0)
    args = parser.parse_args()
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    connection = Gio.DBusConnection.new_for_address_sync(args.address, flags, None, None)
    server = Server(connection, args.answer_delay_ms)
    info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
    connection.register_object(PATH, info, server.call, None, None)
    loop = GLib.MainLoop()

    def owned(*_):
        emit({"ready": True})

    Gio.bus_own_name_on_connection(connection, NAME, Gio.BusNameOwnerFlags.NONE, owned, None)

    def line(channel, condition):
        text = sys.stdin.readline()
        if not text:
            loop.quit()
            return False
        nid = json.loads(text)["close"]
        server.closed(nid, 2)
        emit({"ack": nid})
        return True

    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.IN | GLib.IOCondition.HUP, line)
    loop.run()


if __name__ == "__main__":
    main()

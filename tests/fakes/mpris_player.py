"""A scriptable MPRIS media player on a D-Bus bus, for host tests.

    /usr/bin/python3 mpris_player.py NAME [--address BUS]   # owns org.mpris.MediaPlayer2.NAME

State arrives on standard input, one JSON object per line, each key replacing what it names:

    {"status": "Playing", "identity": "Fake Player",
     "metadata": ["a{sv}", {"xesam:title": ["s", "Song"], "mpris:length": ["x", 200000000]}],
     "position": ["x", 83000000], "mode": "vanish" | "hang" | null}

Typed values are [signature, value]; "metadata" and "position" may be of any type, so tests can
send the wrong one. Mode "vanish" ends the process at the next Metadata read without answering,
"hang" never answers any call again. Each input line is acknowledged with {"ack": N}; every
method call of the player interface is written as {"call": NAME, "args": [...]}. The player
ends when its standard input closes.
"""
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
PROPS = "org.freedesktop.DBus.Properties"


def typed(sig, value):
    """A JSON [signature, value] pair as a dbus-python value of exactly that type."""
    simple = {"s": dbus.String, "o": dbus.ObjectPath, "b": dbus.Boolean, "y": dbus.Byte,
              "n": dbus.Int16, "q": dbus.UInt16, "i": dbus.Int32, "u": dbus.UInt32,
              "x": dbus.Int64, "t": dbus.UInt64, "d": dbus.Double}
    if sig in simple:
        return simple[sig](value, variant_level=1)
    if sig == "as":
        return dbus.Array(value, signature="s", variant_level=1)
    if sig == "a{sv}":
        return dbus.Dictionary({k: typed(*v) for k, v in value.items()}, signature="sv",
                               variant_level=1)
    raise ValueError("unsupported signature " + sig)


def emit(record):
    sys.stdout.write(json.dumps(record) + "\n")
    sys.stdout.flush()


class Player(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.state = {"status": "Stopped", "identity": "", "metadata": ["a{sv}", {}],
                      "position": ["x", 0], "mode": None}

    def prop(self, interface, name):
        s = self.state
        if interface == ROOT:
            values = {"Identity": dbus.String(s["identity"], variant_level=1),
                      "CanQuit": dbus.Boolean(False, variant_level=1),
                      "CanRaise": dbus.Boolean(False, variant_level=1),
                      "HasTrackList": dbus.Boolean(False, variant_level=1),
                      "SupportedUriSchemes": dbus.Array([], signature="s", variant_level=1),
                      "SupportedMimeTypes": dbus.Array([], signature="s", variant_level=1)}
        elif interface == PLAYER:
            values = {"PlaybackStatus": dbus.String(s["status"], variant_level=1),
                      "Metadata": typed(*s["metadata"]),
                      "Position": typed(*s["position"]),
                      "Rate": dbus.Double(1.0, variant_level=1),
                      "CanControl": dbus.Boolean(True, variant_level=1)}
        else:
            raise dbus.exceptions.DBusException("no such interface",
                                                name="org.freedesktop.DBus.Error.UnknownInterface")
        if name not in values:
            raise dbus.exceptions.DBusException("no such property",
                                                name="org.freedesktop.DBus.Error.UnknownProperty")
        return values[name]

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v",
                         async_callbacks=("reply", "error"))
    def Get(self, interface, name, reply, error):
        if self.state["mode"] == "hang":
            return
        if self.state["mode"] == "vanish" and name == "Metadata":
            os._exit(0)
        try:
            reply(self.prop(interface, name))
        except dbus.exceptions.DBusException as e:
            error(e)

    @dbus.service.method(PROPS, in_signature="s", out_signature="a{sv}",
                         async_callbacks=("reply", "error"))
    def GetAll(self, interface, reply, error):
        if self.state["mode"] == "hang":
            return
        names = ["PlaybackStatus", "Position", "Rate", "CanControl"] if interface == PLAYER else ["Identity"]
        reply({n: self.prop(interface, n) for n in names})

    def logged(self, name, *args, reply):
        if self.state["mode"] == "hang":
            return
        emit({"call": name, "args": [str(a) if isinstance(a, dbus.ObjectPath) else int(a) for a in args]})
        reply()

    @dbus.service.method(PLAYER, async_callbacks=("reply", "error"))
    def Play(self, reply, error):
        self.logged("Play", reply=reply)

    @dbus.service.method(PLAYER, async_callbacks=("reply", "error"))
    def Pause(self, reply, error):
        self.logged("Pause", reply=reply)

    @dbus.service.method(PLAYER, async_callbacks=("reply", "error"))
    def PlayPause(self, reply, error):
        self.logged("PlayPause", reply=reply)

    @dbus.service.method(PLAYER, async_callbacks=("reply", "error"))
    def Stop(self, reply, error):
        self.logged("Stop", reply=reply)

    @dbus.service.method(PLAYER, async_callbacks=("reply", "error"))
    def Next(self, reply, error):
        self.logged("Next", reply=reply)

    @dbus.service.method(PLAYER, async_callbacks=("reply", "error"))
    def Previous(self, reply, error):
        self.logged("Previous", reply=reply)

    @dbus.service.method(PLAYER, in_signature="x", async_callbacks=("reply", "error"))
    def Seek(self, offset, reply, error):
        self.logged("Seek", offset, reply=reply)

    @dbus.service.method(PLAYER, in_signature="ox", async_callbacks=("reply", "error"))
    def SetPosition(self, track, position, reply, error):
        self.logged("SetPosition", track, position, reply=reply)


def main():
    args = sys.argv[1:]
    name = args[0]
    address = args[args.index("--address") + 1] if "--address" in args else None
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address) if address else dbus.SessionBus()
    player = Player(bus)
    loop = GLib.MainLoop()
    acks = [0]
    pending = [b""]

    def on_input(fd, condition):
        chunk = os.read(fd, 65536)
        if not chunk:
            loop.quit()
            return False
        pending[0] += chunk
        *lines, pending[0] = pending[0].split(b"\n")
        for line in lines:
            player.state.update(json.loads(line))
            acks[0] += 1
            emit({"ack": acks[0]})
        return True

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    bus_name = dbus.service.BusName("org.mpris.MediaPlayer2." + name, bus)  # noqa: F841 (kept)
    emit({"ready": name})
    loop.run()


if __name__ == "__main__":
    main()

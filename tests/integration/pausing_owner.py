#!/usr/bin/python3
"""A clipboard owner that sends its text in chunks and, in its first transfer, pauses once after
the first chunk, as a busy program does. Like xclip it uses Xlib's own error handling, so a request
the server refuses (a chunk written into a window that is gone) ends it, and the copy with it.
usage: pausing_owner.py TEXTFILE PAUSE_SECONDS
Prints "ready" once it owns the clipboard and "paused" when it has paused."""
import ctypes
import sys
import time
from ctypes import POINTER, Structure, Union, c_char_p, c_int, c_long, c_ubyte, c_ulong, c_void_p

CHUNK = 4096
PROPERTY_NOTIFY, SELECTION_CLEAR, SELECTION_REQUEST, SELECTION_NOTIFY = 28, 29, 30, 31
PROPERTY_DELETE = 1
PROPERTY_CHANGE_MASK = 1 << 22
XA_ATOM = 4


class Head(Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int), ("display", c_void_p)]


class SelectionRequest(Structure):
    _fields_ = Head._fields_ + [("owner", c_ulong), ("requestor", c_ulong), ("selection", c_ulong),
                                ("target", c_ulong), ("property", c_ulong), ("time", c_ulong)]


class SelectionNotify(Structure):
    _fields_ = Head._fields_ + [("requestor", c_ulong), ("selection", c_ulong), ("target", c_ulong),
                                ("property", c_ulong), ("time", c_ulong)]


class PropertyEvent(Structure):
    _fields_ = Head._fields_ + [("window", c_ulong), ("atom", c_ulong), ("time", c_ulong), ("state", c_int)]


class Event(Union):
    _fields_ = [("type", c_int), ("request", SelectionRequest), ("notify", SelectionNotify),
                ("property", PropertyEvent), ("pad", c_long * 24)]


x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = c_void_p
x.XOpenDisplay.argtypes = [c_char_p]
x.XDefaultRootWindow.restype = c_ulong
x.XDefaultRootWindow.argtypes = [c_void_p]
x.XCreateSimpleWindow.restype = c_ulong
x.XCreateSimpleWindow.argtypes = [c_void_p, c_ulong, c_int, c_int, ctypes.c_uint, ctypes.c_uint,
                                  ctypes.c_uint, c_ulong, c_ulong]
x.XInternAtom.restype = c_ulong
x.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x.XSetSelectionOwner.argtypes = [c_void_p, c_ulong, c_ulong, c_ulong]
x.XGetSelectionOwner.restype = c_ulong
x.XGetSelectionOwner.argtypes = [c_void_p, c_ulong]
x.XNextEvent.argtypes = [c_void_p, POINTER(Event)]
x.XChangeProperty.argtypes = [c_void_p, c_ulong, c_ulong, c_ulong, c_int, c_int, POINTER(c_ubyte), c_int]
x.XSelectInput.argtypes = [c_void_p, c_ulong, c_long]
x.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, POINTER(Event)]
x.XFlush.argtypes = [c_void_p]

text = open(sys.argv[1], "rb").read()
pause = float(sys.argv[2])
dpy = x.XOpenDisplay(None)
if not dpy:
    sys.exit("cannot open the display")
atom = {name: x.XInternAtom(dpy, name.encode(), 0) for name in ("CLIPBOARD", "TARGETS", "UTF8_STRING", "INCR")}
window = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
x.XSetSelectionOwner(dpy, atom["CLIPBOARD"], window, 0)
if x.XGetSelectionOwner(dpy, atom["CLIPBOARD"]) != window:
    sys.exit("the clipboard was not taken")
print("ready", flush=True)


def put(requestor, prop, kind, fmt, data, count):
    x.XChangeProperty(dpy, requestor, prop, kind, fmt, 0, ctypes.cast(data, POINTER(c_ubyte)), count)


transfers = {}  # (requestor, property) -> bytes still to send; b"" once the empty last chunk is out
paused = False
event = Event()
while True:
    x.XNextEvent(dpy, ctypes.byref(event))
    if event.type == SELECTION_CLEAR:
        break
    if event.type == SELECTION_REQUEST:
        r = event.request
        answer = Event()
        answer.notify.type = SELECTION_NOTIFY
        answer.notify.requestor, answer.notify.selection = r.requestor, r.selection
        answer.notify.target, answer.notify.time, answer.notify.property = r.target, r.time, 0
        if r.target == atom["TARGETS"]:
            offers = (c_long * 2)(atom["TARGETS"], atom["UTF8_STRING"])
            put(r.requestor, r.property, XA_ATOM, 32, offers, 2)
            answer.notify.property = r.property
        elif r.target == atom["UTF8_STRING"]:
            # Announce the size; each deletion of the property by the reader asks for the next chunk.
            x.XSelectInput(dpy, r.requestor, PROPERTY_CHANGE_MASK)
            size = (c_long * 1)(len(text))
            put(r.requestor, r.property, atom["INCR"], 32, size, 1)
            transfers[(r.requestor, r.property)] = text
            answer.notify.property = r.property
        x.XSendEvent(dpy, r.requestor, 0, 0, ctypes.byref(answer))
        x.XFlush(dpy)
    elif event.type == PROPERTY_NOTIFY and event.property.state == PROPERTY_DELETE:
        key = (event.property.window, event.property.atom)
        if key not in transfers:
            continue
        rest = transfers.pop(key)
        if rest is None:
            continue  # the empty last chunk was taken
        if not paused and len(rest) < len(text):
            paused = True
            print("paused", flush=True)
            time.sleep(pause)
        chunk = rest[:CHUNK]
        buffer = ctypes.create_string_buffer(chunk, len(chunk) or 1)
        put(key[0], key[1], atom["UTF8_STRING"], 8, buffer, len(chunk))
        transfers[key] = rest[CHUNK:] if chunk else None
        x.XFlush(dpy)

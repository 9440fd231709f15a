#!/usr/bin/env python3
"""window_ping.py WINDOW OUT STOPFILE: asks an X window five times a second whether its
program still answers (_NET_WM_PING, as a window manager does to find a hung window), on the
display of $DISPLAY, until the stop file appears. Writes one line per ping to OUT: the
wall-clock time it was sent and the time to its answer in ms (99999: none within 5 s). The
toolkit answers from the interface thread's event loop, so the time is how long the program
keeps a user waiting. The labs run no window manager; the answer comes to the root window."""
import ctypes
import os
import select
import sys
import time

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XConnectionNumber.argtypes = [ctypes.c_void_p]
x.XPending.argtypes = [ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]

CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY = 1 << 19
NO_EVENT_MASK = 0


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]

window, out, stop = int(sys.argv[1], 0), sys.argv[2], sys.argv[3]
display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
ping = x.XInternAtom(display, b"_NET_WM_PING", 0)
root = x.XDefaultRootWindow(display)
x.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
fd = x.XConnectionNumber(display)


def answered(stamp, deadline):
    event = Event()
    while True:
        while x.XPending(display):
            x.XNextEvent(display, ctypes.byref(event))
            c = event.xclient
            if (event.type == CLIENT_MESSAGE and c.message_type == protocols and
                    c.data[0] == ping and c.data[1] == stamp):
                return True
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        select.select([fd], [], [], left)


stamp = 1
with open(out, "w") as f:
    while not os.path.exists(stop):
        event = Event()
        event.xclient.type = CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = protocols
        event.xclient.format = 32
        event.xclient.data[0] = ping
        event.xclient.data[1] = stamp
        event.xclient.data[2] = window
        sent = time.time()
        t0 = time.monotonic()
        x.XSendEvent(display, window, 0, NO_EVENT_MASK, ctypes.byref(event))
        x.XFlush(display)
        ok = answered(stamp, t0 + 5)
        ms = int((time.monotonic() - t0) * 1000) if ok else 99999
        f.write(f"{sent:.3f} {ms}\n")
        f.flush()
        stamp += 1
        time.sleep(max(0.0, 0.2 - (time.monotonic() - t0)))

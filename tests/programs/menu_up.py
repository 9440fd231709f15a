#!/usr/bin/env python3
"""menu_up.py [COUNT|none] [SECONDS]: waits until COUNT (1) popup menus, or none, are shown on
the display of $DISPLAY, for at most SECONDS (20); status 1 when that did not come. A right click's menu maps
only after the program has answered the click, which on a busy machine takes far longer than
any fixed pause: keys sent before then go to the window under the menu."""
import ctypes
import sys
import time

want = sys.argv[1] if len(sys.argv) > 1 else "1"
limit = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0

x = ctypes.cdll.LoadLibrary("libX11.so.6")
c_ulong_p = ctypes.POINTER(ctypes.c_ulong)
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, c_ulong_p, c_ulong_p,
                         ctypes.POINTER(c_ulong_p), ctypes.POINTER(ctypes.c_uint)]
x.XFree.argtypes = [ctypes.c_void_p]
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                 ctypes.c_long, ctypes.c_int, ctypes.c_ulong, c_ulong_p,
                                 ctypes.POINTER(ctypes.c_int), c_ulong_p, c_ulong_p,
                                 ctypes.POINTER(ctypes.c_void_p)]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
IS_VIEWABLE = 2
XA_ATOM = 4

display = x.XOpenDisplay(None)
if not display:
    sys.exit("menu_up.py: no display")
# Menus of every kind the toolkit maps (a context menu, its submenus).
menu_types = {x.XInternAtom(display, name, 0)
              for name in (b"_NET_WM_WINDOW_TYPE_POPUP_MENU", b"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                           b"_NET_WM_WINDOW_TYPE_MENU")}
type_atom = x.XInternAtom(display, b"_NET_WM_WINDOW_TYPE", 0)
root = x.XDefaultRootWindow(display)


def types_of(window):
    actual, fmt, n, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.c_void_p()
    if x.XGetWindowProperty(display, window, type_atom, 0, 16, 0, XA_ATOM, ctypes.byref(actual),
                            ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                            ctypes.byref(data)) != 0 or not data.value:
        return set()
    atoms = ctypes.cast(data, c_ulong_p)
    found = {atoms[i] for i in range(n.value)} if fmt.value == 32 else set()
    x.XFree(data)
    return found


def menus_shown():
    r, parent, children, n = ctypes.c_ulong(), ctypes.c_ulong(), c_ulong_p(), ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(r), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(n)):
        return 0
    shown = 0
    for i in range(n.value):
        attributes = Attributes()
        if (x.XGetWindowAttributes(display, children[i], ctypes.byref(attributes)) and
                attributes.map_state == IS_VIEWABLE and types_of(children[i]) & menu_types):
            shown += 1
    if children:
        x.XFree(children)
    return shown


end = time.monotonic() + limit
def done(shown):
    return shown == 0 if want == "none" else shown >= int(want)


while not done(menus_shown()):
    if time.monotonic() > end:
        x.XCloseDisplay(display)
        sys.exit(1)
    time.sleep(0.05)
x.XCloseDisplay(display)

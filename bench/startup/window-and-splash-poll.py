#!/usr/bin/env python3
"""Times the window and the splash to a few milliseconds, on one X
connection (Xlib through ctypes) polled every 5 ms, so that timing them takes
next to nothing from the start it times (a program started per poll would).
The window counts as shown once a top-level window of the given name is
viewable. The splash counts once one pixel shows the splash's backdrop and
another, on the left of the mark's ring, the mark's colour, as the home
screen's splash lays them out on a 1920x1080 screen (whether the host or the
page draws it). Prints "window T" and "splash T" as each is seen, T in
milliseconds since the epoch (as Date.now()), and exits once both are.

Usage: DISPLAY=:N window-and-splash-poll.py WINDOW_NAME"""
import ctypes
import ctypes.util
import os
import sys
import time

BACKDROP = ((100, 100), (0x1E, 0x3A, 0x2E))
# The ring's left side: the mark's 280 px box starts at x 820, y 324.4; the
# ring runs from 4 to 16 of the box's 128 units across, through its middle row.
MARK = ((842, 464), (0x00, 0xCE, 0x93))
TOLERANCE = 6
POLL_SECONDS = 0.005
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
IS_VIEWABLE = 2


class XImageHead(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte))]


xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.POINTER(XImageHead)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
xlib.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]


class XWindowAttributes(ctypes.Structure):
    # Only map_state is read; the fields before it fix its offset.
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]


def pixel(display, root, x, y):
    """(r, g, b) of one pixel of a 24-bit TrueColor screen (BGRX in memory)."""
    image = xlib.XGetImage(display, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    blue, green, red = image.contents.data[0], image.contents.data[1], image.contents.data[2]
    xlib.XFree(image.contents.data)
    xlib.XFree(image)
    return red, green, blue


def window_shown(display, root, name):
    """Whether a child of the root window called name is viewable."""
    root_return, parent_return = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not xlib.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent_return),
                           ctypes.byref(children), ctypes.byref(count)):
        return False
    found = False
    for i in range(count.value):
        title = ctypes.c_char_p()
        if xlib.XFetchName(display, children[i], ctypes.byref(title)) and title.value is not None:
            named = title.value == name
            xlib.XFree(title)
            attributes = XWindowAttributes()
            if named and xlib.XGetWindowAttributes(display, children[i], ctypes.byref(attributes)):
                found = found or attributes.map_state == IS_VIEWABLE
    if children:
        xlib.XFree(children)
    return found


def shows(display, root, point_and_colour):
    (x, y), colour = point_and_colour
    seen = pixel(display, root, x, y)
    return seen is not None and all(abs(a - b) <= TOLERANCE for a, b in zip(seen, colour))


def main():
    display = None
    while not display:
        display = xlib.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not display:
            time.sleep(POLL_SECONDS)
    root = xlib.XDefaultRootWindow(display)
    name = sys.argv[1].encode()
    pending = {"window": lambda: window_shown(display, root, name),
               "splash": lambda: shows(display, root, BACKDROP) and shows(display, root, MARK)}
    while pending:
        asked_at = time.time()
        for what, seen in list(pending.items()):
            if seen():
                print(what, round(asked_at * 1000), flush=True)
                del pending[what]
        time.sleep(POLL_SECONDS)


if __name__ == "__main__":
    main()

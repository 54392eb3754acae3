#!/usr/bin/env python3
"""Times the splash to a few milliseconds: polls two pixels of the X screen
(Xlib through ctypes, a 1x1 image each, every 5 ms) until one shows the
splash's backdrop and the other, on the left of the mark's ring, the mark's
colour, as the home screen's splash lays them out on a 1920x1080 screen
(whether the host or the page draws it). Prints the time it saw them, in
milliseconds since the epoch (as Date.now()), and exits.

Usage: DISPLAY=:N splash-poll.py"""
import ctypes
import ctypes.util
import os
import time

BACKDROP = ((100, 100), (0x1E, 0x3A, 0x2E))
# The ring's left side: the mark's 280 px box starts at x 820, y 324.4; the
# ring runs from 4 to 16 of the box's 128 units across, through its middle row.
MARK = ((842, 464), (0x00, 0xCE, 0x93))
TOLERANCE = 6
POLL_SECONDS = 0.005
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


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


def pixel(display, root, x, y):
    """(r, g, b) of one pixel of a 24-bit TrueColor screen (BGRX in memory)."""
    image = xlib.XGetImage(display, root, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    blue, green, red = image.contents.data[0], image.contents.data[1], image.contents.data[2]
    xlib.XFree(image.contents.data)
    xlib.XFree(image)
    return red, green, blue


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
    while True:
        asked_at = time.time()
        if shows(display, root, BACKDROP) and shows(display, root, MARK):
            print(round(asked_at * 1000), flush=True)
            return
        time.sleep(POLL_SECONDS)


if __name__ == "__main__":
    main()

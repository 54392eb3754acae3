"""What the window tests ask of the X server directly, through Xlib with
ctypes (no extra package): the image of the cursor being shown, moving the
pointer, synthetic key presses and clicks (XTest), a drag and drop (XDND) and a window's close request
(WM_DELETE_WINDOW, as a window manager sends it)."""
import ctypes
import ctypes.util
import os
import time

_xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
_xtest = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

_CLIENT_MESSAGE = 33


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XDefaultRootWindow.restype = ctypes.c_ulong
_xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
_xlib.XStringToKeysym.restype = ctypes.c_ulong
_xlib.XStringToKeysym.argtypes = [ctypes.c_char_p]
_xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
_xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XFree.argtypes = [ctypes.c_void_p]
_xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
_xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
_xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
_xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xlib.XCreateSimpleWindow.restype = ctypes.c_ulong
_xlib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + \
    [ctypes.c_ulong] * 2
_xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_xlib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
_xlib.XPending.argtypes = [ctypes.c_void_p]
_xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
_xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XDisplay:
    """A connection to $DISPLAY."""

    def __init__(self):
        self.display = _xlib.XOpenDisplay(os.environ["DISPLAY"].encode())
        if not self.display:
            raise RuntimeError("cannot open display %r" % os.environ["DISPLAY"])
        major, minor = ctypes.c_int(5), ctypes.c_int(0)
        _xfixes.XFixesQueryVersion(self.display, ctypes.byref(major), ctypes.byref(minor))

    def close(self):
        _xlib.XCloseDisplay(self.display)

    def move_pointer(self, x, y):
        _xlib.XWarpPointer(self.display, 0, _xlib.XDefaultRootWindow(self.display), 0, 0, 0, 0, x, y)
        _xlib.XSync(self.display, 0)

    def visible_cursor_pixels(self):
        """How many pixels of the cursor now shown are not fully transparent."""
        image = _xfixes.XFixesGetCursorImage(self.display)
        if not image:
            raise RuntimeError("XFixesGetCursorImage failed")
        try:
            contents = image.contents
            count = contents.width * contents.height
            return sum(1 for i in range(count) if contents.pixels[i] & 0xFF000000)
        finally:
            _xlib.XFree(image)

    def press_keys(self, *names):
        """Presses the keys named (X keysym names) in order, then releases
        them in reverse: press_keys("Control_L", "q") is Ctrl+Q."""
        codes = [_xlib.XKeysymToKeycode(self.display, _xlib.XStringToKeysym(name.encode())) for name in names]
        for code in codes:
            _xtest.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            _xtest.XTestFakeKeyEvent(self.display, code, 0, 0)
        _xlib.XSync(self.display, 0)

    def click(self, button):
        """Presses and releases pointer button `button` (3 is the right one)
        where the pointer is."""
        _xtest.XTestFakeButtonEvent(self.display, button, 1, 0)
        _xtest.XTestFakeButtonEvent(self.display, button, 0, 0)
        _xlib.XSync(self.display, 0)

    def drag_and_drop(self, window, x, y, mime_type="text/uri-list", timeout=30):
        """Drags something of `mime_type` from a window of our own onto
        `window` at root position (x, y) and drops it there, as a file
        manager does (the XDND protocol, version 5). Returns whether the
        target, once it had seen the drag, said it would take it."""
        source = _xlib.XCreateSimpleWindow(self.display, _xlib.XDefaultRootWindow(self.display), 0, 0, 1, 1, 0, 0, 0)
        try:
            atom = lambda name: _xlib.XInternAtom(self.display, name.encode(), 0)
            _xlib.XSetSelectionOwner(self.display, atom("XdndSelection"), source, 0)
            self._send_dnd(window, atom("XdndEnter"), [source, 5 << 24, atom(mime_type), 0, 0])
            self._send_dnd(window, atom("XdndPosition"), [source, 0, (x << 16) | y, 0, atom("XdndActionCopy")])
            accepted = self._wait_for_message(atom("XdndStatus"), timeout).data[1] & 1
            self._send_dnd(window, atom("XdndDrop"), [source, 0, 0, 0, 0])
            return bool(accepted)
        finally:
            _xlib.XDestroyWindow(self.display, source)
            _xlib.XSync(self.display, 0)

    def _send_dnd(self, window, message_type, data):
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = message_type
        event.client.format = 32
        for i, value in enumerate(data):
            event.client.data[i] = value
        _xlib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        _xlib.XSync(self.display, 0)

    def _wait_for_message(self, message_type, timeout):
        deadline = time.monotonic() + timeout
        event = _Event()
        while time.monotonic() < deadline:
            while _xlib.XPending(self.display):
                _xlib.XNextEvent(self.display, ctypes.byref(event))
                if event.client.type == _CLIENT_MESSAGE and event.client.message_type == message_type:
                    return event.client
            time.sleep(0.05)
        raise AssertionError("no answer to the drag within %d s" % timeout)

    def request_close(self, window):
        """Asks `window` to close, as a window manager's close button does."""
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = _xlib.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = _xlib.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        _xlib.XSendEvent(self.display, window, 0, 0, ctypes.byref(event))
        _xlib.XSync(self.display, 0)

"""The X server's map of a top-level window, seen as another X client sees it: through libX11,
with the root window's substructure events (no window manager: the windows are the root's own
children)."""

import ctypes
import ctypes.util
import select
import sys
import time

SUBSTRUCTURE_NOTIFY = 1 << 19
CREATE_NOTIFY = 16
MAP_NOTIFY = 19
CONFIGURE_NOTIFY = 22


class MapWatch:
    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("no X display: set DISPLAY (or run under xvfb-run -a)")
        self.socket = self.x.XConnectionNumber(self.display)
        self.x.XSelectInput(self.display, self.x.XDefaultRootWindow(self.display),
                            SUBSTRUCTURE_NOTIFY)
        self.x.XSync(self.display, 0)
        self.event = ctypes.create_string_buffer(192)

    def drain(self):
        self.x.XSync(self.display, 0)
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, self.event)

    def wait_for_map(self, size, seconds):
        """The monotonic time at which a window of `size` was mapped, or None. The sizes come
        from the events themselves: a window may be gone by the time anyone could ask."""
        end = time.monotonic() + seconds
        sizes = {}
        while True:
            while self.x.XPending(self.display):
                self.x.XNextEvent(self.display, self.event)
                stamp = time.monotonic()
                kind = ctypes.c_int.from_buffer(self.event, 0).value
                # XCreateWindowEvent, XConfigureEvent and XMapEvent: the window at 40; the first
                # two have its width and height at 56 and 60.
                window = ctypes.c_ulong.from_buffer(self.event, 40).value
                if kind in (CREATE_NOTIFY, CONFIGURE_NOTIFY):
                    sizes[window] = (ctypes.c_int.from_buffer(self.event, 56).value,
                                     ctypes.c_int.from_buffer(self.event, 60).value)
                elif kind == MAP_NOTIFY and sizes.get(window) == tuple(size):
                    return stamp
            left = end - time.monotonic()
            if left <= 0:
                return None
            select.select([self.socket], [], [], left)

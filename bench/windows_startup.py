#!/usr/bin/python3
"""Start-up to the first map of the Windows client under Wine: qelv-login.exe against a bare
frameless raster window of the same size built with the same Qt (qelv_bare_window.exe), alternating
in one run. The time runs from the spawn of the Wine process to the X server's map of a window of
542 x 348 pixels, so it holds Wine's own start as a user's double-click does.

usage: bench/windows_startup.py <wine64> <qelv-login.exe> <qelv_bare_window.exe> [rounds]
Run it where the Windows stage runs its tests: DISPLAY, WINEPREFIX and a running wineserver
(scripts/windows-tests sets up all three; tests/windows keeps the prefix in build/windows).
"""

import ctypes
import ctypes.util
import os
import statistics
import subprocess
import sys
import time

SUBSTRUCTURE_NOTIFY = 1 << 19
CREATE_NOTIFY = 16
MAP_NOTIFY = 19
CONFIGURE_NOTIFY = 22
SIZE = (542, 348)


class Display:
    """The X server's map events of top-level windows, read through libX11."""

    def __init__(self):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.display = self.x.XOpenDisplay(None)
        if not self.display:
            sys.exit("no X display: set DISPLAY")
        root = self.x.XDefaultRootWindow(self.display)
        self.x.XSelectInput(self.display, root, SUBSTRUCTURE_NOTIFY)
        self.x.XSync(self.display, 0)
        self.event = ctypes.create_string_buffer(192)

    def drain(self):
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, self.event)

    def wait_for_map(self, size, seconds):
        """The monotonic time at which a window of `size` was mapped. The sizes come from the
        events themselves: the bare window may be gone by the time anyone could ask."""
        end = time.monotonic() + seconds
        sizes = {}
        while time.monotonic() < end:
            if not self.x.XPending(self.display):
                time.sleep(0.0005)
                continue
            self.x.XNextEvent(self.display, self.event)
            stamp = time.monotonic()
            kind = ctypes.c_int.from_buffer(self.event, 0).value
            # XCreateWindowEvent, XConfigureEvent and XMapEvent: the window at 40; the first two
            # have its width and height at 56 and 60.
            window = ctypes.c_ulong.from_buffer(self.event, 40).value
            if kind in (CREATE_NOTIFY, CONFIGURE_NOTIFY):
                sizes[window] = (ctypes.c_int.from_buffer(self.event, 56).value,
                                 ctypes.c_int.from_buffer(self.event, 60).value)
            elif kind == MAP_NOTIFY and sizes.get(window) == size:
                return stamp
        return None


def once(display, wine, program):
    display.drain()
    start = time.monotonic()
    process = subprocess.Popen([wine, *program], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    mapped = display.wait_for_map(SIZE, 60)
    process.kill()
    process.wait()
    # The Wine server lets go of the process's windows a little after the kill.
    time.sleep(0.5)
    if mapped is None:
        sys.exit(f"{program[0]}: no {SIZE[0]}x{SIZE[1]} window within 60 s")
    return (mapped - start) * 1000


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    wine, client, bare = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 9
    if not os.environ.get("WINEPREFIX"):
        sys.exit("set WINEPREFIX to the prefix the tests use")
    display = Display()
    # The bare window takes a start stamp to print its own reading by; this clock is the X server's.
    programs = {"client": [client], "bare": [bare, "0"]}
    for program in programs.values():  # the file cache and Wine's own start, once
        once(display, wine, program)
    times = {name: [] for name in programs}
    for _ in range(rounds):
        for name, program in programs.items():
            times[name].append(once(display, wine, program))
    for name, values in times.items():
        print(f"{name:7s} median {statistics.median(values):7.1f} ms  "
              f"min {min(values):7.1f} ms  max {max(values):7.1f} ms  ({rounds} runs)")
    ratio = statistics.median(times["client"]) / statistics.median(times["bare"])
    print(f"ratio client/bare {ratio:.2f}")


if __name__ == "__main__":
    main()

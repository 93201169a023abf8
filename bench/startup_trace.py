#!/usr/bin/python3
"""Where the client's start-up goes, from the spawn to the X server's map of its window: the
program runs under strace (file opens, program starts, sockets) with an empty home folder, and
the time up to each next traced call is put down to the call before it: the library just opened
(loading and initialising it), the font, the settings file, the identity reads in /sys, the X
connection, the ICMP socket. strace slows every call down, so the sums are larger than the
benchmark's times; their order is what counts.

usage: bench/startup_trace.py <qelv-login> [items]
Run it with a display without a window manager (xvfb-run -a); needs strace.
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from collections import defaultdict

from x_watch import MapWatch

LINE = re.compile(r"^(\d+)\s+(\d+\.\d+) (\w+)\((.*)")
SIZE = (542, 348)


def kind(call, args):
    path = args.split('"')[1] if '"' in args else ""
    if call == "execve":
        return "start", os.path.basename(path)
    if call == "socket":
        return ("icmp" if "ICMP" in args else "socket"), args.split(",")[0]
    if call == "connect":
        return "connect", "X display" if "X11" in args or ".X11-unix" in args else args[:40]
    if re.search(r"\.so(\.\d+)*$", path):
        return "library", os.path.basename(path)
    if "/fonts" in path or "fontconfig" in path:
        return "fonts", "fontconfig" if "fontconfig" in path else os.path.basename(path)
    if "qelv" in path or path.endswith(".ini"):
        return "settings", os.path.basename(path)
    if path.startswith(("/sys/class/", "/sys/block/", "/proc/cpuinfo")):
        return "identity", path
    if "/locale" in path or "/X11/" in path:
        return "locale", os.path.dirname(path)
    return "other", path


def traced_start(program, trace, home):
    """Runs the program under strace until its window maps; the wall-clock time of the map."""
    watch = MapWatch()
    watch.drain()
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"),
                       XDG_DATA_HOME=os.path.join(home, ".local/share"))
    process = subprocess.Popen(["strace", "-f", "-ttt", "-o", trace, "-e",
                                "trace=execve,openat,socket,connect", program],
                               env=environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    mapped = watch.wait_for_map(SIZE, 120)
    # The X server's event, on the clock strace writes.
    mapped_at = time.time() - (time.monotonic() - mapped) if mapped is not None else None
    os.killpg(process.pid, signal.SIGKILL)
    process.wait()
    if mapped_at is None:
        sys.exit(f"{program}: no {SIZE[0]}x{SIZE[1]} window within 120 s")
    return mapped_at


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        sys.exit(__doc__)
    program = sys.argv[1]
    items = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    with tempfile.TemporaryDirectory() as home:
        trace = os.path.join(home, "trace")
        mapped_at = traced_start(program, trace, home)
        events = []
        with open(trace) as lines:
            for line in lines:
                match = LINE.match(line)
                if not match or "ENOENT" in line:
                    continue
                _, at, call, args = match.groups()
                if float(at) <= mapped_at:
                    events.append((float(at), kind(call, args)))
    events.sort()
    events.append((mapped_at, ("map", "the window")))
    total = events[-1][0] - events[0][0]
    by_kind = defaultdict(float)
    by_item = defaultdict(float)
    for (at, (group, item)), (after, _) in zip(events, events[1:]):
        by_kind[group] += after - at
        by_item[(group, item)] += after - at
    print(f"spawn to map under strace: {total * 1000:.0f} ms")
    print("by kind:")
    for group, spent in sorted(by_kind.items(), key=lambda pair: -pair[1]):
        print(f"  {group:10s} {spent * 1000:7.1f} ms")
    print(f"largest {items} items:")
    for (group, item), spent in sorted(by_item.items(), key=lambda pair: -pair[1])[:items]:
        print(f"  {spent * 1000:7.1f} ms  {group:9s} {item}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Start-up as the user sees it: from the spawn of a program to the X server's map of its window,
seen by another X client, in one run that alternates the client with a bare frameless raster
window of the same size built the same way (the yardstick). Each start gets an empty home folder
of its own, as a first start does. Prints median, quartiles and range of each row and its ratio to
the bare window. Goal: the client within 1.2x of the bare window.

usage: bench/startup.py [--wine WINE] <client> <bare window> [rounds] [--also NAME=COMMAND]...
  <client>       the program as it ships: on Linux the installed form of a Release build
                 (cmake --install build/bench --prefix DIR --strip; DIR/bin/qelv-login), under
                 Wine the MSI's qelv-login.exe (build/windows/msi-stage)
  <bare window>  qelv_bare_window of the same build (build/bench/bench, build/windows/bench)
  --wine WINE    start both through Wine; run it in a Wine session like the Windows stage's
                 (source scripts/lib.sh; start_wine_session build/windows), whose prefix the
                 starts share: Wine's prefix is its home
  --also         one more row, alternated with the others: another build of the client (a before
                 and after in one run) or qelv_bare_web_window ("linked" or "view")
Run it with a display without a window manager (xvfb-run -a); as root export
QTWEBENGINE_DISABLE_SANDBOX=1.
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from x_watch import MapWatch

SIZE = (542, 348)
ROUNDS = 9


def parse(argv):
    wine, rest, also = None, [], []
    words = list(argv)
    while words:
        word = words.pop(0)
        if word in ("-h", "--help"):
            sys.exit(__doc__)
        if word == "--wine" and words:
            wine = words.pop(0)
        elif word == "--also" and words and "=" in words[0]:
            name, command = words.pop(0).split("=", 1)
            also.append((name, command.split()))
        else:
            rest.append(word)
    if len(rest) not in (2, 3) or (len(rest) == 3 and not rest[2].isdigit()):
        sys.exit(__doc__)
    rounds = int(rest[2]) if len(rest) == 3 else ROUNDS
    if rounds < 2:
        sys.exit("rounds: at least 2, for the quartiles")
    rows = [("client", [rest[0]])] + also + [("bare window", [rest[1]])]
    for name, command in rows:
        if not os.access(command[0], os.R_OK):
            sys.exit(f"{name}: no program at {command[0]}")
    if wine:
        if not os.environ.get("WINEPREFIX"):
            sys.exit("--wine: set WINEPREFIX to the prefix the tests use")
        rows = [(name, [wine, *command]) for name, command in rows]
    return rows, rounds, wine is not None


def once(watch, command, under_wine):
    """Milliseconds from the spawn to the map of the program's window."""
    watch.drain()
    home = tempfile.mkdtemp(prefix="qelv-startup-")
    environment = dict(os.environ)
    if not under_wine:
        environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_CACHE_HOME=os.path.join(home, ".cache"),
                           XDG_DATA_HOME=os.path.join(home, ".local/share"))
    try:
        start = time.monotonic()
        process = subprocess.Popen(command, env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        mapped = watch.wait_for_map(SIZE, 60)
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    finally:
        shutil.rmtree(home, ignore_errors=True)
    # The X server (and Wine's server) let go of the windows a little after the kill.
    time.sleep(0.5 if under_wine else 0.2)
    if mapped is None:
        sys.exit(f"{command[-1]}: no {SIZE[0]}x{SIZE[1]} window within 60 s")
    return (mapped - start) * 1000


def main():
    rows, rounds, under_wine = parse(sys.argv[1:])
    watch = MapWatch()
    for _, command in rows:  # the file cache (and Wine's own start), once
        once(watch, command, under_wine)
    times = {name: [] for name, _ in rows}
    for _ in range(rounds):
        for name, command in rows:
            times[name].append(once(watch, command, under_wine))
    bare = statistics.median(times["bare window"])
    where = "under Wine" if under_wine else "on Linux"
    print(f"{'window':22s} {'median':>8s} {'q1':>8s} {'q3':>8s} {'min':>8s} {'max':>8s}  ratio"
          f"  (spawn to map {where}, {rounds} alternating rounds, ms)")
    for name, values in times.items():
        q1, _, q3 = statistics.quantiles(values, n=4)
        median = statistics.median(values)
        print(f"{name:22s} {median:8.1f} {q1:8.1f} {q3:8.1f} {min(values):8.1f} "
              f"{max(values):8.1f}  {median / bare:5.2f}")
    client = statistics.median(times["client"]) / bare
    print(f"goal: client <= 1.20 x bare window: {'met' if client <= 1.2 else 'missed'} "
          f"({client:.2f})")


if __name__ == "__main__":
    main()

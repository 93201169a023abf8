#!/usr/bin/python3
"""Start-up to the first map of a window, in one alternating run: the client against a bare
frameless raster window of the same size in a program that links only Qt Widgets (the yardstick),
that window in a program linked with Qt WebEngine but making no view, and that window with a web
view loading the announcement. Prints median, quartiles and range of each row and its ratio to the
bare raster window. Goal: the client within 1.3x of the bare raster window.

usage: bench/startup.py <bench folder> [rounds] [--also NAME=PROBE]...
  <bench folder>  build/<preset>/bench, with qelv_startup_probe, qelv_bare_window and
                  qelv_bare_web_window
  --also          one more client row: a probe of another build (its words: the program and any
                  arguments before the stamp), alternated with the others
Run it with a display (or under xvfb-run); as root export QTWEBENGINE_DISABLE_SANDBOX=1.
"""

import os
import statistics
import subprocess
import sys
import time


def once(command):
    stamp = time.monotonic_ns()
    out = subprocess.run(command + [str(stamp)], capture_output=True, text=True, timeout=60)
    if out.returncode != 0 or not out.stdout.strip():
        sys.exit(f"{' '.join(command)} failed: {out.returncode}\n{out.stderr}")
    return int(out.stdout.split()[-1]) / 1e6


def parse(argv):
    if not argv or argv[0] in ("-h", "--help"):
        sys.exit(__doc__)
    folder, rest = argv[0], argv[1:]
    rounds = 15
    extra = []
    while rest:
        word = rest.pop(0)
        if word == "--also" and rest and "=" in rest[0]:
            name, probe = rest.pop(0).split("=", 1)
            extra.append((name, probe.split()))
        elif word.isdigit() and int(word) > 0:
            rounds = int(word)
        else:
            sys.exit(f"unexpected argument {word!r}\n{__doc__}")
    rows = [("client", [os.path.join(folder, "qelv_startup_probe")])] + extra + [
        ("bare raster", [os.path.join(folder, "qelv_bare_window")]),
        ("bare + engine linked", [os.path.join(folder, "qelv_bare_web_window"), "linked"]),
        ("bare + web view", [os.path.join(folder, "qelv_bare_web_window"), "view"]),
    ]
    for name, command in rows:
        if not os.access(command[0], os.X_OK):
            sys.exit(f"{name}: no program at {command[0]}")
    return rows, rounds


def main():
    rows, rounds = parse(sys.argv[1:])
    for _, command in rows:  # warm the file cache
        once(command)
    times = {name: [] for name, _ in rows}
    for _ in range(rounds):
        for name, command in rows:
            times[name].append(once(command))
    bare = statistics.median(times["bare raster"])
    print(f"{'window':22s} {'median':>8s} {'q1':>8s} {'q3':>8s} {'min':>8s} {'max':>8s}  ratio"
          f"  ({rounds} alternating rounds, ms)")
    for name, values in times.items():
        q1, _, q3 = statistics.quantiles(values, n=4)
        median = statistics.median(values)
        print(f"{name:22s} {median:8.1f} {q1:8.1f} {q3:8.1f} {min(values):8.1f} "
              f"{max(values):8.1f}  {median / bare:5.2f}")
    client = statistics.median(times["client"]) / bare
    print(f"goal: client <= 1.30 x bare raster: {'met' if client <= 1.3 else 'missed'} ({client:.2f})")


if __name__ == "__main__":
    main()

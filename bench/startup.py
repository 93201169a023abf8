#!/usr/bin/python3
"""Start-up to the window's first map: the client's window against a bare frameless raster window
of the same size and against that bare window with an empty web view, alternating in the same
run. Goals: the client within 1.15x of the bare raster window, and faster than the bare window
with a web view.

usage: bench/startup.py <path to qelv_startup_probe> [rounds]
Run it with a display (or under xvfb-run); as root export QTWEBENGINE_DISABLE_SANDBOX=1.
"""

import statistics
import subprocess
import sys
import time

MODES = ("client", "bare", "bareweb")


def once(probe, mode):
    stamp = time.monotonic_ns()
    out = subprocess.run([probe, mode, str(stamp)], capture_output=True, text=True, timeout=60)
    if out.returncode != 0 or not out.stdout.strip():
        sys.exit(f"{mode} run failed: {out.returncode}\n{out.stderr}")
    return int(out.stdout.split()[-1]) / 1e6


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    probe = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    for mode in MODES:  # warm the file cache
        once(probe, mode)
    times = {mode: [] for mode in MODES}
    for _ in range(rounds):
        for mode in MODES:
            times[mode].append(once(probe, mode))
    for mode, values in times.items():
        print(f"{mode:8s} median {statistics.median(values):7.1f} ms  "
              f"min {min(values):7.1f} ms  max {max(values):7.1f} ms  ({rounds} runs)")
    client = statistics.median(times["client"])
    print(f"ratio client/bare    {client / statistics.median(times['bare']):.2f} (goal <= 1.15)")
    print(f"ratio client/bareweb {client / statistics.median(times['bareweb']):.2f} (goal < 1)")


if __name__ == "__main__":
    main()

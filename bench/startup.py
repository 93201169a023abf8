#!/usr/bin/python3
"""Start-up to first paint: the client's window against a bare frameless window with an empty
web view, alternating in the same run. Goal: the client within 1.3x of the bare window.

usage: bench/startup.py <path to qelv_startup_probe> [rounds]
Run it with a display (or under xvfb-run); as root export QTWEBENGINE_DISABLE_SANDBOX=1.
"""

import statistics
import subprocess
import sys
import time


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
    once(probe, "bare")  # warm the file cache
    once(probe, "client")
    times = {"bare": [], "client": []}
    for _ in range(rounds):
        for mode in ("bare", "client"):
            times[mode].append(once(probe, mode))
    for mode, values in times.items():
        print(f"{mode:7s} median {statistics.median(values):7.1f} ms  "
              f"min {min(values):7.1f} ms  max {max(values):7.1f} ms  ({rounds} runs)")
    ratio = statistics.median(times["client"]) / statistics.median(times["bare"])
    print(f"ratio client/bare {ratio:.2f} (goal <= 1.30)")


if __name__ == "__main__":
    main()

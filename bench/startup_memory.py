#!/usr/bin/python3
"""Peak memory of a program and of its whole process tree (the web engine's own processes
included) some seconds after its start: the sum of VmHWM over the tree, read from /proc, then the
program is asked to close (SIGTERM).

usage: bench/startup_memory.py <program> [seconds] [runs]
Run it with a display (or under xvfb-run); as root export QTWEBENGINE_DISABLE_SANDBOX=1.
"""

import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def children(pid):
    found = []
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as listed:
                found += [int(child) for child in listed.read().split()]
    except OSError:
        pass
    return found


def tree(pid):
    pids = [pid]
    for child in children(pid):
        pids += tree(child)
    return pids


def once(program, seconds):
    # Settings of its own: the close saves them, and the user's stay as they are.
    with tempfile.TemporaryDirectory() as home:
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_DATA_HOME=os.path.join(home, "data"))
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        return measure(process, seconds)


def measure(process, seconds):
    time.sleep(seconds)
    main = peak_kib(process.pid)
    whole = sum(peak_kib(pid) for pid in tree(process.pid))
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
    return main / 1024, whole / 1024


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 6
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    results = [once(program, seconds) for _ in range(runs)]
    for label, index in (("main process", 0), ("process tree", 1)):
        values = [result[index] for result in results]
        print(f"{label:13s} peak at {seconds:g} s: median {statistics.median(values):6.1f} MiB "
              f"(min {min(values):6.1f}, max {max(values):6.1f}, {runs} runs)")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""The rich-text pane's worst pages, bounded ("pane") beside a plain rich-text view ("bare"), one
process a run, each run stopped after a time limit (a bare layout of some of them never ends).

usage: bench/pane_pages.py <qelv_pane_pages> [limit seconds]
"""

import os
import subprocess
import sys

PAGES = ["plain", "nested-tables-16", "nested-tables-18", "nested-tables-20", "nested-tables-30",
         "nested-wide", "nested-grids", "tall-pictures", "large-svgs", "unbreakable-run",
         "late-pictures", "combining-marks", "progressive-jpegs", "lzw-gif"]


def run(program, mode, page, limit):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    try:
        done = subprocess.run([program, mode, page], capture_output=True, text=True,
                              timeout=limit, env=env)
        return done.stdout.strip() or done.stderr.strip()
    except subprocess.TimeoutExpired:
        return f"{mode} {page}: not done after {limit} s"


def main():
    program = sys.argv[1]
    limit = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    for page in PAGES:
        for mode in ("bare", "pane"):
            print(run(program, mode, page, limit), flush=True)


if __name__ == "__main__":
    main()

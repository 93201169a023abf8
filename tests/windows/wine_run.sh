#!/bin/sh
# Runs a command (Wine and a Windows program) with its output through files, then prints it. A Wine
# process that the program starts, such as the desktop or a device host, lives on after it and
# keeps what it inherited: with ctest's pipe it would make ctest wait for it, for minutes.
#
# A run that printed nothing is reported as such, with its status, apart from a failed assertion.
# Where the program's own code never started (the test programs mark their start, see
# support/started_marker.cpp), Wine failed to start it: that start is tried once more and said so;
# a second such start fails.
dir=$(mktemp -d) || exit 1
QELV_STARTED_MARKER="Z:$dir/started"
export QELV_STARTED_MARKER

run() {
  rm -f "$dir/started"
  started=$(date +%s%N)
  "$@" >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
  took=$(( ($(date +%s%N) - started) / 1000000 ))
}

silent() { [ ! -s "$dir/out" ] && [ ! -s "$dir/err" ]; }

run "$@"
if silent && [ ! -e "$dir/started" ]; then
  echo "wine_run: Wine ended the program before its own code started (status $status after $took ms, nothing printed); starting it once more" >&2
  run "$@"
  if silent && [ ! -e "$dir/started" ]; then
    echo "wine_run: Wine ended the program again before its own code started (status $status after $took ms, nothing printed)" >&2
    [ "$status" -eq 0 ] && status=125
  fi
fi
cat "$dir/out"
cat "$dir/err" >&2
if silent && [ "$status" -ne 0 ]; then
  echo "wine_run: the program printed nothing and ended with status $status after $took ms" >&2
fi
rm -rf "$dir"
exit $status

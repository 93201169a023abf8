#!/bin/sh
# Runs a command (Wine and a Windows program) with its output through files, then prints it. A Wine
# process that the program starts, such as the desktop or a device host, lives on after it and
# keeps what it inherited: with ctest's pipe it would make ctest wait for it, for minutes.
dir=$(mktemp -d) || exit 1
"$@" >"$dir/out" 2>"$dir/err" </dev/null
status=$?
cat "$dir/out"
cat "$dir/err" >&2
rm -rf "$dir"
exit $status

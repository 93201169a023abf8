#!/bin/sh
# The installer under Wine: a quiet install puts the program under Program Files, where it answers
# --version; a quiet removal takes it away again. Run with WINEPREFIX set.
#   msi_test.sh WINE MSI
set -eu
wine=$1
msi=$2
program="$WINEPREFIX/drive_c/Program Files/Qelv Login/qelv-login.exe"
"$wine" msiexec /i "$msi" /qn
[ -f "$program" ] || { echo "FAIL: not installed at $program" >&2; exit 1; }
version=$("$wine" "C:\\Program Files\\Qelv Login\\qelv-login.exe" --version)
[ "$version" = "qelv-login 2.62" ] || { echo "FAIL: --version said '$version'" >&2; exit 1; }
"$wine" msiexec /x "$msi" /qn
[ ! -e "$program" ] || { echo "FAIL: still there after removal" >&2; exit 1; }
echo "installed, answered, removed: ok"

#!/bin/sh
# The installer under Wine: a quiet install puts the programs under Program Files, without debug
# information, where the client answers --version; a quiet removal takes them away again. Run with
# WINEPREFIX set.
#   msi_test.sh WINE MSI OBJDUMP
set -eu
wine=$1
msi=$2
objdump=$3
folder="$WINEPREFIX/drive_c/Program Files/Qelv Login"
program="$folder/qelv-login.exe"
"$wine" msiexec /i "$msi" /qn
[ -f "$program" ] || { echo "FAIL: not installed at $program" >&2; exit 1; }
for exe in "$program" "$folder/qelv-diag.exe"; do
  sections=$("$objdump" -h "$exe" | awk '$2 ~ /^\.debug/ {print $2}' | tr '\n' ' ')
  [ -z "$sections" ] || { echo "FAIL: $exe ships debug sections: $sections" >&2; exit 1; }
  # A crash report is read with the debug file kept beside the build, which the program names.
  "$objdump" -h "$exe" | grep -q '\.gnu_debuglink' ||
    { echo "FAIL: $exe names no debug file" >&2; exit 1; }
done
version=$("$wine" "C:\\Program Files\\Qelv Login\\qelv-login.exe" --version)
[ "$version" = "qelv-login 2.62" ] || { echo "FAIL: --version said '$version'" >&2; exit 1; }
"$wine" msiexec /x "$msi" /qn
[ ! -e "$program" ] || { echo "FAIL: still there after removal" >&2; exit 1; }
echo "installed, answered, removed: ok"

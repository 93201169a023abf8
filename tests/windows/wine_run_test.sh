#!/bin/sh
# The Windows tests' runner (wine_run.sh) with stand-ins for Wine: a start that Wine never
# completed is tried once more and then fails on its own; a program that printed nothing is
# reported with its status; everything else passes through as it was.
runner=$(dirname "$0")/wine_run.sh
count=$(mktemp)
trap 'rm -f "$count"' EXIT
failed=0
check() {
  if [ "$1" != "$2" ]; then
    echo "FAIL $3: got '$1', expected '$2'"
    failed=1
  fi
}
has() {
  case "$1" in *"$2"*) echo yes ;; *) echo no ;; esac
}

out=$(sh "$runner" sh -c 'touch "${QELV_STARTED_MARKER#Z:}"; echo hello' 2>&1)
check "$?:$out" "0:hello" "a program that runs"

out=$(sh "$runner" sh -c 'touch "${QELV_STARTED_MARKER#Z:}"; echo "[  FAILED  ] x" >&2; exit 1' 2>&1)
check "$?:$out" "1:[  FAILED  ] x" "a failed test"

out=$(sh "$runner" sh -c 'touch "${QELV_STARTED_MARKER#Z:}"; exit 3' 2>&1)
check "$?" "3" "a silent failure's status"
check "$(has "$out" "printed nothing and ended with status 3")" yes "a silent failure's report"

: >"$count"
out=$(sh "$runner" sh -c "echo x >>'$count'; exit 0" 2>&1)
check "$?" "125" "a start that never completes, twice"
check "$(wc -l <"$count" | tr -d ' ')" "2" "tries of a start that never completes"
check "$(has "$out" "starting it once more")" yes "the first failed start's report"
check "$(has "$out" "again before its own code started")" yes "the second failed start's report"

: >"$count"
out=$(sh "$runner" sh -c "echo x >>'$count'; [ \$(wc -l <'$count') -eq 1 ] && exit 0;
  touch \"\${QELV_STARTED_MARKER#Z:}\"; echo passed" 2>&1)
check "$?" "0" "a start that completes the second time"
check "$(has "$out" "starting it once more")" yes "the retried start's report"
check "$(has "$out" "passed")" yes "the retried start's output"

exit $failed

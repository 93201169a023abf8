#!/bin/sh
# Starts the reference service in the background for the tests (CTest's fixture) and the
# benchmarks, with the throw-away certificates for its TLS instances beside it, or stops it.
#   reference_service.sh start FOLDER PYTHON SCRIPT [OPTION]...
#       FOLDER gets "state" ("PORT <n>", "TOKEN <t>", "CERTIFICATES <folder>"), the certificates of
#       test_certificates.sh, the process id and the service's log
#   reference_service.sh stop FOLDER
set -eu
action=$1
folder=$2
stop() {
  if [ -f "$folder/pid" ]; then
    kill "$(cat "$folder/pid")" 2>/dev/null || true
    rm -f "$folder/pid"
  fi
}
case "$action" in
  start)
    stop
    rm -rf "$folder/certificates"
    rm -f "$folder/state" "$folder/output" "$folder/log"
    mkdir -p "$folder"
    python=$3 script=$4
    shift 4
    sh "$(dirname "$0")/test_certificates.sh" "$folder/certificates"
    "$python" "$script" --port 0 "$@" >"$folder/output" 2>"$folder/log" </dev/null &
    echo $! >"$folder/pid"
    tries=0
    until grep -q '^TOKEN ' "$folder/output" 2>/dev/null; do
      tries=$((tries + 1))
      if [ $tries -gt 600 ] || ! kill -0 "$(cat "$folder/pid")" 2>/dev/null; then
        echo "the reference service did not start:" >&2
        cat "$folder/log" >&2
        exit 1
      fi
      sleep 0.1
    done
    { cat "$folder/output"; echo "CERTIFICATES $folder/certificates"; } >"$folder/state.new"
    mv "$folder/state.new" "$folder/state"
    cat "$folder/state"
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start FOLDER PYTHON SCRIPT [OPTION]... | stop FOLDER" >&2
    exit 2
    ;;
esac

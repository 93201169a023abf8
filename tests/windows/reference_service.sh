#!/bin/sh
# Starts the reference service in the background for the Windows tests, or stops it.
#   reference_service.sh start STATE PYTHON SCRIPT [OPTION]...
#       STATE gets "PORT <n>" and "TOKEN <t>", and with --tls-cert "CONTROL <n>" too
#   reference_service.sh stop STATE
set -eu
action=$1
state=$2
case "$action" in
  start)
    [ -f "$state.pid" ] && kill "$(cat "$state.pid")" 2>/dev/null || true
    rm -f "$state" "$state.pid"
    python=$3 script=$4
    shift 4
    last='^TOKEN '
    case " $* " in *" --tls-cert "*) last='^CONTROL ' ;; esac
    "$python" "$script" --bind 127.0.0.1 --port 0 "$@" >"$state" 2>/dev/null </dev/null &
    echo $! >"$state.pid"
    tries=0
    until grep -q "$last" "$state" 2>/dev/null; do
      tries=$((tries + 1))
      if [ $tries -gt 600 ] || ! kill -0 "$(cat "$state.pid")" 2>/dev/null; then
        echo "the reference service did not start" >&2
        exit 1
      fi
      sleep 0.1
    done
    cat "$state"
    ;;
  stop)
    if [ -f "$state.pid" ]; then
      kill "$(cat "$state.pid")" 2>/dev/null || true
      rm -f "$state.pid"
    fi
    ;;
  *)
    echo "usage: $0 start|stop STATE [PYTHON SCRIPT]" >&2
    exit 2
    ;;
esac

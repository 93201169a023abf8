# Shared by the project's scripts, which source it; not run on its own.

# The web engine refuses to start its sandbox as root.
allow_web_engine_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
  fi
}

# Runs the command on a virtual screen of its own.
run_in_xvfb() {
  xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

# Runs the command on the display there is, else on a virtual one.
run_display() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$@"
  else
    echo "No display found: running under Xvfb." >&2
    run_in_xvfb "$@"
  fi
}

# A Wine session for the Windows build in build/windows: one X display for the whole Wine server,
# from its first process on (Wine's desktop stays on the display it started with, and the windows
# of later programs go there), the Wine and environment that the build's tests use (wine.env, made
# by CMake from the toolchain file: the prefix in the build folder), a persistent server, the
# prefix's fonts, and windows that no window manager handles (none runs on the display: Wine would
# wait two seconds for one at every window that closes). Sets DISPLAY, WINE and Wine's variables,
# and stops it all when the script exits.
start_wine_session() {
  local build_dir=$1 display_file
  if [ ! -f "$build_dir/wine.env" ]; then
    echo "$build_dir/wine.env is missing: configure the Windows build with Wine installed" >&2
    return 1
  fi
  set -a
  # shellcheck source=/dev/null
  . "$build_dir/wine.env"
  set +a
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  WINE_SESSION_XVFB=$!
  for _ in $(seq 600); do [ -s "$display_file" ] && break; sleep 0.1; done
  DISPLAY=:$(cat "$display_file")
  rm -f "$display_file"
  export DISPLAY
  mkdir -p "$WINEPREFIX"
  # One may be running for this prefix already (a run before that was stopped).
  "$WINESERVER" -p 2>/dev/null || true
  trap '"'"$WINESERVER"'" -k || true; kill "$WINE_SESSION_XVFB" || true' EXIT
  "$WINE" wineboot --init >/dev/null 2>&1
  tests/windows/wine_fonts.sh "$WINE"
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
}

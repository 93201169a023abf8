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

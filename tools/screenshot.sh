#!/usr/bin/env bash
# Takes the README's pictures of the compact and the expanded window, at 100 % and at 200 %, into
# docs/: of the Linux window under Xvfb, or with "windows" of the Windows window under Wine (the
# Windows stage's build and prefix, scripts/windows-tests).
# usage: tools/screenshot.sh [build directory, default build/dev]
#        tools/screenshot.sh windows
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

if [ "${1:-}" = windows ]; then
  build=build/windows
  cmake --build "$build" --target qelv_ui_tests
  start_wine_session "$build"
  shots=$(mktemp -d)
  for scale in 1 2; do
    QELV_SCREENSHOT_DIR="Z:$shots" "$WINE" "$build/tests/qelv_ui_tests.exe" --scale=$scale \
      --gtest_filter='Screenshot.*'
  done
  for shot in "$shots"/*.png; do cp "$shot" "docs/windows-$(basename "$shot")"; done
  rm -r "$shots"
  echo "Wrote docs/windows-window-{compact,expanded}.png and docs/windows-window-{compact,expanded}-200.png"
  exit 0
fi

build="${1:-build/dev}"
[ -f "$build/CMakeCache.txt" ] || cmake --preset dev >/dev/null
cmake --build "$build" --target qelv_ui_tests
allow_web_engine_as_root

# Always a virtual screen of the same size, so that the pictures do not depend on the desktop.
for scale in 1 2; do
  QELV_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb \
    run_in_xvfb "$build/tests/qelv_ui_tests" --scale=$scale --gtest_filter='Screenshot.*'
done
echo "Wrote docs/window-{compact,expanded}.png and docs/window-{compact,expanded}-200.png"

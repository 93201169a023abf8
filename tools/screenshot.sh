#!/usr/bin/env bash
# Takes the README's pictures of the compact and the expanded window under Xvfb, into docs/.
# usage: tools/screenshot.sh [build directory, default build/dev]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"

[ -f "$build/CMakeCache.txt" ] || cmake --preset dev >/dev/null
cmake --build "$build" --target qelv_ui_tests
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

QELV_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/tests/qelv_ui_tests" --gtest_filter='Screenshot.*'
echo "Wrote docs/window-compact.png and docs/window-expanded.png"

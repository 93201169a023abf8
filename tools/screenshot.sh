#!/usr/bin/env bash
# Takes the README's pictures of the compact and the expanded window under Xvfb, at 100 % and at
# 200 %, into docs/.
# usage: tools/screenshot.sh [build directory, default build/dev]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"

[ -f "$build/CMakeCache.txt" ] || cmake --preset dev >/dev/null
cmake --build "$build" --target qelv_ui_tests
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

for scale in 1 2; do
  QELV_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/tests/qelv_ui_tests" --gtest_filter='Screenshot.*'
done
echo "Wrote docs/window-{compact,expanded}.png and docs/window-{compact,expanded}-200.png"

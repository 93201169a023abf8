#!/usr/bin/env bash
# Takes the README's pictures of the compact and the expanded window under Xvfb, at 100 % and at
# 200 %, into docs/.
# usage: tools/screenshot.sh [build directory, default build/dev]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
build="${1:-build/dev}"

[ -f "$build/CMakeCache.txt" ] || cmake --preset dev >/dev/null
cmake --build "$build" --target qelv_ui_tests
allow_web_engine_as_root

# Always a virtual screen of the same size, so that the pictures do not depend on the desktop.
for scale in 1 2; do
  QELV_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale \
    run_in_xvfb "$build/tests/qelv_ui_tests" --gtest_filter='Screenshot.*'
done
echo "Wrote docs/window-{compact,expanded}.png and docs/window-{compact,expanded}-200.png"

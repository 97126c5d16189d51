#!/usr/bin/env bash
# screenshots.sh [BUILD_DIR]: pictures of every window for the README, rendered offscreen with the program's
# font and saved in docs/pictures/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake -S . -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" --target kelvaro_screenshots
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$dir/tests/support/kelvaro_screenshots" resources docs/pictures

#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARO_BENCH=OFF
(cd build && ctest --output-on-failure -j 2)
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKELVARO_SANITIZE=ON -DKELVARO_BENCH=OFF
(cd build-asan && ctest --output-on-failure -j 2)

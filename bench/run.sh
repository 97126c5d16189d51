#!/usr/bin/env bash
# Builds in release mode and runs every benchmark; each prints one line per figure beside its baseline.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVARO_TESTS=OFF >/dev/null
cmake --build build-bench >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for program in $(find build-bench/bench -maxdepth 2 -type f -executable -name 'bench_*' | sort); do
  if [ -z "${1:-}" ] || [[ "$program" == *"$1"* ]]; then
    echo "== $(basename "$program")"
    "$program"
  fi
done

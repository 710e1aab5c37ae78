#!/usr/bin/env bash
# Prints the absolute path of the drevlin-scan the benchmarks time:
# $DREVLIN_SCAN when set, else a release build made in build-release.
set -euo pipefail
cd "$(dirname "$0")/.."

scan=${DREVLIN_SCAN:-}
if [ -z "$scan" ]; then
  bash scripts/setup.sh >&2
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DDREVLIN_BUILD_UI=OFF >/dev/null
  cmake --build build-release --target drevlin-scan -j 2 >/dev/null
  scan=$PWD/build-release/src/cli/drevlin-scan
fi
readlink -f "$scan"

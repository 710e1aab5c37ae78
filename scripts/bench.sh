#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: the pure rating of
# one image, RateFile on real files, a whole walk of a generated tree, many
# findings through the session and the log, and through the window's model
# and view (Qt's offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDREVLIN_BUILD_TESTS=ON -DDREVLIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target rate_image_bench walk_bench findings_bench window_findings_bench -j 2
"$build/bench/rate_image_bench" "$@"
"$build/bench/walk_bench" "$@"
"$build/bench/findings_bench" "$@"
QT_QPA_PLATFORM=offscreen "$build/bench/window_findings_bench" "$@"

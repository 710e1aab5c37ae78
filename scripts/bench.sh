#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: the pure rating of
# one image, RateFile on real files, and a whole walk of a generated tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDREVLIN_BUILD_UI=OFF -DDREVLIN_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target rate_image_bench walk_bench -j "$(nproc)"
"$build/bench/rate_image_bench" "$@"
"$build/bench/walk_bench" "$@"

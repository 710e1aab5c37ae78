#!/usr/bin/env bash
# Sets up, builds from scratch (AddressSanitizer + UBSan) and runs every
# test; then fuzzes the rating for a fixed budget and runs the threaded
# tests under ThreadSanitizer. Any failure, finding or race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DDREVLIN_SANITIZE=ON -DDREVLIN_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600

# The Windows build's libarchive is compiled while the fuzzer runs, which
# keeps one core busy: its packages first (apt takes one run at a time),
# then the compiling in the background.
bash scripts/build-windows.sh --packages
windows_deps_log="$build/windows-deps.log"
bash scripts/build-windows.sh --deps >"$windows_deps_log" 2>&1 &
windows_deps=$!

# About a minute for each fuzz target.
bash scripts/fuzz.sh "${DREVLIN_FUZZ_SECONDS:-60}"

# The threaded tests again, under ThreadSanitizer.
bash scripts/tsan.sh

# The Debian package builds, installs with its declared dependencies, and runs.
bash scripts/package.sh
bash scripts/check-package.sh

# The Windows programs, cross-built and tested under Wine against this build.
wait "$windows_deps" || { cat "$windows_deps_log" >&2; echo "test: libarchive for Windows failed" >&2; exit 1; }
bash scripts/test-windows.sh "$build"

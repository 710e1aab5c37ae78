#!/usr/bin/env bash
# Builds the threaded parts with ThreadSanitizer (clang) and runs their
# tests: the scan control with its workers (dialog_tests), the walk and the
# sessions side by side (scan_tests), and the window (ui_window_tests: scan,
# stop, start again at once, quarantine while the worker writes its log,
# close during a scan). Any race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build-tsan
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DDREVLIN_TSAN=ON >/dev/null
cmake --build "$build" --target scan_tests dialog_tests ui_window_tests -j 2

# Debian's Qt is not built with ThreadSanitizer; tests/tsan.supp says what
# of it is left out, and why.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
export QT_QPA_PLATFORM=offscreen
for test in "$build/tests/dialog_tests" "$build/tests/scan_tests" "$build/tests/ui/ui_window_tests"; do
  name=$(basename "$test")
  echo "tsan: $name"
  if ! "$test" >"$build/$name.log" 2>&1; then
    cat "$build/$name.log" >&2
    echo "tsan: $name failed" >&2
    exit 1
  fi
  tail -2 "$build/$name.log"
done

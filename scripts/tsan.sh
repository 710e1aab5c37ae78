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
# clang 14's ThreadSanitizer runtime aborts in the child of the clone() by
# which Qt starts a process, so the one window test that starts the file
# manager runs in the AddressSanitizer suite only; it has no second thread.
window_functions=()
while read -r f; do
  [ "$f" = "openFolderSaysWhyItCannot()" ] || window_functions+=("${f%()}")
done < <("$build/tests/ui/ui_window_tests" -functions 2>/dev/null)
((${#window_functions[@]} > 10)) || { echo "tsan: cannot list the window tests" >&2; exit 1; }
for test in "$build/tests/dialog_tests" "$build/tests/scan_tests" "$build/tests/ui/ui_window_tests"; do
  name=$(basename "$test")
  args=()
  [ "$name" = ui_window_tests ] && args=("${window_functions[@]}")
  echo "tsan: $name"
  if ! "$test" "${args[@]}" >"$build/$name.log" 2>&1; then
    cat "$build/$name.log" >&2
    echo "tsan: $name failed" >&2
    exit 1
  fi
  tail -2 "$build/$name.log"
done

#!/usr/bin/env bash
# Sets up, builds from scratch (AddressSanitizer + UBSan) and runs every
# test; runs the threaded tests under ThreadSanitizer; builds, checks and
# installs the .deb; cross-builds the Windows programs and tests them under
# Wine; fuzzes each target for a fixed budget. Any failure, finding or race
# fails the run.
#
# The steps are laid out for a machine of two cores, so that neither idles:
# the Windows packages download and the Windows build compiles beside the
# Linux builds, and the fuzzers (one core each) run beside the Wine tests,
# which mostly wait for windows and timers. A step in the background writes
# build-logs/STEP.log, shown when the step ends; every step says how long
# it took.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"
declare -A step_pid=() step_began=()
start() {
  local name=$1
  shift
  step_began[$name]=$SECONDS
  "$@" </dev/null >"$logs/$name.log" 2>&1 &
  step_pid[$name]=$!
}
# Waits for a background step and shows its log; its failure is the run's.
finish() {
  local name=$1 status=0
  wait "${step_pid[$name]}" || status=$?
  unset "step_pid[$name]"
  echo "----- $name ($logs/$name.log)"
  if ((status != 0)); then
    cat "$logs/$name.log" >&2
    echo "test: $name failed (exit status $status)" >&2
    exit 1
  fi
  cat "$logs/$name.log"
  echo "test: $name took $((SECONDS - step_began[$name])) s"
}
# A step in the foreground.
run() {
  local name=$1 began=$SECONDS
  shift
  "$@"
  echo "test: $name took $((SECONDS - began)) s"
}
# A failure, or an end asked for, ends the steps still in the background
# with all they started: each process after its children are known, so
# none is left behind by its parent's end.
end_tree() {
  local children child
  children=$(ps -o pid= --ppid "$1" 2>/dev/null || true)
  kill "$1" 2>/dev/null || true
  for child in $children; do end_tree "$child"; done
}
stop_steps() {
  local pid
  for pid in "${step_pid[@]}"; do end_tree "$pid"; done
}
trap stop_steps EXIT

# What the Windows build and the package check need. apt takes one run at a
# time: nothing else installs while this runs (setup.sh has installed all
# the Linux builds need, so their scripts' own checks find nothing missing).
# It runs beside the Linux build when it cannot stop for a password (root,
# as in CI, or sudo without one), and first otherwise.
more_packages() {
  bash scripts/build-windows.sh --packages
  bash scripts/check-package.sh --packages
}
if [ "$(id -u)" -eq 0 ] || sudo -n true 2>/dev/null; then
  start packages more_packages
else
  run packages more_packages
fi

build=build-test
sanitizer_build() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DDREVLIN_SANITIZE=ON -DDREVLIN_BUILD_BENCH=ON
  cmake --build "$build" -j "$(nproc)"
}
start sanitizer-build sanitizer_build

# The Windows build (its libarchive from source, the programs, their tests,
# the zip and the installer) compiles beside everything up to the Wine tests.
# It yields (nice) to the steps in the foreground, whose tests keep their
# time; it only has to be done by the Wine tests.
if [ -n "${step_pid[packages]:-}" ]; then finish packages; fi
start windows-build nice -n 5 bash scripts/build-windows.sh

finish sanitizer-build
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
run ctest ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600

# The fuzz targets are compiled now, while the Windows build still compiles;
# they run at the end.
run fuzz-build bash scripts/fuzz.sh --build

# The threaded tests again, under ThreadSanitizer.
run tsan bash scripts/tsan.sh

# The Debian package builds, installs with its declared dependencies, and runs.
run package bash scripts/package.sh
run check-package bash scripts/check-package.sh

# The fuzzers, each target for its full time on one core, beside the Windows
# programs tested under Wine against this build. The Wine tests wait on
# windows and timers; the fuzzers yield to them (nice) and take the rest.
finish windows-build
start fuzz nice -n 10 bash scripts/fuzz.sh "${DREVLIN_FUZZ_SECONDS:-60}"
run test-windows bash scripts/test-windows.sh "$build"
finish fuzz
echo "test: all steps passed in $SECONDS s"

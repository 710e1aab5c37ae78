#!/usr/bin/env bash
# Scans the generated test tree in the native dialog under Wine and Xvfb and
# saves the window as docs/screenshot-windows.png, and in English as
# docs/screenshot-windows-en.png. Uses the Windows build
# folder ($DREVLIN_WINDOWS_BUILD, default build-windows) and the Linux build
# folder given as $1 (default build) for the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}
build=${DREVLIN_WINDOWS_BUILD:-build-windows}
cmake --build "$build" --target winui_screenshot -j "$(nproc)"
cmake --build "$linux_build" --target make_scan_tree -j "$(nproc)"

source scripts/wine-prefix.sh winshot
"$linux_build/tests/windows/make_scan_tree" "$work/tree"
mkdir -p docs
for language in zh en; do
  suffix=""; [ "$language" = zh ] || suffix="-$language"
  xvfb-run -a -s "-screen 0 1280x800x24" "$wine" "$build/tests/windows/winui_screenshot.exe" \
    "Z:${work//\//\\}\\tree" "Z:${PWD//\//\\}\\docs\\screenshot-windows$suffix.png" "$language"
  echo "screenshot: docs/screenshot-windows$suffix.png"
done

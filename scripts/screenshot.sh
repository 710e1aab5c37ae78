#!/usr/bin/env bash
# Scans a generated tree with findings in the real window under an X server
# (Xvfb) and saves the window as docs/screenshot.png and the 隔离区 dialog as
# docs/screenshot-quarantine.png, and both in English as docs/screenshot-en.png
# and docs/screenshot-quarantine-en.png.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build-screenshot
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDREVLIN_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target ui_screenshot -j "$(nproc)"

mkdir -p docs
# A real X server, not Qt's offscreen platform: the picture shows what a
# user's display shows.
for language in zh en; do
  suffix=""; [ "$language" = zh ] || suffix="-$language"
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$build/tests/ui/ui_screenshot" "docs/screenshot$suffix.png" "docs/screenshot-quarantine$suffix.png" "$language"
  echo "screenshot: docs/screenshot$suffix.png docs/screenshot-quarantine$suffix.png"
done

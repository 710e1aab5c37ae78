#!/usr/bin/env bash
# Builds the Debian package (release) into dist/: the window, drevlin-scan,
# the desktop entry, the icons and the manual page.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDREVLIN_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p dist
rm -f dist/drevlin_*.deb
cp "$build"/drevlin_*.deb dist/
ls dist/drevlin_*.deb

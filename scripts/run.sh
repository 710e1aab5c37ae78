#!/usr/bin/env bash
# Sets up, builds (release) and starts the scanner's window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build=build
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DDREVLIN_BUILD_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
exec "$build/src/ui/drevlin" "$@"

#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the window need
# (clang with its sanitizer and libFuzzer runtimes, and llvm's coverage
# tools, for the fuzzing and the ThreadSanitizer build).
# Idempotent: installs only what is missing, and updates the package lists
# only when something must be installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libarchive-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  fonts-wqy-microhei
  xvfb xauth
  desktop-file-utils man-db
  clang llvm libclang-rt-14-dev
)

bash "$(dirname "$0")/install-packages.sh" setup "${packages[@]}"

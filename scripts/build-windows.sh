#!/usr/bin/env bash
# Cross-builds the Windows programs (drevlin.exe, drevlin-scan.exe) and their
# tests with mingw-w64, and packs dist/drevlin-windows-x86_64.zip.
# Installs what it needs with apt-get (only what is missing).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake zip
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  googletest libcli11-dev nlohmann-json3-dev
  wine64 xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then missing+=("$p"); fi
done
if ((${#missing[@]})); then
  echo "build-windows: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build=${DREVLIN_WINDOWS_BUILD:-build-windows}
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DDREVLIN_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

stage="$build/dist/drevlin-windows-x86_64"
rm -rf "$stage" && mkdir -p "$stage" dist
cp "$build/src/winui/drevlin.exe" "$build/src/cli/drevlin-scan.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
cp README.md "$stage/"
rm -f dist/drevlin-windows-x86_64.zip
(cd "$build/dist" && zip -qr "$OLDPWD/dist/drevlin-windows-x86_64.zip" drevlin-windows-x86_64)
echo "build-windows: dist/drevlin-windows-x86_64.zip"

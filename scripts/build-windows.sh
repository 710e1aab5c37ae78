#!/usr/bin/env bash
# Cross-builds the Windows programs (drevlin.exe, drevlin-scan.exe, and
# drevlin-watch.exe, the watch that starts at logon) and their tests with
# mingw-w64, and packs dist/drevlin-windows-x86_64.zip and the installer
# dist/drevlin-setup-x86_64.exe (NSIS), each with the Windows README
# (README.txt, CRLF line ends for Notepad).
# Installs what it needs with apt-get (only what is missing).
#
#   scripts/build-windows.sh           everything
#   scripts/build-windows.sh --deps    only what it needs: the packages and libarchive
#   scripts/build-windows.sh --packages  only the packages
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake zip
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  googletest libcli11-dev nlohmann-json3-dev
  wine64 xvfb xauth nsis
  zlib1g-dev
  libz-mingw-w64-dev dpkg-dev
)
bash scripts/install-packages.sh build-windows "${packages[@]}"
if [ "${1:-}" = --packages ]; then exit 0; fi

build=${DREVLIN_WINDOWS_BUILD:-build-windows}
# libarchive, built once into the build folder from Debian's sources.
bash scripts/windows-archive.sh "$build"
if [ "${1:-}" = --deps ]; then exit 0; fi
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DDREVLIN_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

stage="$build/dist/drevlin-windows-x86_64"
rm -rf "$stage" && mkdir -p "$stage" dist
cp "$build/src/winui/drevlin.exe" "$build/src/cli/drevlin-scan.exe" "$build/src/cli/drevlin-watch.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
# With a byte order mark, so that every Notepad reads it as UTF-8.
{ printf '\xEF\xBB\xBF'; sed 's/$/\r/' packaging/windows/README.txt; } >"$stage/README.txt"
rm -f dist/drevlin-windows-x86_64.zip
(cd "$build/dist" && zip -qr "$OLDPWD/dist/drevlin-windows-x86_64.zip" drevlin-windows-x86_64)
echo "build-windows: dist/drevlin-windows-x86_64.zip"

# The installer: the same files, and the icon and its pictures for its own pages.
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
pictures="$PWD/$build/src/winui"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DICON="$pictures/drevlin.ico" \
  -DSIDE_BITMAP="$pictures/installer-side.bmp" -DHEADER_BITMAP="$pictures/installer-header.bmp" \
  -DOUTFILE="$PWD/dist/drevlin-setup-x86_64.exe" packaging/windows/drevlin.nsi
echo "build-windows: dist/drevlin-setup-x86_64.exe"

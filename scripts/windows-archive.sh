#!/usr/bin/env bash
# Cross-builds libarchive for the Windows programs, statically, from Debian's
# own source packages (libarchive, xz-utils for liblzma, bzip2), with zlib
# from libz-mingw-w64-dev. The sources come through apt with a private
# source list derived from the machine's own Debian entries, so the
# system's apt configuration stays as it is. Nothing else is downloaded.
#
#   scripts/windows-archive.sh BUILD_FOLDER
#
# Installs into BUILD_FOLDER/deps/prefix (include/, lib/) and leaves a stamp
# there: a second run of the same steps does nothing. The library reads zip
# (deflate, bzip2, LZMA, xz), 7z (LZMA, LZMA2, deflate, bzip2, the x86
# filters), rar and rar5, cab, ISO 9660, tar and cpio, and their gzip, bzip2
# and xz compressions. About three minutes on a core of its own.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: windows-archive.sh BUILD_FOLDER}
deps="$PWD/$build/deps"
prefix="$deps/prefix"
host=x86_64-w64-mingw32
cc=$host-gcc-posix
mingw_lib=/usr/$host/lib
zlib=$mingw_lib/libz.a
stamp="$prefix/.built"
# The steps, not their comments, decide whether to build again.
want=$(grep -v '^ *#' "$0" | sha256sum | cut -d' ' -f1)

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then exit 0; fi
[ -f "$zlib" ] || { echo "windows-archive: $zlib is missing (libz-mingw-w64-dev)" >&2; exit 1; }
started=$(date +%s)

# 1. The source packages, through a private list of deb-src entries.
mkdir -p "$deps/apt/parts" "$deps/apt/lists/partial" "$deps/src"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$deps/apt/parts/debian-src.sources"
else
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$deps/apt/parts/debian-src.list"
fi
apt_private=(-o Dir::Etc::SourceList=/dev/null -o APT::Sandbox::User="$(id -un)" -o "Dir::Etc::SourceParts=$deps/apt/parts"
  -o "Dir::State::Lists=$deps/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
if ! ls "$deps/src"/libarchive_*.dsc "$deps/src"/xz-utils_*.dsc "$deps/src"/bzip2_*.dsc >/dev/null 2>&1; then
  apt-get "${apt_private[@]}" -qq update
  (cd "$deps/src" && apt-get "${apt_private[@]}" -qq source --download-only libarchive xz-utils bzip2)
fi
unpack() {
  local name=$1 dsc
  dsc=$(ls "$deps/src/${name}"_*.dsc | head -n 1)
  rm -rf "$deps/src/$name"
  (cd "$deps/src" && dpkg-source --no-check -x "$(basename "$dsc")" "$name" >/dev/null)
}
unpack libarchive
unpack xz-utils
unpack bzip2
rm -rf "$prefix"
mkdir -p "$prefix/include" "$prefix/lib"
jobs=$(nproc)

# 2. liblzma (7z's LZMA and LZMA2, xz).
(
  cd "$deps/src/xz-utils"
  ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared --disable-xz --disable-xzdec \
    --disable-lzmadec --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc --disable-nls \
    CC=$cc >/dev/null
  make -s -j "$jobs" -C src/liblzma >/dev/null
  make -s -C src/liblzma install >/dev/null
)

# 3. bzip2: its own makefile builds the static library alone.
(
  cd "$deps/src/bzip2"
  make -s -j "$jobs" CC=$cc AR=$host-ar RANLIB=$host-ranlib CFLAGS="-O2 -D_FILE_OFFSET_BITS=64" libbz2.a >/dev/null
  cp libbz2.a "$prefix/lib/"
  cp bzlib.h "$prefix/include/"
)

# 4. libarchive, the reader only. Its configure step would run a zlib test
# program, which a cross build cannot: the answer is given.
cat >"$deps/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER $cc)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
EOF
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S "$deps/src/libarchive" -B "$deps/libarchive-build" -DCMAKE_TOOLCHAIN_FILE="$deps/toolchain.cmake" \
  "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_UNZIP=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
  -DENABLE_ICONV=OFF -DENABLE_CNG=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF -DENABLE_LZO=OFF -DENABLE_LIBB2=OFF \
  -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_WERROR=OFF \
  -DZLIB_WINAPI=OFF -DZLIB_WINAPI_WITH_LIB="$zlib" -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/$host/include \
  -DENABLE_LZMA=ON -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
  -DENABLE_BZip2=ON -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
  -DBZIP2_LIBRARY_RELEASE="$prefix/lib/libbz2.a" -DCMAKE_C_FLAGS="-DLZMA_API_STATIC" >"$deps/libarchive-configure.log"
cmake --build "$deps/libarchive-build" --target archive_static -j "$jobs" >"$deps/libarchive-build.log"
cp "$deps/libarchive-build/libarchive/libarchive.a" "$prefix/lib/libarchive_static.a" 2>/dev/null ||
  cp "$deps/libarchive-build/libarchive/libarchive_static.a" "$prefix/lib/libarchive_static.a"
cp "$deps/src/libarchive/libarchive/archive.h" "$deps/src/libarchive/libarchive/archive_entry.h" "$prefix/include/"

echo "$want" >"$stamp"
echo "windows-archive: libarchive, liblzma and bzip2 built in $(($(date +%s) - started)) s into $prefix"

#!/usr/bin/env bash
# Scans the generated test tree in the native dialog under Wine and Xvfb and
# saves the window as docs/screenshot-windows.png. Uses the Windows build
# folder ($DREVLIN_WINDOWS_BUILD, default build-windows) and the Linux build
# folder given as $1 (default build) for the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build}
build=${DREVLIN_WINDOWS_BUILD:-build-windows}
cmake --build "$build" --target winui_screenshot -j "$(nproc)"
cmake --build "$linux_build" --target make_scan_tree -j "$(nproc)"

wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d /tmp/drevlin-wine.XXXXXX)
export WINEPREFIX
work=$(mktemp -d /tmp/drevlin-winshot.XXXXXX)
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX" "$work"; }
trap cleanup EXIT
/usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null
# Simplified Chinese glyphs for the dialog's 宋体 and the system's faces.
for face in 宋体 SimSun "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
  "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done
"$linux_build/tests/windows/make_scan_tree" "$work/tree"
mkdir -p docs
xvfb-run -a -s "-screen 0 1280x800x24" "$wine" "$build/tests/windows/winui_screenshot.exe" \
  "Z:${work//\//\\}\\tree" "Z:${PWD//\//\\}\\docs\\screenshot-windows.png"
echo "screenshot: docs/screenshot-windows.png"

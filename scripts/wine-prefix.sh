# Sourced by the scripts that run the Windows programs under Wine: a fresh
# prefix and a scratch folder ($work) for this run alone, removed on exit,
# one Wine server for every program, and Chinese faces for the dialogs.
#
#   source scripts/wine-prefix.sh NAME     # $work is /tmp/drevlin-NAME.XXXXXX
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
WINEPREFIX=$(mktemp -d /tmp/drevlin-wine.XXXXXX)
export WINEPREFIX
work=$(mktemp -d "/tmp/drevlin-$1.XXXXXX")
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX" "$work"; }
trap cleanup EXIT
# One server for every run; its output must not hold our pipes open.
/usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null
# Simplified Chinese glyphs for the dialog's 宋体 and the system's faces.
for face in 宋体 SimSun "MS Shell Dlg" "MS Shell Dlg 2" Tahoma; do
  "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Micro Hei" /f >/dev/null 2>&1
done

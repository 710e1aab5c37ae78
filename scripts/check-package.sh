#!/usr/bin/env bash
# Checks the package from dist/ against Debian's policy with lintian (any
# error fails; warnings are shown), then installs it as a user would (apt
# resolves its declared dependencies), checks that the programs run, the
# desktop entry validates and every manual page is found (gzipped), and
# removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh check-package lintian

deb=$(ls dist/drevlin_*.deb)
lintian --fail-on error --tag-display-limit 0 "$deb"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

"${sudo_cmd[@]}" apt-get install -y -qq "./$deb" >/dev/null
trap '"${sudo_cmd[@]}" apt-get remove -y -qq drevlin >/dev/null' EXIT

/usr/bin/drevlin-scan --version
desktop-file-validate /usr/share/applications/drevlin.desktop
test -s /usr/share/icons/hicolor/32x32/apps/drevlin.png
for page in packaging/*.1; do
  name=$(basename "$page" .1)
  [ "$(man -w "$name")" = "/usr/share/man/man1/$name.1.gz" ] || { echo "no compressed manual page $name" >&2; exit 1; }
done
/usr/bin/drevlin --version
tree=$(mktemp -d)
printf 'plain text\n' >"$tree/a.txt"
/usr/bin/drevlin-scan -q "$tree" | grep -q 'Scanned 1 files; 0 suspicious in '
rm -rf "$tree"
# The window starts and stays up until it is closed.
QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/drevlin && exit 1 || test $? -eq 124
echo "package: $deb installs and runs"

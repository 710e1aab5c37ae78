#!/usr/bin/env bash
# Checks the package from dist/ against Debian's policy with lintian (any
# error fails; warnings are shown), then installs it as a user would (apt
# resolves its declared dependencies), checks that the programs run, the
# desktop entry validates, every manual page is found (gzipped) and the
# user unit's watch starts and stops, and removes it again.
#
#   scripts/check-package.sh             the checks
#   scripts/check-package.sh --packages  only installs what they need
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh check-package lintian
if [ "${1:-}" = --packages ]; then exit 0; fi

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
# The user unit ships disabled, and its command (its $$ are $ to the shell)
# watches the download folder, as xdg-user-dir names it, until SIGTERM
# ends it with exit status 0.
unit=/usr/lib/systemd/user/drevlin-watch.service
test -f "$unit"
[ ! -e /etc/systemd/user/default.target.wants/drevlin-watch.service ] || { echo "drevlin-watch is enabled" >&2; exit 1; }
home=$(mktemp -d)
mkdir "$home/Downloads"
command=$(sed -n 's/^ExecStart=//p' "$unit" | sed 's/\$\$/$/g')
(HOME=$home XDG_CONFIG_HOME=$home/.config eval "exec $command" >"$home/out" 2>"$home/err") &
watcher=$!
for _ in $(seq 1 100); do grep -q "watching '$home/Downloads'" "$home/err" && break; sleep 0.1; done
kill -TERM "$watcher"
wait "$watcher" || { echo "the unit's watch exited $?: $(cat "$home/err")" >&2; exit 1; }
grep -q "^Watch ended: rated 0 file(s)" "$home/out" || { echo "the unit's watch said: $(cat "$home/out" "$home/err")" >&2; exit 1; }
rm -rf "$home"
# The window starts and stays up until it is closed.
QT_QPA_PLATFORM=offscreen timeout 3 /usr/bin/drevlin && exit 1 || test $? -eq 124
echo "package: $deb installs and runs"

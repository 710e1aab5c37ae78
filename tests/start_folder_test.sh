#!/bin/sh
# `drevlin FOLDER` (as the desktop entry's %F and "Open with" start it)
# scans FOLDER at once: its log appears without a click. A relative folder
# is taken from the current one.
# $1: the drevlin program, $2: make_scan_tree.
set -eu
tree=$(mktemp -d /tmp/drevlin-start.XXXXXX)
trap 'rm -rf "$tree"' EXIT
"$2" "$tree/sp ace"
cd "$tree"
QT_QPA_PLATFORM=offscreen "$1" "./sp ace" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  [ -f "$tree/sp ace/tolbrin.log" ] && break
  sleep 0.2
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ -f "$tree/sp ace/tolbrin.log" ] || { echo "drevlin FOLDER did not scan the folder" >&2; exit 1; }

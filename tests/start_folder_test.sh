#!/bin/sh
# `drevlin FOLDER` (as the desktop entry's %f and "Open with" start it)
# scans FOLDER at once: its log appears without a click. A relative folder
# is taken from the current one. Two folders are refused, both unscanned;
# --help and --version print and end without a display.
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

rm -f "$tree/sp ace/tolbrin.log"
mkdir "$tree/other"
QT_QPA_PLATFORM=offscreen "$1" "./sp ace" "$tree/other" >/dev/null 2>"$tree/refused.err" &
pid=$!
for _ in $(seq 1 50); do
  grep -q 'drevlin: 一次只能扫描一个目录' "$tree/refused.err" && break
  sleep 0.2
done
sleep 1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
grep -q 'drevlin: 一次只能扫描一个目录' "$tree/refused.err" || { echo "two folders were not refused" >&2; exit 1; }
[ ! -e "$tree/sp ace/tolbrin.log" ] || { echo "a refused command line scanned" >&2; exit 1; }

help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" --help) || { echo "--help failed" >&2; exit 1; }
case "$help" in *"用法：drevlin"*"--version"*) ;; *) echo "--help printed: $help" >&2; exit 1 ;; esac
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" --version) || { echo "--version failed" >&2; exit 1; }
case "$version" in "drevlin "[0-9]*) ;; *) echo "--version printed: $version" >&2; exit 1 ;; esac

#!/usr/bin/env bash
# Builds the Windows programs and runs their tests under Wine: the core and
# Win32 platform tests, the real dialog under Xvfb, drevlin-scan.exe end
# to end against the Linux build ($1: its build folder) on the same tree, and
# the installer (install, folder verb, uninstall).
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=${1:-build-test}

bash scripts/build-windows.sh
build=${DREVLIN_WINDOWS_BUILD:-build-windows}

source scripts/wine-prefix.sh wintest

fail() { echo "test-windows: $*" >&2; exit 1; }
echo "test-windows: core and platform tests"
"$wine" "$build/tests/rating_tests.exe" --gtest_brief=1
"$wine" "$build/tests/platform_tests.exe" --gtest_brief=1
"$wine" "$build/tests/scan_tests.exe" --gtest_brief=1
"$wine" "$build/tests/archive_tests.exe" --gtest_brief=1
"$wine" "$build/tests/windows/archive_win32_tests.exe" --gtest_brief=1
"$wine" "$build/tests/text_tests.exe" --gtest_brief=1
"$wine" "$build/tests/dialog_tests.exe" --gtest_brief=1
"$wine" "$build/tests/windows/platform_win32_tests.exe" --gtest_brief=1

echo "test-windows: the log encoding equals the Linux one for every character"
"$linux_build/tests/windows/gbk_dump" >"$work/gbk-linux.txt"
"$wine" "$build/tests/windows/gbk_dump.exe" | tr -d '\r' >"$work/gbk-windows.txt"
cmp -s "$work/gbk-linux.txt" "$work/gbk-windows.txt" || fail "GBK encodings differ"

echo "test-windows: drevlin-scan.exe against drevlin-scan on the same tree"
tree="$work/tree"
"$linux_build/tests/windows/make_scan_tree" "$tree"
wintree="Z:${tree//\//\\}"
set +e
"$linux_build/src/cli/drevlin-scan" --json --log "$tree" >"$work/linux.json"; linux_status=$?
mv "$tree/tolbrin.log" "$work/linux.log"
"$wine" "$build/src/cli/drevlin-scan.exe" --json --log "$wintree" | tr -d '\r' >"$work/windows.json"; win_status=$?
set -e
[ "$linux_status" = 1 ] && [ "$win_status" = 1 ] || fail "exit statuses $linux_status / $win_status"
# The same findings, percentages, levels, companies and rules; only the
# folder's form and the separator differ.
sed -e "s|${wintree//\\/\\\\\\\\}|$tree|g" -e 's|\\\\|/|g' "$work/windows.json" >"$work/windows-as-linux.json"
# Equal percentages keep the order of discovery, which is each system's
# listing order: the lines are compared as sets.
diff <(sed 's|"folder": ".*"|"folder"|' "$work/linux.json" | sort) \
     <(sed 's|"folder": ".*"|"folder"|' "$work/windows-as-linux.json" | sort) || fail "JSON differs"
sed -e "s|${wintree//\\/\\\\}|$tree|g" -e 's|\\|/|g' "$tree/tolbrin.log" >"$work/windows-as-linux.log"
cmp -s <(sort "$work/linux.log") <(sort "$work/windows-as-linux.log") || fail "logs differ"
echo "test-windows: drevlin-scan.exe names members of a zip and a 7z: '\\' on the disk, '/' inside"
atree="$work/archive tree"
"$linux_build/tests/windows/make_archive_tree" "$atree"
watree="Z:${atree//\//\\}"
set +e
"$linux_build/src/cli/drevlin-scan" --json "$atree" >"$work/archives-linux.json"; linux_status=$?
"$wine" "$build/src/cli/drevlin-scan.exe" --json "$watree" | tr -d '\r' >"$work/archives.json"; json_status=$?
"$wine" "$build/src/cli/drevlin-scan.exe" --quiet "$watree" | tr -d '\r' >"$work/archives.txt"; table_status=$?
set -e
[ "$linux_status" = 1 ] && [ "$json_status" = 1 ] && [ "$table_status" = 1 ] ||
  fail "archive scans exited $linux_status / $json_status / $table_status"
in_json() { printf '%s' "$1" | sed 's/\\/\\\\/g'; }  # a text as a JSON string holds it
for member in 'a.zip!bin/tool.exe' 'b.7z!bin/x.exe' 'nested.zip!inner/c.7z!y.exe'; do
  grep -qF "\"path\": \"$(in_json "$watree\\dl\\$member")\"" "$work/archives.json" ||
    fail "no $member in the JSON: $(cat "$work/archives.json")"
  # The table shows '\' as it is where it cannot start an escape.
  grep -qF "\\dl\\$member" "$work/archives.txt" || fail "no $member in the table: $(cat "$work/archives.txt")"
done
for element in "$watree\\dl\\a.zip" 'bin/tool.exe' "$watree\\dl\\nested.zip" 'inner/c.7z' 'y.exe'; do
  grep -qxF "        \"$(in_json "$element")\"," "$work/archives.json" ||
    grep -qxF "        \"$(in_json "$element")\"" "$work/archives.json" || fail "no container element $element"
done
grep -qF '"archives": 4,' "$work/archives.json" || fail "not 4 archives opened: $(cat "$work/archives.json")"
grep -qF '"members_rated": 3,' "$work/archives.json" || fail "not 3 members rated"
grep -qF 'Scanned 3 files (4 archives opened, 3 members rated); 3 suspicious' "$work/archives.txt" ||
  fail "the table's totals: $(cat "$work/archives.txt")"
# A member named as the table names it is explained, whichever separator
# the archive's path was typed with.
for typed in "$watree\\dl\\a.zip!bin/tool.exe" "${watree//\\//}/dl/a.zip!bin/tool.exe"; do
  set +e
  "$wine" "$build/src/cli/drevlin-scan.exe" --explain "$typed" | tr -d '\r' >"$work/explain.txt"; status=$?
  set -e
  [ "$status" = 1 ] || fail "--explain $typed exited $status: $(cat "$work/explain.txt")"
  [ "$(head -n 1 "$work/explain.txt")" = "$watree\\dl\\a.zip!bin/tool.exe" ] && grep -q 'rules that fired:' "$work/explain.txt" ||
    fail "--explain $typed: $(cat "$work/explain.txt")"
done
# The same findings as on Linux, but for the folder's form (as sets of
# lines: equal percentages keep each system's listing order).
sed -e "s|${watree//\\/\\\\\\\\}|$atree|g" -e 's|\\\\|/|g' "$work/archives.json" >"$work/archives-as-linux.json"
diff <(sed 's|"folder": ".*"|"folder"|' "$work/archives-linux.json" | sort) \
     <(sed 's|"folder": ".*"|"folder"|' "$work/archives-as-linux.json" | sort) || fail "archive JSON differs"

mkdir -p "$work/empty"
"$wine" "$build/src/cli/drevlin-scan.exe" --quiet 'Z:\tmp\no such folder' >/dev/null 2>&1 && fail "missing folder gave 0" || [ $? = 2 ] || fail "missing folder"
"$wine" "$build/src/cli/drevlin-scan.exe" --quiet "Z:${work//\//\\}\\empty" >/dev/null || fail "empty folder"

echo "test-windows: quarantine from Z: into the profile on C: and back, --restore and --restore-to"
# Wine's C: and Z: are two volumes on one Linux file system: every move
# between them is a copy, a flush, a check and a delete.
qtree="$work/qtree"
"$linux_build/tests/windows/make_scan_tree" "$qtree"
chmod 0444 "$qtree/setup.exe"  # a read-only source among the findings
cp -a "$qtree" "$work/qtree-before"
vault="$WINEPREFIX/drive_c/users/$(id -un)/Virus-Quarantine"
scan() { LC_ALL=C.UTF-8 "$wine" "$build/src/cli/drevlin-scan.exe" "$@" >>"$work/quarantine.out" 2>&1; }
stored_names() { find "$vault" -maxdepth 1 -type f ! -name manifest.jsonl ! -name .drevlin-lock -printf '%f\n' | sort; }
# Every original is either in the tree or stored, never both, never neither.
check_one_place() {
  local stored_count gone_count
  stored_count=$(stored_names | wc -l)
  gone_count=$(cd "$work/qtree-before" && find . -type f | while read -r f; do [ -e "$qtree/$f" ] || echo "$f"; done | wc -l)
  [ "$stored_count" -gt 0 ] && [ "$stored_count" = "$gone_count" ] || fail "$gone_count files left the tree, $stored_count stored"
}
set +e
scan --quarantine "Z:${qtree//\//\\}"; status=$?
set -e
[ "$status" = 1 ] || fail "--quarantine exited $status: $(cat "$work/quarantine.out")"
check_one_place
[ -e "$qtree/setup.exe" ] && fail "the read-only source stayed in the tree"
mapfile -t names < <(stored_names)
scan --restore "${names[@]}" || fail "--restore: $(cat "$work/quarantine.out")"
[ -z "$(stored_names)" ] || fail "files stayed in the quarantine after --restore"
diff -r "$work/qtree-before" "$qtree" || fail "the tree differs after --restore"
[ -n "$(find "$qtree/setup.exe" -perm /222)" ] && fail "setup.exe is no longer read-only after --restore"
set +e
scan --quarantine "Z:${qtree//\//\\}"; status=$?
set -e
[ "$status" = 1 ] || fail "second --quarantine exited $status"
check_one_place
mapfile -t names < <(stored_names)
mkdir "$work/elsewhere"
scan --restore --restore-to "Z:${work//\//\\}\\elsewhere" "${names[@]}" || fail "--restore-to: $(cat "$work/quarantine.out")"
[ -z "$(stored_names)" ] || fail "files stayed in the quarantine after --restore-to"
[ "$(find "$work/elsewhere" -type f | wc -l)" = "${#names[@]}" ] || fail "--restore-to put back $(find "$work/elsewhere" -type f | wc -l) of ${#names[@]}"
cmp -s "$work/qtree-before/setup.exe" "$work/elsewhere/setup.exe" || fail "setup.exe differs after --restore-to"

echo "test-windows: drevlin-scan.exe --watch rates what lands in a watched folder; Ctrl-C ends it with the totals"
watched="$work/watched"
"$linux_build/tests/windows/make_scan_tree" "$work/landing"
mkdir -p "$watched"
LC_ALL=C.UTF-8 "$wine" "$build/src/cli/drevlin-scan.exe" --watch "Z:${watched//\//\\}" >"$work/watch.out" 2>"$work/watch.err" &
watcher=$!
for _ in $(seq 1 200); do grep -q watching "$work/watch.err" && break; sleep 0.2; done
grep -q watching "$work/watch.err" || fail "the watch did not start: $(cat "$work/watch.err")"
# A folder that comes in with what it holds; a download under its partial
# name, renamed once done; a plain file.
cp -r "$work/landing/tools" "$watched/"
cp "$work/landing/setup.exe" "$watched/setup.exe.crdownload"
mv "$watched/setup.exe.crdownload" "$watched/setup.exe"
cp "$work/landing/docs/note0.txt" "$watched/"
for _ in $(seq 1 300); do
  grep -q '\\setup.exe' "$work/watch.out" && grep -q '更新程序.exe' "$work/watch.out" && break
  sleep 0.2
done
kill -INT "$watcher"
set +e
wait "$watcher"; status=$?
set -e
tr -d '\r' <"$work/watch.out" >"$work/watch.txt"
[ "$status" = 130 ] || fail "the watch ended with $status: $(cat "$work/watch.txt" "$work/watch.err")"
[ "$(grep -c '%  ' "$work/watch.txt")" = 3 ] || fail "the watch listed: $(cat "$work/watch.txt")"
for name in 'tools\\更新程序.exe' 'tools\\viewer.exe' '\\setup.exe$'; do
  grep -q "$name" "$work/watch.txt" || fail "the watch did not list $name: $(cat "$work/watch.txt")"
done
grep -qx 'Watch ended: rated 4 file(s); 3 listed, 0 marked safe, 0 quarantined, 0 could not be read.' "$work/watch.txt" ||
  fail "the watch's totals: $(cat "$work/watch.txt")"

echo "test-windows: the quarantine folder and a folder inside it are refused as the folder to scan"
mkdir -p "$vault/inside"
for root in "C:\\users\\$(id -un)\\Virus-Quarantine" "C:\\users\\$(id -un)\\Virus-Quarantine\\inside"; do
  set +e
  LC_ALL=C.UTF-8 "$wine" "$build/src/cli/drevlin-scan.exe" --log --quarantine "$root" >"$work/refused.out" 2>&1; status=$?
  set -e
  [ "$status" = 2 ] || fail "scanning $root exited $status: $(cat "$work/refused.out")"
  grep -q "cannot scan the quarantine folder; use --quarantined" "$work/refused.out" || fail "no refusal: $(cat "$work/refused.out")"
  if [ -e "$vault/tolbrin.log" ] || [ -e "$vault/inside/tolbrin.log" ]; then fail "a log was written into the quarantine"; fi
done
rmdir "$vault/inside"

# From raw command lines, under Xvfb: Wine's console keeps code pages only
# when it can open its window.
xvfb-run -a "$wine" "$build/tests/windows/scan_exe_tests.exe" --gtest_brief=1

echo "test-windows: the dialog under Xvfb"
xvfb-run -a -s "-screen 0 1280x800x24" "$wine" "$build/tests/windows/winui_tests.exe" --gtest_brief=1
echo "test-windows: the dialog's layout at 144 DPI"
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
# (Growing is left to the 96 DPI run: at 144 DPI Wine stops the window short
# of the size the test asks for.)
xvfb-run -a -s "-screen 0 1280x800x24" "$wine" "$build/tests/windows/winui_tests.exe" --gtest_brief=1 \
  --gtest_filter='WinDialog.ControlsFollowTheSharedTemplate:WinDialog.ColumnsFit*:WinResultList.CtrlA*' |
  tee "$work/dpi.out"
grep -q 'columns at 144 DPI' "$work/dpi.out" || fail "the dialog did not run at 144 DPI"
"$wine" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1

echo "test-windows: the installer, silent, per user"
# Under a display: a Wine desktop started without one keeps the next window
# program on another display from starting at all.
xvfb-run -a -s "-screen 0 1280x800x24" "$wine" dist/drevlin-setup-x86_64.exe /S || fail "the installer failed"
profile=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
installed="$profile/AppData/Local/Programs/Drevlin"
for file in drevlin.exe drevlin-scan.exe drevlin-watch.exe README.txt uninstall.exe; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
! "$wine" reg query "$run_key" /v "Drevlin Watch" >/dev/null 2>&1 || fail "the silent install turned the logon watch on"
[ ! -e "$installed/README.md" ] || fail "the Linux README is installed"
# Notepad's form: a byte order mark and CRLF line ends.
[ "$(head -c 3 "$installed/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no byte order mark"
[ "$(grep -c $'\r$' "$installed/README.txt")" = "$(wc -l <"$installed/README.txt")" ] || fail "README.txt has lines without CRLF"
[ -f "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Drevlin.lnk" ] || fail "no Start-menu entry"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Drevlin'
"$wine" reg query "$uninstall_key" /v UninstallString 2>/dev/null | grep -q 'uninstall.exe' || fail "not in Apps & Features"
"$wine" reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | grep -q 'uninstall.exe" /S' ||
  fail "no quiet uninstall"
"$wine" reg query "$uninstall_key" /v EstimatedSize 2>/dev/null | grep -q 'REG_DWORD' || fail "no EstimatedSize"

echo "test-windows: version information in the programs and the installer, the icon's sizes"
version=$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for exe in "$installed/drevlin.exe" "$installed/drevlin-scan.exe" "$installed/drevlin-watch.exe" \
  "$PWD/dist/drevlin-setup-x86_64.exe"; do
  info=$("$wine" "$build/tests/windows/version_info_dump.exe" "Z:${exe//\//\\}" | tr -d '\r') ||
    fail "no version information in $exe"
  for line in Language=0804 CompanyName=Drevlin ProductName=Drevlin "FileVersion=$version.0"; do
    grep -qx "$line" <<<"$info" || fail "$exe: no $line in: $info"
  done
  grep -q '^FileDescription=Drevlin .*[^ -~]' <<<"$info" || fail "$exe: no Chinese description in: $info"
done
# Seven images (16 to 256 px), every one in 32-bit colour.
icon="$build/src/winui/drevlin.ico"
[ "$(od -An -tu2 -j4 -N2 "$icon" | tr -d ' ')" = 7 ] || fail "drevlin.ico does not hold seven images"
for i in $(seq 0 6); do
  [ "$(od -An -tu2 -j$((6 + 16 * i + 6)) -N2 "$icon" | tr -d ' ')" = 32 ] || fail "drevlin.ico image $i is not 32-bit"
done

# The folder verb: its command opens the window on the folder, which scans it
# at once and writes the folder's log.
verb_tree="$work/verb tree"
"$linux_build/tests/windows/make_scan_tree" "$verb_tree"
xvfb-run -a -s "-screen 0 1280x800x24" "$wine" "$build/tests/windows/run_folder_verb.exe" "Z:${verb_tree//\//\\}" ||
  fail "the folder verb did not scan the folder"

echo "test-windows: neither the installer nor the uninstaller touches a running drevlin.exe"
# drevlin.exe from the install folder, on a folder it scans at once: its
# log says the window is up. The display and its process id are kept for
# the runs beside it and for closing it.
running_tree="$work/running tree"
"$linux_build/tests/windows/make_scan_tree" "$running_tree"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c 'echo "$DISPLAY $XAUTHORITY" >"$1/display"; echo $$ >"$1/pid"; shift; exec "$@"' \
  _ "$work" "$wine" "$installed/drevlin.exe" "Z:${running_tree//\//\\}" >/dev/null 2>&1 &
runner=$!
for _ in $(seq 1 200); do [ -e "$running_tree/tolbrin.log" ] && break; sleep 0.3; done
[ -e "$running_tree/tolbrin.log" ] || fail "drevlin.exe did not start from the install folder"
# The change time moves on any write, even one that restores the file's time.
state() { find "$installed" -printf '%P %s %C@\n' | sort; "$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r'; }
before=$(state)
uninstaller_here="$("$wine" winepath -w "$installed" 2>/dev/null | tr -d '\r')"
read -r display xauthority <"$work/display"
set +e
DISPLAY=$display XAUTHORITY=$xauthority "$wine" dist/drevlin-setup-x86_64.exe /S; install_status=$?
# _?= runs the uninstaller in place and waits for it, so its exit code is seen.
DISPLAY=$display XAUTHORITY=$xauthority "$wine" "$installed/uninstall.exe" /S "_?=$uninstaller_here"; uninstall_status=$?
set -e
[ "$install_status" = 2 ] || fail "the installer exited $install_status while drevlin.exe ran"
[ "$uninstall_status" = 2 ] || fail "the uninstaller exited $uninstall_status while drevlin.exe ran"
[ "$(state)" = "$before" ] || fail "a refused run changed the install: $(diff <(echo "$before") <(state))"
kill "$(cat "$work/pid")"
wait "$runner" || true
# The user's lists, as a user keeps them across upgrades.
lists="$profile/AppData/Roaming/Drevlin"
mkdir -p "$lists"
printf '%s 1 2026-01-02  kept\n' "$(printf a | sha256sum | cut -c1-64)" >"$lists/allowed.txt"
printf '**/*.iso\n' >"$lists/excluded.txt"
cp "$lists/allowed.txt" "$lists/excluded.txt" "$work/"
# Closed, the upgrade goes through.
xvfb-run -a -s "-screen 0 1280x800x24" "$wine" dist/drevlin-setup-x86_64.exe /S || fail "the installer failed after drevlin.exe closed"

# The uninstaller removes the program and its entries, never the quarantine.
mkdir -p "$profile/Virus-Quarantine"
echo held >"$profile/Virus-Quarantine/held.exe"
"$wine" "$installed/uninstall.exe" /S || fail "the uninstaller failed"
# It runs from a copy of itself and returns at once: wait for it to finish
# (the program folder goes last).
for _ in $(seq 1 100); do [ -e "$installed" ] || break; sleep 0.3; done
sleep 1
[ ! -e "$installed" ] || fail "the program folder is still there"
[ -f "$profile/Virus-Quarantine/held.exe" ] || fail "the uninstaller removed the quarantine"
for list in allowed.txt excluded.txt; do
  cmp -s "$lists/$list" "$work/$list" || fail "the upgrade or the uninstaller changed $list"
done
[ ! -e "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Drevlin.lnk" ] || fail "the shortcut is left"
! "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry is left"
! "$wine" reg query 'HKCU\Software\Classes\Directory\shell\Drevlin.Scan' >/dev/null 2>&1 || fail "the verb is left"

echo "test-windows: the logon watch: chosen with /WATCH, started by the installer, ended by the uninstaller"
# Wine links the profile's Downloads to the Linux home folder: here it is
# a folder of its own.
downloads="$profile/Downloads"
rm -f "$downloads"
mkdir -p "$downloads"
watch_log="$profile/AppData/Local/Drevlin/watch.log"
xvfb-run -a -s "-screen 0 1280x800x24" "$wine" dist/drevlin-setup-x86_64.exe /S /WATCH || fail "the installer failed with /WATCH"
"$wine" reg query "$run_key" /v "Drevlin Watch" 2>/dev/null | grep -q 'drevlin-watch.exe" --watch' ||
  fail "no Run entry for the logon watch"
for _ in $(seq 1 200); do grep -q "watching '.*Downloads'" "$watch_log" 2>/dev/null && break; sleep 0.2; done
grep -q "watching '.*Downloads'" "$watch_log" 2>/dev/null || fail "the logon watch did not start: $(cat "$watch_log" 2>&1)"
cp "$work/landing/setup.exe" "$downloads/setup.exe"
for _ in $(seq 1 200); do grep -q 'Downloads\\setup.exe' "$watch_log" && break; sleep 0.2; done
grep -q '%  medium .*Downloads\\setup.exe'$'\r''$' "$watch_log" || fail "the logon watch did not list setup.exe: $(cat "$watch_log")"
# A second start (the next logon's) leaves the first alone.
"$wine" "$installed/drevlin-watch.exe" --watch || fail "a second logon watch failed"
"$wine" "$installed/uninstall.exe" /S || fail "the uninstaller failed with the watch running"
for _ in $(seq 1 100); do [ -e "$installed" ] || break; sleep 0.3; done
[ ! -e "$installed" ] || fail "the program folder is still there (the watch kept it?)"
! "$wine" reg query "$run_key" /v "Drevlin Watch" >/dev/null 2>&1 || fail "the Run entry is left"
tr -d '\r' <"$watch_log" >"$work/watch-log.txt"
[ "$(grep -c 'drevlin-watch .* started' "$work/watch-log.txt")" = 1 ] || fail "the logon watch started twice: $(cat "$work/watch-log.txt")"
grep -q 'the watch was asked to stop$' "$work/watch-log.txt" || fail "the watch was not asked to stop: $(cat "$work/watch-log.txt")"
grep -q 'Watch ended: rated 1 file(s); 1 listed' "$work/watch-log.txt" || fail "no totals in the log: $(cat "$work/watch-log.txt")"
echo "test-windows: all passed"

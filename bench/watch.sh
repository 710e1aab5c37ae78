#!/usr/bin/env bash
# Measures drevlin-scan --watch on a burst: it watches an empty folder, a
# tree of WATCH_FILES files (default 10,000: one in five a listed PE image,
# the rest text of 1 KiB to 64 KiB; half in the top folder, half in 50
# folders that come in with the copy) is copied in, and it prints a JSON
# line per listed file. Then the same tree, made beside the folder, is
# moved in whole: every file lands at once and falls due at once. Reported:
#   - the time from the end of the copy to the last line (a file is rated
#     once it has held still for 2 s, so that is the floor), the time from
#     the move to the last line less those 2 s (the rating of the whole
#     tree in one batch), and a scan of the same tree for comparison;
#   - the watch's peak memory (VmHWM);
#   - the processor time it used while idle for 10 s, before and after the
#     burst (user + system, in the kernel's 1/100 s; want 0.00 s).
#
#   bench/watch.sh                         # build drevlin-scan (release) and measure
#   DREVLIN_SCAN=path/to/drevlin-scan bench/watch.sh
#   WATCH_FILES=2000 bench/watch.sh        # another size
set -euo pipefail
cd "$(dirname "$0")/.."

files=${WATCH_FILES:-10000}
bench_dir=${BENCH_DIR:-/tmp/drevlin-watch-bench}

scan=$(bash bench/release-scan.sh)
mkdir -p "$bench_dir"
c++ -O2 -std=c++20 -Itests bench/write_image.cpp tests/support/pe_image_builder.cpp -o "$bench_dir/write_image"
"$bench_dir/write_image" "$bench_dir/listed.exe"

# ---- the tree that lands, made once per size ----
source_tree="$bench_dir/source-$files"
if [ ! -f "$source_tree.done" ]; then
  rm -rf "$source_tree"
  mkdir -p "$source_tree"
  awk 'BEGIN { while (n < 65536) { print "drevlin bench filler: not an executable, just bytes to read"; n += 60 } }' \
    >"$bench_dir/filler"
  for ((i = 0; i < files; i++)); do
    if ((i % 2 == 0)); then folder="$source_tree"; else folder="$source_tree/d$((i % 50))"; fi
    mkdir -p "$folder"
    if ((i % 5 == 0)); then
      cp "$bench_dir/listed.exe" "$folder/f$i.exe"
    else
      head -c $((1024 + (i * 7919) % 64512)) "$bench_dir/filler" >"$folder/f$i.txt"
    fi
  done
  touch "$source_tree.done"
fi
listed=$(( (files + 4) / 5 ))

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
seconds() { awk -v t="$1" 'BEGIN { printf "%.2f", t / 100 }'; }
now() { date +%s.%N; }

run="$bench_dir/run"
rm -rf "$run"
mkdir -p "$run/watched" "$run/home"
cp -r "$source_tree" "$run/staged"
HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" "$scan" --watch --jsonl "$run/watched" >"$run/out" 2>"$run/err" &
watcher=$!
trap 'kill "$watcher" 2>/dev/null || true' EXIT
for _ in $(seq 1 500); do grep -q watching "$run/err" && break; sleep 0.01; done
sleep 1
before=$(ticks "$watcher")
sleep 10
idle_before=$(( $(ticks "$watcher") - before ))

started=$(now)
cp -r "$source_tree/." "$run/watched/"
copied=$(now)
last=$copied
while (( $(wc -l <"$run/out") < listed )); do
  sleep 0.01
  kill -0 "$watcher" || { echo "watch: the watch ended: $(cat "$run/err")" >&2; exit 1; }
done
last=$(now)
moving=$(now)
mv "$run/staged" "$run/watched/moved"
while (( $(wc -l <"$run/out") < 2 * listed )); do
  sleep 0.01
  kill -0 "$watcher" || { echo "watch: the watch ended: $(cat "$run/err")" >&2; exit 1; }
done
moved=$(now)
sleep 1
before=$(ticks "$watcher")
sleep 10
idle_after=$(( $(ticks "$watcher") - before ))
peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$watcher/status")
kill -TERM "$watcher"
wait "$watcher"
trap - EXIT
rated=$(tail -n 1 "$run/out" | sed -n 's/.*"rated":\([0-9]*\).*/\1/p')
[ "$rated" = "$((2 * files))" ] || { echo "watch: rated $rated of $((2 * files)) files" >&2; exit 1; }
lost=$(grep -c 'were lost' "$run/err" || true)

scan_start=$(now)
"$scan" --jsonl "$source_tree" >/dev/null 2>&1 || true
scan_end=$(now)

awk -v c="$copied" -v l="$last" 'BEGIN { printf "watch: %d files landed, %d listed\n", '"$files"', '"$listed"' }'
awk -v s="$started" -v c="$copied" 'BEGIN { printf "  the copy took:                      %.2f s\n", c - s }'
awk -v c="$copied" -v l="$last" 'BEGIN { printf "  from the last copy to the last line: %.2f s (2 s of it the settling)\n", l - c }'
awk -v m="$moving" -v l="$moved" 'BEGIN { printf "  moved in at once, rated in:         %.2f s after the 2 s\n", l - m - 2 }'
awk -v s="$scan_start" -v e="$scan_end" 'BEGIN { printf "  a scan of the same tree:            %.2f s\n", e - s }'
echo "  peak memory (VmHWM):                $((peak / 1024)) MiB"
echo "  CPU while idle for 10 s, before:    $(seconds "$idle_before") s"
echo "  CPU while idle for 10 s, after:     $(seconds "$idle_after") s"
echo "  lost batches walked again:          $lost"

#!/usr/bin/env bash
# Times drevlin-scan on two reproducible trees against the bounds of the
# machine: reading every file once (cat), the first 4 KiB of every file
# (head -c 4096), listing the tree (find) and the safe open alone
# (bench/typed_open_floor.cpp: what never opening anything but a regular
# file costs, with no rating), side by side with hyperfine after warming
# the page cache. Prints the times, the ratios, the scan's
# peak memory (/usr/bin/time -v) and the bytes it read (rchar).
#
#   bench/scan-tree.sh                      # build drevlin-scan (release) and measure
#   DREVLIN_SCAN=path/to/drevlin-scan bench/scan-tree.sh   # measure another build
#
# The trees (under BENCH_DIR, default /tmp/drevlin-bench, made once per size):
#   pe     PE_FILES copies (default 4000) of the real 32-bit PE files of up
#          to 2 MiB that Debian's nsis, win32-loader and i686 mingw runtime
#          packages install
#   mixed  MIXED_FILES files (default 10000) from a seeded generator: mostly
#          text of 1 KiB to 1 MiB, some small files and some PE copies, in
#          nested folders
set -euo pipefail
cd "$(dirname "$0")/.."

pe_files=${PE_FILES:-4000}
mixed_files=${MIXED_FILES:-10000}
bench_dir=${BENCH_DIR:-/tmp/drevlin-bench}
runs=${BENCH_RUNS:-15}

# ---- what the measuring needs, installed only when missing ----
packages=(hyperfine time nsis win32-loader mingw-w64-i686-dev gcc-mingw-w64-i686-posix-runtime)
bash scripts/install-packages.sh bench "${packages[@]}"

scan=$(bash bench/release-scan.sh)
# The safe open alone, for the floor under the scan's own cost.
mkdir -p "$bench_dir"
floor="$bench_dir/typed_open_floor"
c++ -O2 -std=c++20 -pthread bench/typed_open_floor.cpp -o "$floor"

# ---- the trees ----
# Whether a file is a 32-bit PE image: "MZ", then "PE\0\0" at e_lfanew and
# the PE32 magic after it.
is_pe32() {
  local f=$1 n
  [ "$(od -An -t x1 -N 2 "$f" 2>/dev/null | tr -d " ")" = "4d5a" ] || return 1
  n=$(od -An -t u4 -j 60 -N 4 "$f" | tr -d ' ')
  [ -n "$n" ] && [ "$(od -An -t x1 -j "$n" -N 4 "$f" | tr -d ' ')" = "50450000" ] &&
    [ "$(od -An -t x2 -j $((n + 24)) -N 2 "$f" | tr -d ' ')" = "010b" ]
}

make_pe_tree() {
  local tree=$1 sources=() f i
  while IFS= read -r f; do
    # Only files the scan rates (up to 2 MiB), so none is left unread for its size.
    if [ "$(stat -c %s "$f")" -le 2097152 ] && is_pe32 "$f"; then sources+=("$f"); fi
  done < <(find /usr/share/nsis /usr/share/win32 /usr/i686-w64-mingw32 /usr/lib/gcc/i686-w64-mingw32 \
             -type f 2>/dev/null | LC_ALL=C sort)
  if ((${#sources[@]} == 0)); then echo "bench: no PE32 files found" >&2; exit 1; fi
  for ((i = 0; i < pe_files; i++)); do
    mkdir -p "$tree/d$((i / 100))"
    cp "${sources[i % ${#sources[@]}]}" "$tree/d$((i / 100))/f$i.exe"
  done
}

make_mixed_tree() {
  local tree=$1 pe_source sources path size kind
  pe_source=$(find "$bench_dir/pe" -name '*.exe' | LC_ALL=C sort | awk 'NR <= 40')
  sources=$(wc -l <<<"$pe_source")
  mkdir -p "$tree"
  # 8 MiB of filler to cut the files from: text lines, the same every time.
  awk 'BEGIN { while (n < 8388608) { print "drevlin bench filler: not an executable, just bytes to read"; n += 60 } }' \
    >"$bench_dir/filler"
  # A linear congruential generator: the same tree for the same seed.
  awk -v n="$mixed_files" 'BEGIN {
      s = 11
      for (i = 0; i < n; i++) {
        s = (s * 1103515245 + 12345) % 2147483648; r = s / 2147483648
        s = (s * 1103515245 + 12345) % 2147483648; k = s % 100
        size = int(1024 * exp(r * log(1024)))          # 1 KiB to 1 MiB, log-uniform
        kind = k < 5 ? "pe" : (k < 15 ? "small" : "data")
        if (kind == "small") size = 1 + s % 1000
        printf "d%d/e%d/f%d %d %s\n", i % 37, i % 11, i, size, kind
      }
    }' | while read -r path size kind; do
    mkdir -p "$tree/$(dirname "$path")"
    if [ "$kind" = pe ]; then
      cp "$(sed -n "$(( (${#path} % sources) + 1 ))p" <<<"$pe_source")" "$tree/$path.dll"
    else
      head -c "$size" "$bench_dir/filler" >"$tree/$path.dat"
    fi
  done
  rm -f "$bench_dir/filler"
}

ensure_tree() {
  local name=$1 count=$2 maker=$3 tree="$bench_dir/$1"
  if [ "$(cat "$tree.stamp" 2>/dev/null)" != "$count files, v2" ]; then
    echo "bench: building the $name tree ($count files)"
    rm -rf "$tree" "$tree.stamp"
    mkdir -p "$tree"
    "$maker" "$tree"
    echo "$count files, v2" >"$tree.stamp"
  fi
}

mkdir -p "$bench_dir"
ensure_tree pe "$pe_files" make_pe_tree
ensure_tree mixed "$mixed_files" make_mixed_tree

# ---- measuring ----
# The read bytes of the processes this shell has waited for: a reaped
# child's I/O is added to its parent's.
rchar() {
  local key value
  while read -r key value; do
    if [ "$key" = "rchar:" ]; then RCHAR=$value; fi
  done </proc/$$/io
}

has_jobs=0
if "$scan" --help 2>/dev/null | grep -q -- '--jobs'; then has_jobs=1; fi

measure() {
  local name=$1 tree="$bench_dir/$1" csv files bytes before
  csv=$(mktemp)
  files=$(find "$tree" -type f | wc -l)
  bytes=$(find "$tree" -type f -printf '%s\n' | awk '{ t += $1 } END { printf "%d", t }')
  echo
  echo "== $name tree: $files files, $((bytes / 1048576)) MiB, $(nproc) cores =="
  find "$tree" -type f -exec cat {} + >/dev/null  # warm the page cache

  local commands=("$scan --json -q --jobs 1 $tree")
  if ((has_jobs == 0)); then commands=("$scan --json -q $tree"); fi
  if ((has_jobs)); then commands+=("$scan --json -q $tree"); fi
  commands+=("find $tree -type f -exec cat {} +"
             "find $tree -type f -exec head -q -c 4096 {} +"
             "find $tree"
             "$floor $tree 1"
             "$floor $tree $(nproc)")
  hyperfine -N -i --style basic --warmup 1 --runs "$runs" --output null --export-csv "$csv" "${commands[@]}" >/dev/null

  # command,mean,stddev,median,user,system,min,max
  # Medians: a shared machine's odd slow run does not move them.
  awk -F, -v jobs="$has_jobs" -v cores="$(nproc)" 'NR > 1 { name[NR - 1] = $1; t[NR - 1] = $4 }
    END {
      single = t[1]
      for (i = 1; i < NR; i++) printf "  %8.3f s  %s\n", t[i], name[i]
      c = jobs ? 3 : 2
      printf "  cat / scan(jobs 1):      %6.2f  (target >= 3 on the pe tree)\n", t[c] / single
      printf "  head 4 KiB / scan(jobs 1): %4.2f  (target >= 1 on the mixed tree)\n", t[c + 1] / single
      if (jobs) {
        printf "  head 4 KiB / scan(default): %4.2f\n", t[c + 1] / t[2]
        printf "  scan(jobs 1) / scan(default): %4.2f  (target >= 1.6 on the mixed tree)\n", single / t[2]
      }
      # The same ratios for the safe open alone: how near the scan comes to them.
      printf "  safe open alone: head 4 KiB / open(1 thread): %4.2f; open(1) / open(%d threads): %4.2f\n",
        t[c + 1] / t[c + 3], cores, t[c + 3] / t[c + 4]
      printf "  scan(jobs 1) / open(1 thread): %4.2f\n", single / t[c + 3]
    }' "$csv"
  rm -f "$csv"

  local rss mode
  for mode in --json --jsonl; do
    rss=$(/usr/bin/time -v "$scan" "$mode" -q "$tree" 2>&1 >/dev/null | awk -F: '/Maximum resident/ { print $2 + 0 }' || true)
    echo "  peak memory, $mode (default jobs): $((rss / 1024)) MiB (target < 16)"
  done
  rchar
  before=$RCHAR
  if ((has_jobs)); then "$scan" --json -q --jobs 1 "$tree" >/dev/null || true; else "$scan" --json -q "$tree" >/dev/null || true; fi
  rchar
  awk -v r=$((RCHAR - before)) -v t="$bytes" \
    'BEGIN { printf "  bytes read by the scan: %d MiB of %d MiB (%.1f %%; target <= 20 %% on the pe tree)\n", r / 1048576, t / 1048576, 100 * r / t }'
}

measure pe
measure mixed

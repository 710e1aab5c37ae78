#!/usr/bin/env bash
# Times drevlin-scan on a reproducible tree of archives (about 1 GB) against
# what decompressing them costs at best, side by side with hyperfine after
# warming the page cache: bsdtar -xOf of every archive into /dev/null (the
# decompression floor: one archive after another, and one per core at a
# time) and cat of every file (the read floor). Prints the times, the
# ratios for each kind of archive and the scan's peak memory
# (/usr/bin/time) with one job per core and with 1, 2, 4 and 8, from which
# the cost of one more worker follows. "Per core" is what nproc counts,
# so `taskset -c 0,1 bench/archive-tree.sh` measures a two-core machine
# (the scan's own default counts every core of the machine).
#
#   bench/archive-tree.sh [FOLDER]          # build drevlin-scan (release) and measure
#   DREVLIN_SCAN=path/to/drevlin-scan bench/archive-tree.sh   # measure another build
#
# The tree (under FOLDER, default /tmp/drevlin-bench-archives, made once;
# bench/make-archive-tree.py says what it holds):
#   exe     archives whose members are mostly the real 32-bit PE files that
#           Debian's nsis, win32-loader and i686 mingw runtime packages
#           install: zip, 7z, cab, tar.gz and zips nested three deep
#   other   archives where most bytes are members the scan never rates
#           (documents, media-sized blobs past 2 MiB), and a zip of 10,000
#           members
#   limits  what each limit stops (overlapping members, a member that shrank
#           a thousandfold, a gigabyte of zeros in a tar.gz, zips nested 7
#           deep, 10,001 members), and a gigabyte of zeros in a zip, passed
#           over undecompressed; the outcomes are printed at the end
# BENCH_RUNS (default 10) sets hyperfine's runs for each kind.
set -euo pipefail
cd "$(dirname "$0")/.."

bench_dir=${1:-${BENCH_DIR:-/tmp/drevlin-bench-archives}}
runs=${BENCH_RUNS:-10}
cores=$(nproc)

# ---- what the measuring needs, installed only when missing ----
packages=(hyperfine time python3 libarchive-tools gcab nsis win32-loader mingw-w64-i686-dev
          gcc-mingw-w64-i686-posix-runtime)
bash scripts/install-packages.sh bench "${packages[@]}"

scan=$(bash bench/release-scan.sh)

# ---- the tree ----
stamp="archives v2"
if [ "$(cat "$bench_dir/.stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "bench: building the archive tree in $bench_dir (a few minutes)"
  rm -rf "$bench_dir"
  mkdir -p "$bench_dir"
  python3 bench/make-archive-tree.py "$bench_dir" /usr/share/nsis /usr/share/win32 /usr/i686-w64-mingw32 \
    /usr/lib/gcc/i686-w64-mingw32
  echo "$stamp" >"$bench_dir/.stamp"
fi

# The decompression floor: every archive below a folder through bsdtar,
# its members written to standard output (the null device), one archive
# after another, or (with a count) that many at a time. A zip's zips are
# decompressed too, as the scan reads them: each once, through a copy in
# memory (/dev/shm) that bsdtar reads like any file.
floor="$bench_dir/.decompress-all"
cat >"$floor" <<'EOF'
#!/usr/bin/env bash
# decompress-all FOLDER [PARALLEL]
one() {
  local archive=$1 member copy
  case $archive in
    *.zip) ;;
    *) bsdtar -xOf "$archive" >/dev/null 2>&1; return 0 ;;
  esac
  bsdtar -xOf "$archive" --exclude '*.zip' >/dev/null 2>&1
  while IFS= read -r member; do
    copy=$(mktemp -p /dev/shm --suffix=.zip)
    bsdtar -xOf "$archive" "$member" >"$copy" 2>/dev/null
    one "$copy"
    rm -f "$copy"
  done < <(bsdtar -tf "$archive" 2>/dev/null | grep '\.zip$')
}
if [ "${1:-}" = --one ]; then
  one "$2"
  exit 0
fi
find "$1" -type f -print0 | LC_ALL=C sort -z | xargs -0 -n 1 -P "${2:-1}" "$0" --one
EOF
chmod +x "$floor"

# Peak resident memory of one scan, in MiB.
peak() {
  /usr/bin/time -f "%M" -o "$bench_dir/.peak" "$scan" --json -q "$@" >/dev/null 2>&1 || true
  # The last line: a scan that listed something exits 1, which time says first.
  awk 'END { printf "%.1f MiB", $1 / 1024 }' "$bench_dir/.peak"
}

measure() {
  local name=$1 tree="$bench_dir/$1" csv files bytes
  csv=$(mktemp)
  files=$(find "$tree" -type f | wc -l)
  bytes=$(find "$tree" -type f -printf '%s\n' | awk '{ t += $1 } END { printf "%d", t }')
  echo
  echo "== $name: $files archives, $((bytes / 1048576)) MiB on disk, $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg) =="
  find "$tree" -type f -exec cat {} + >/dev/null  # warm the page cache

  hyperfine -N -i --style basic --warmup 1 --runs "$runs" --output null --export-csv "$csv" \
    "$scan --json -q --jobs 1 $tree" \
    "$scan --json -q --jobs $cores $tree" \
    "$floor $tree 1" \
    "$floor $tree $cores" \
    "find $tree -type f -exec cat {} +" >/dev/null 2>&1

  # command,mean,stddev,median,user,system,min,max: medians, which a shared
  # machine's odd slow run does not move.
  awk -F, -v kind="$name" -v cores="$cores" 'NR > 1 { name[NR - 1] = $1; t[NR - 1] = $4 }
    END {
      for (i = 1; i < NR; i++) printf "  %8.3f s  %s\n", t[i], name[i]
      goal = kind == "exe" ? "  (goal <= 1.3)" : kind == "other" ? "  (goal < 1)" : ""
      printf "  scan(jobs 1) / bsdtar one at a time:          %5.2f%s\n", t[1] / t[3], goal
      printf "  scan(jobs %2d) / bsdtar %2d at a time:          %5.2f%s\n", cores, cores, t[2] / t[4], goal
      printf "  scan(jobs 1) / cat:                           %5.2f\n", t[1] / t[5]
      printf "  scan(jobs 1) / scan(jobs %2d):                 %5.2f\n", cores, t[1] / t[2]
    }' "$csv"
  rm -f "$csv"

  local jobs line=""
  for jobs in 1 2 4 8; do line+=" jobs $jobs: $(peak --jobs "$jobs" "$tree");"; done
  echo "  peak memory, $cores jobs: $(peak --jobs "$cores" "$tree") (goal < 32 MiB);$line"
  if [ "$name" != limits ]; then by_format "$tree"; fi
}

# Each form apart, one thread against one bsdtar at a time (3 runs).
by_format() {
  local tree=$1 folder csv
  csv=$(mktemp)
  for folder in "$tree"/*/; do
    folder=${folder%/}
    hyperfine -N -i --style basic --warmup 1 --runs 3 --output null --export-csv "$csv" \
      "$scan --json -q --jobs 1 $folder" "$floor $folder 1" >/dev/null 2>&1
    awk -F, -v name="$(basename "$folder")" 'NR > 1 { t[NR - 1] = $4 }
      END { printf "    %-7s scan(jobs 1) %7.3f s, bsdtar %7.3f s: %5.2f\n", name, t[1], t[2], t[1] / t[2] }' "$csv"
  done
  rm -f "$csv"
}

# The scan's outcomes on what the limits stop, as it lists them.
limits_said() {
  echo
  echo "== what the limits stop =="
  "$scan" -q "$bench_dir/limits" 2>&1 | grep -E 'limit|damaged|encrypted|overlap' | sed 's/^/  /' || true
}

measure exe
measure other
measure limits
limits_said

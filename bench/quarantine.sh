#!/usr/bin/env bash
# Times drevlin-scan's quarantine and restore as whole runs on trees of
# listed files (by default 2,500, 5,000 and 10,000), so the time per file
# can be compared across sizes: it should stay flat, each file costing the
# same whatever the count (one journal line flushed per file moved, one
# line per file restored, never the manifest rewritten).
#
#   bench/quarantine.sh                      # build drevlin-scan (release) and measure
#   DREVLIN_SCAN=path/to/drevlin-scan bench/quarantine.sh
#   QUARANTINE_COUNTS="100 200" bench/quarantine.sh   # other sizes (a quick smoke)
#
# Each size gets a fresh tree and a fresh HOME under BENCH_DIR (default
# /tmp/drevlin-quarantine-bench). Printed per size: the scan alone, the scan
# with --quarantine, and --restore of every stored file, in seconds and in
# milliseconds per file (the quarantine's own share is the difference from
# the scan alone), with the peak memory of each (/usr/bin/time). Then the
# same quarantine of the folder named relative to the working folder
# ("tree-N", each record's paths made absolute), whose peak memory should
# equal the absolute one's.
set -euo pipefail
cd "$(dirname "$0")/.."

counts=${QUARANTINE_COUNTS:-"2500 5000 10000"}
bench_dir=${BENCH_DIR:-/tmp/drevlin-quarantine-bench}

bash scripts/install-packages.sh bench time

scan=$(bash bench/release-scan.sh)

# One listed image (the tests' dropper), written by the tests' own builder.
mkdir -p "$bench_dir"
cat >"$bench_dir/write_dropper.cpp" <<'CPP'
#include <cstdio>
#include "support/pe_image_builder.h"
int main() {
  const auto image = drevlin::testing::PeImageBuilder::Dropper().Build();
  return std::fwrite(image.data(), 1, image.size(), stdout) == image.size() ? 0 : 1;
}
CPP
c++ -O2 -std=c++20 -Itests "$bench_dir/write_dropper.cpp" tests/support/pe_image_builder.cpp -o "$bench_dir/write_dropper"
"$bench_dir/write_dropper" >"$bench_dir/dropper.exe"

# Seconds and peak KiB of one run; its exit status 0 or 1 (listed) is fine.
measure() {
  local out
  out=$(/usr/bin/time -f "%e %M" "$@" 2>&1 >/dev/null | tail -n 1 || true)
  echo "$out"
}

per_file() { awk -v s="$1" -v n="$2" 'BEGIN { printf "%.3f", s * 1000 / n }'; }

printf '%8s  %22s  %22s  %22s\n' files "scan s (ms/file)" "+quarantine s (ms/file)" "restore s (ms/file)"
for n in $counts; do
  tree="$bench_dir/tree-$n"
  home="$bench_dir/home-$n"
  rm -rf "$tree" "$home"
  mkdir -p "$home"
  for ((i = 0; i < n; i++)); do
    folder="$tree/d$((i % 100))"
    [ -d "$folder" ] || mkdir -p "$folder"
    cp "$bench_dir/dropper.exe" "$folder/f$i.exe"
  done
  sync

  read -r scan_s scan_kb < <(HOME=$home measure "$scan" -q "$tree")
  read -r quarantine_s quarantine_kb < <(HOME=$home measure "$scan" -q --quarantine "$tree")
  names=()
  for ((i = 0; i < n; i++)); do names+=("f$i.exe"); done
  read -r restore_s restore_kb < <(HOME=$home measure "$scan" --restore "${names[@]}")
  left=$(find "$tree" -name '*.exe' | wc -l)
  [ "$left" -eq "$n" ] || { echo "only $left of $n files are back" >&2; exit 1; }
  # Into a fresh quarantine, so that its manifest is as long as the first run's.
  relative_home="$home-relative"
  rm -rf "$relative_home" && mkdir -p "$relative_home"
  read -r relative_s relative_kb < <(cd "$bench_dir" && HOME=$relative_home measure "$scan" -q --quarantine "tree-$n")
  stored=$(find "$relative_home/Virus-Quarantine" -name '*.exe' | wc -l)
  [ "$stored" -eq "$n" ] || { echo "only $stored of $n files were quarantined from the relative folder" >&2; exit 1; }

  printf '%8d  %10s (%8s)  %10s (%8s)  %10s (%8s)   peak KiB: %s %s %s\n' "$n" \
    "$scan_s" "$(per_file "$scan_s" "$n")" "$quarantine_s" "$(per_file "$quarantine_s" "$n")" \
    "$restore_s" "$(per_file "$restore_s" "$n")" "$scan_kb" "$quarantine_kb" "$restore_kb"
  printf '%8s  relative folder: +quarantine %s s (%s ms/file), peak KiB %s (absolute: %s)\n' "" \
    "$relative_s" "$(per_file "$relative_s" "$n")" "$relative_kb" "$quarantine_kb"
  rm -rf "$tree" "$home" "$relative_home"
done

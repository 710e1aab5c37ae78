#!/usr/bin/env bash
# The scan's peak memory (maximum resident set, /usr/bin/time) on trees
# shaped to cost memory, for each report: the table, --json, --jsonl and
# --log. With DREVLIN_SCAN_BEFORE set to another build of drevlin-scan, its
# figures are printed beside this one's.
#
#   bench/scan-memory.sh                 # build drevlin-scan (release) and measure
#   DREVLIN_SCAN=... DREVLIN_SCAN_BEFORE=... bench/scan-memory.sh
#
# The trees (under BENCH_DIR, default /tmp/drevlin-memory, made once):
#   many   400,000 files in 400 folders: 20,000 hard links of one listed
#          image, the rest empty files
#   wide   one folder of 500,000 empty files
#   deep   2,000 hard links of one listed image, one per level of a chain
#          of folders with 255-byte names (a path of 512 KB at the bottom)
set -euo pipefail
cd "$(dirname "$0")/.."

bench_dir=${BENCH_DIR:-/tmp/drevlin-memory}
bash scripts/install-packages.sh bench time python3

scan=${DREVLIN_SCAN:-}
image_tool=${DREVLIN_WRITE_IMAGE:-}
if [ -z "$scan" ] || [ -z "$image_tool" ]; then
  cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DDREVLIN_BUILD_UI=OFF -DDREVLIN_BUILD_TESTS=ON \
    -DDREVLIN_BUILD_BENCH=ON >/dev/null
  cmake --build build-release --target drevlin-scan write_image -j 2 >/dev/null
  scan=${scan:-$PWD/build-release/src/cli/drevlin-scan}
  image_tool=${image_tool:-$PWD/build-release/bench/write_image}
fi
before=${DREVLIN_SCAN_BEFORE:-}

mkdir -p "$bench_dir"
image="$bench_dir/image.exe"
[ -f "$image" ] || "$image_tool" "$image"

python3 - "$bench_dir" "$image" <<'PY'
import os, sys
root, image = sys.argv[1], sys.argv[2]

def made(name):
    return os.path.exists(os.path.join(root, name + ".done"))

def done(name):
    open(os.path.join(root, name + ".done"), "w").close()

if not made("many"):
    tree = os.path.join(root, "many")
    for d in range(400):
        folder = os.path.join(tree, "d%03d" % d)
        os.makedirs(folder, exist_ok=True)
        for i in range(1000):
            path = os.path.join(folder, "f%04d.exe" % i)
            if i % 20 == 0:
                os.link(image, path)
            else:
                open(path, "w").close()
    done("many")

if not made("wide"):
    tree = os.path.join(root, "wide")
    os.makedirs(tree, exist_ok=True)
    for i in range(500000):
        open(os.path.join(tree, "entry-%06d" % i), "w").close()
    done("wide")

if not made("deep"):
    tree = os.path.join(root, "deep")
    os.makedirs(tree, exist_ok=True)
    fd = os.open(tree, os.O_RDONLY)
    name = "n" * 255
    for level in range(2000):
        os.mkdir(name, dir_fd=fd)
        inner = os.open(name, os.O_RDONLY, dir_fd=fd)
        os.close(fd)
        fd = inner
        os.link(image, "x.exe", dst_dir_fd=fd)
    os.close(fd)
    done("deep")
PY

# Peak resident memory of one run, in MiB.
peak() {
  # The exit status says whether something was listed: not a failure here.
  /usr/bin/time -o "$bench_dir/peak" -f "%M" "$@" >/dev/null 2>&1 || true
  awk '{ kb = $1 } END { printf "%.1f", kb / 1024 }' "$bench_dir/peak"
}

printf "%-6s %-8s %12s" tree report "MiB now"
[ -n "$before" ] && printf " %12s" "MiB before"
printf "\n"
for tree in many wide deep; do
  for report in table --json --jsonl --log; do
    args=(--quiet)
    [ "$report" = table ] || args+=("$report")
    printf "%-6s %-8s %12s" "$tree" "$report" "$(peak "$scan" "${args[@]}" "$bench_dir/$tree")"
    [ -n "$before" ] && printf " %12s" "$(peak "$before" "${args[@]}" "$bench_dir/$tree")"
    printf "\n"
    rm -f "$bench_dir/$tree/tolbrin.log"  # the same tree for every run
  done
done

#!/usr/bin/env bash
# Fuzzes the rating, the archive reader and the quarantine's manifest with
# libFuzzer (clang, AddressSanitizer, UBSan).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     each target for SECONDS (default 60)
#   scripts/fuzz.sh --build [TARGET...]       only builds the targets and writes the seeds
#   scripts/fuzz.sh --coverage [TARGET...]    line coverage of what the targets read, by the corpus so far
#   scripts/fuzz.sh --minimize [TARGET...]    merges the corpus so far into fuzz/corpus/ (to commit)
#
# Targets: rate_image_fuzz (a whole image, RateImage), version_info_fuzz
# (the version-information reader), archive_reader_fuzz (an archive read
# from memory, its members rated), quarantine_manifest_fuzz (reading
# manifest.jsonl) and user_lists_fuzz (allowed.txt and excluded.txt). The corpus grows in build-fuzz/corpus/, so a long
# session picks up where the last one stopped; every run starts from the
# committed regression corpus in fuzz/corpus/<target>/ and from seeds that
# the test fixtures' image builder and archive writer write. A finding (a
# crash, a bad read, a verdict that differs between the 2 MiB buffer and a
# buffer of the input's exact size, a manifest that does not read back as
# written, a member handed on that is no image in the window) is saved in
# build-fuzz/artifacts/ and makes the script fail. Each target runs on one
# core (libFuzzer's loop is single-threaded), so as many targets run side by
# side as there are cores, or DREVLIN_FUZZ_JOBS; each keeps its SECONDS.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

coverage=0
minimize=0
build_only=0
if [ "${1:-}" = "--coverage" ]; then
  coverage=1
  shift
elif [ "${1:-}" = "--build" ]; then
  build_only=1
  shift
elif [ "${1:-}" = "--minimize" ]; then
  minimize=1
  shift
fi
seconds=60
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(rate_image_fuzz version_info_fuzz archive_reader_fuzz quarantine_manifest_fuzz user_lists_fuzz); fi

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDREVLIN_FUZZ=ON \
  -DDREVLIN_BUILD_UI=OFF -DDREVLIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target make_fuzz_seeds "${targets[@]}" -j "$(nproc)"
"$build/fuzz/make_fuzz_seeds" "$build/seeds/rate_image_fuzz" "$build/seeds/version_info_fuzz" \
  "$build/seeds/archive_reader_fuzz"
mkdir -p "$build/seeds/quarantine_manifest_fuzz" "$build/seeds/user_lists_fuzz"
if ((build_only)); then exit 0; fi

# Where each target's inputs come from: the corpus it grows first (new
# inputs go there), then the committed regression corpus and the seeds.
inputs() {
  local t=$1
  mkdir -p "$build/corpus/$t" "fuzz/corpus/$t"
  echo "$build/corpus/$t" "fuzz/corpus/$t" "$build/seeds/$t"
}

if ((minimize)); then
  # Keeps the fewest inputs that reach all the coverage the regression
  # corpus and the grown corpus reach together (the seeds are written anew
  # for every run, so they need no place in it), each at most 64 KiB.
  for t in "${targets[@]}"; do
    read -r -a dirs <<<"$(inputs "$t")"
    fresh="$build/minimized/$t"
    rm -rf "$fresh"
    mkdir -p "$fresh"
    "$build/fuzz/$t" -merge=1 -max_len=65536 "$fresh" "fuzz/corpus/$t" "${dirs[0]}" >"$build/$t.merge.log" 2>&1
    rm -rf "fuzz/corpus/$t"
    mv "$fresh" "fuzz/corpus/$t"
    echo "fuzz: fuzz/corpus/$t holds $(ls "fuzz/corpus/$t" | wc -l) inputs"
  done
  exit 0
fi

if ((coverage)); then
  cov=build-fuzz-coverage
  CC=clang CXX=clang++ cmake -S . -B "$cov" -DCMAKE_BUILD_TYPE=Release -DDREVLIN_FUZZ=ON \
    -DDREVLIN_FUZZ_COVERAGE=ON -DDREVLIN_BUILD_UI=OFF -DDREVLIN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$cov" --target "${targets[@]}" -j 2
  rm -f "$cov"/*.profraw
  objects=()
  for t in "${targets[@]}"; do
    read -r -a dirs <<<"$(inputs "$t")"
    LLVM_PROFILE_FILE="$cov/$t.profraw" "$cov/fuzz/$t" -runs=0 "${dirs[@]}" >/dev/null 2>&1
    objects+=(-object "$cov/fuzz/$t")
  done
  llvm-profdata merge -sparse "$cov"/*.profraw -o "$cov/fuzz.profdata"
  llvm-cov report "${objects[@]:1}" -instr-profile="$cov/fuzz.profdata" src/rating/*.cpp src/rating/*.h \
    src/archive/*.cpp src/scan/quarantine_manifest.cpp src/scan/json_fields.cpp
  exit 0
fi

# One target's run; its summary or its fault is said when it ends.
fuzz_one() {
  local t=$1 log="$build/$1.log" dirs
  mkdir -p "$build/artifacts/$t"
  read -r -a dirs <<<"$(inputs "$t")"
  "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$build/artifacts/$t/" "${dirs[@]}" >"$log" 2>&1
}
said() {
  local t=$1 status=$2 log="$build/$1.log"
  if ((status == 0)); then
    echo "fuzz: $t ran ${seconds}s"
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
    grep -E '(DONE|INITED) +cov:' "$log" | tail -1 || true
  else
    failed=1
    echo "fuzz: $t FOUND A FAULT; its input is in $build/artifacts/$t/" >&2
    tail -60 "$log" >&2
  fi
}

jobs=${DREVLIN_FUZZ_JOBS:-$(nproc)}
((jobs >= 1)) || jobs=1
echo "fuzz: ${targets[*]} for ${seconds}s each, $jobs at a time"
failed=0
declare -A running=()  # process id -> target
reap() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  said "${running[$pid]}" "$status"
  unset "running[$pid]"
}
for t in "${targets[@]}"; do
  while ((${#running[@]} >= jobs)); do reap; done
  fuzz_one "$t" &
  running[$!]=$t
done
while ((${#running[@]} > 0)); do reap; done
exit "$failed"

#!/usr/bin/env bash
# Fuzzes the rating with libFuzzer (clang, AddressSanitizer, UBSan).
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     each target for SECONDS (default 60)
#   scripts/fuzz.sh --coverage [TARGET...]    line coverage of src/rating by the corpus so far
#
# Targets: rate_image_fuzz (a whole image, RateImage) and version_info_fuzz
# (the version-information reader). The corpus grows in build-fuzz/corpus/,
# so a long session picks up where the last one stopped; it starts from
# seeds that the test fixtures' image builder writes. A finding (a crash,
# a bad read, a verdict that differs between the 2 MiB buffer and a buffer
# of the input's exact size) is saved in build-fuzz/artifacts/ and makes
# the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

coverage=0
if [ "${1:-}" = "--coverage" ]; then
  coverage=1
  shift
fi
seconds=60
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
if ((${#targets[@]} == 0)); then targets=(rate_image_fuzz version_info_fuzz); fi

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDREVLIN_FUZZ=ON \
  -DDREVLIN_BUILD_UI=OFF -DDREVLIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target make_fuzz_seeds "${targets[@]}" -j 2
"$build/fuzz/make_fuzz_seeds" "$build/seeds/rate_image_fuzz" "$build/seeds/version_info_fuzz"

if ((coverage)); then
  cov=build-fuzz-coverage
  CC=clang CXX=clang++ cmake -S . -B "$cov" -DCMAKE_BUILD_TYPE=Release -DDREVLIN_FUZZ=ON \
    -DDREVLIN_FUZZ_COVERAGE=ON -DDREVLIN_BUILD_UI=OFF -DDREVLIN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$cov" --target "${targets[@]}" -j 2
  rm -f "$cov"/*.profraw
  objects=()
  for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t"
    LLVM_PROFILE_FILE="$cov/$t.profraw" "$cov/fuzz/$t" -runs=0 "$build/corpus/$t" "$build/seeds/$t" >/dev/null 2>&1
    objects+=(-object "$cov/fuzz/$t")
  done
  llvm-profdata merge -sparse "$cov"/*.profraw -o "$cov/fuzz.profdata"
  llvm-cov report "${objects[@]:1}" -instr-profile="$cov/fuzz.profdata" src/rating/*.cpp src/rating/*.h
  exit 0
fi

failed=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  echo "fuzz: $t for ${seconds}s"
  log="$build/$t.log"
  if "$build/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$build/artifacts/$t/" "$build/corpus/$t" "$build/seeds/$t" >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
    grep -E '(DONE|INITED) +cov:' "$log" | tail -1 || true
  else
    failed=1
    echo "fuzz: $t FOUND A FAULT; its input is in $build/artifacts/$t/" >&2
    tail -60 "$log" >&2
  fi
done
exit "$failed"

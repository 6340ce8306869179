#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each one, starting from its seeds in fuzz/seeds/<name>/.
#
#   fuzz/run.sh [SECONDS] [NAME...]   each fuzzer for SECONDS (default 60)
#   fuzz/run.sh --smoke               each fuzzer over its seeds plus a few thousand runs
#
# New inputs go to build-fuzz/corpus/<name>/ (kept between runs, never into
# fuzz/seeds); a crash or a broken property stops the script with the input
# saved as build-fuzz/artifacts/<name>-crash-* and a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD  # the fuzzers change their working folder: pass them absolute paths

smoke=0
seconds=60
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

if [ ! -f build-fuzz/build.ninja ]; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVO_FUZZ=ON \
    -DKAVO_BUILD_TESTS=OFF -DKAVO_WERROR="${KAVO_WERROR:-OFF}" -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
fi
if ! cmake --build build-fuzz -j"$(nproc)" --target fuzzers >build-fuzz/build.log 2>&1; then
  cat build-fuzz/build.log >&2
  exit 1
fi

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in fuzz/fuzz_*.cpp; do names+=("$(basename "$source" .cpp)"); done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/artifacts build-fuzz/logs
printf '%-20s %8s %12s %8s %8s\n' fuzzer seconds executions corpus "rss(MB)"
for name in "${names[@]}"; do
  corpus=$root/build-fuzz/corpus/$name
  mkdir -p "$corpus"
  if [ $smoke -eq 1 ]; then
    limits=(-runs=4000 -max_total_time=20)
  else
    limits=(-max_total_time="$seconds")
  fi
  log=build-fuzz/logs/$name.log
  start=$(date +%s)
  if ! "build-fuzz/$name" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=100000 \
      -dict="$root/fuzz/kavo.dict" -print_final_stats=1 -artifact_prefix="$root/build-fuzz/artifacts/$name-" \
      "$corpus" "$root/fuzz/seeds/$name" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "run.sh: $name failed; its input is in build-fuzz/artifacts/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")
  printf '%-20s %8s %12s %8s %8s\n' "$name" "$(($(date +%s) - start))" "$runs" \
    "$(find "$corpus" -type f | wc -l)" "$rss"
done

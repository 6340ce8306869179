#!/usr/bin/env bash
# The picture-link scanner alone (bench/scanner.cpp), in the RelWithDebInfo
# build that scripts/setup configures: GB/s on random bytes, HTML, a gallery
# page and hostile pages, each at a size and at twice that size.
#
#   bench/scanner.sh [MiB] [runs] [page]   (default 64 MiB, best of 5 runs, every page)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' build/CMakeCache.txt)
if [ "$type" != "RelWithDebInfo" ]; then
  echo "scanner.sh: build/ is a $type build; the figures are for RelWithDebInfo" >&2
fi
cmake --build build --target bench_scanner >/dev/null
exec build/bench_scanner "$@"

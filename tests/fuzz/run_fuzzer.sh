#!/usr/bin/env bash
# Builds the file host's libFuzzer target with clang (its own build folder) and fuzzes it.
# Usage: tests/fuzz/run_fuzzer.sh [seconds, default 300] [extra libFuzzer flags...]
# New inputs go to a scratch corpus; the seeds in tests/fuzz/corpus are only read.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-300}"
shift || true

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQIV_BUILD_BENCHMARKS=OFF -DQIV_WEB_TESTS=OFF -DQIV_DESKTOP_TESTS=OFF
fi
cmake --build "$build" --target qiv_file_host_fuzz

scratch="$build/tests/fuzz/corpus"
mkdir -p "$scratch"
"$build/tests/fuzz/qiv_file_host_fuzz" -max_total_time="$seconds" \
  -dict="$root/tests/fuzz/file_host.dict" -max_len=512 "$@" "$scratch" "$root/tests/fuzz/corpus"

#!/usr/bin/env bash
# Builds a libFuzzer target with clang (its own build folder) and fuzzes it.
# Usage: [FUZZ_TARGET=file_host|window_state] tests/fuzz/run_fuzzer.sh [seconds, default 300] [extra libFuzzer flags...]
# New inputs go to a scratch corpus; the seeds (tests/fuzz/corpus for the file host,
# tests/fuzz/window_state_corpus for the window-state reader) are only read.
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
target="${FUZZ_TARGET:-file_host}"
case "$target" in
  file_host) seeds="$root/tests/fuzz/corpus"; max_len=512 ;;
  window_state)
    seeds="$root/tests/fuzz/window_state_corpus"
    # The reader takes the file a buffer at a time: inputs up to three buffers long cross two
    # refills, where a token may be cut (the straddle_* seeds are cut there).
    buffer=$(sed -n 's/.*window_state_buffer_size = \(.*\);/\1/p' "$root/src/framework/components/window_state_reader.hpp")
    max_len=$((3 * buffer)) ;;
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac
cmake --build "$build" --target "qiv_${target}_fuzz"

scratch="$build/tests/fuzz/corpus-$target"
mkdir -p "$scratch"
"$build/tests/fuzz/qiv_${target}_fuzz" -max_total_time="$seconds" \
  -dict="$root/tests/fuzz/$target.dict" -max_len="$max_len" "$@" "$scratch" "$seeds"

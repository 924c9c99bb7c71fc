#!/usr/bin/env bash
# Builds everything and runs every test (unit, page and desktop) in one CTest run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
cd "$build"
# A page test that fails under a loaded machine's timing is run once more, and CTest's output
# names it; one that fails twice fails the run.
ctest --output-on-failure --parallel "${TEST_JOBS:-$(nproc)}" --timeout 600 --repeat until-pass:2 "$@"

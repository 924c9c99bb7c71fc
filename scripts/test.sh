#!/usr/bin/env bash
# Builds everything, then runs every test (unit, sanitizer, fuzz seeds, set-up, page and desktop)
# through scripts/run_tests.py, which tells which failed tests get a second try and what the last
# lines say; extra arguments go to its CTest run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
BUILD_DIR="${BUILD_DIR:-$root/build}" exec python3 "$root/scripts/run_tests.py" "$@"

#!/usr/bin/env bash
# Builds everything, then runs every test (unit, sanitizer, fuzz seeds, set-up, page and desktop)
# in one CTest run (scripts/run_tests.py; extra arguments go to that run). Only the page and
# desktop tests that failed, which a loaded machine's timing alone can fail, get a second try; any
# other test that fails once fails the run. The last lines name each test that passed only on its
# second try, with the first line of its first failure, and count every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
BUILD_DIR="${BUILD_DIR:-$root/build}" exec python3 "$root/scripts/run_tests.py" "$@"

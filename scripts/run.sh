#!/usr/bin/env bash
# Builds QIV and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
exec "$build/src/qiv"

#!/usr/bin/env bash
# Installs whatever the build and the tests need and is not there yet; quick when all is present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done < "$root/scripts/debian-packages.txt"

sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The machine's nodejs may bring its own npm (which Debian's npm package conflicts with).
if ! command -v npm >/dev/null; then
  $sudo apt-get install -y -qq --no-install-recommends npm
fi

# npm packages from the lock file; reinstall only when the lock changed since the last install.
stamp="$root/node_modules/.qiv-lock-stamp"
if [[ ! -f "$stamp" ]] || ! cmp -s "$root/package-lock.json" "$stamp"; then
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
  # With nothing to install npm makes no folder; the stamp still needs one.
  mkdir -p "$root/node_modules"
  cp "$root/package-lock.json" "$stamp"
fi

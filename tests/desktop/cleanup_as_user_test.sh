#!/usr/bin/env bash
# The cleanup test (cleanup_test.sh) run by a normal user runs, in a user namespace of its own,
# and does not skip, wherever that user can make one. Run as root, as CI does, it runs the cleanup
# test as the user nobody; run by a normal user, as that user.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The user reads the tests from a copy in a folder of its own: a clone of root's need not be open
# to it, and its folders are left as they are. /tmp is open to every user, where $TMPDIR may not be.
tmp=$(mktemp -d /tmp/qiv-cleanup-as-user.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
cp "$here/cleanup_test.sh" "$here/desktop_lib.sh" "$tmp/"
as_user=()
user=$(id -un)
if ((EUID == 0)); then
  user=nobody
  group=$(id -gn "$user") || fail "there is no user $user to run the cleanup test as"
  chown -R "$user:$group" "$tmp"
  as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups --reset-env)
fi
as_user+=(env TMPDIR="$tmp")

if ! reason=$("${as_user[@]}" unshare --user --map-root-user true 2>&1); then
  echo "SKIP: no user namespace can be made here as $user (${reason:-no reason given})"
  exit 77
fi

code=0
output=$("${as_user[@]}" bash "$tmp/cleanup_test.sh" 2>&1) || code=$?
echo "$output"
((code != 77)) || fail "the cleanup test skipped as $user, who can make a user namespace"
((code == 0)) || fail "the cleanup test failed as $user (exit code $code)"
echo "the cleanup test ran as $user and passed"

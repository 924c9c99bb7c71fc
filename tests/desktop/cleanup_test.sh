#!/usr/bin/env bash
# A desktop test's end stops what it started and still runs, and nothing else: a process of its
# that ended long before has given its pid back, and on a busy machine the system soon hands that
# pid to another process (another test's server or browser). Runs in a pid namespace of its own,
# where the pid that the next process gets can be chosen, so that a pid is surely handed on.
set -euo pipefail
if [[ "${1:-}" != inside ]]; then
  # Making a pid namespace takes root's rights; a normal user has them in a user namespace of its
  # own, where the system allows one. Where it allows neither, the test cannot run here.
  reasons=""
  for user_namespace in "" "--user --map-root-user"; do
    # shellcheck disable=SC2086 # the options are words of their own
    if reason=$(unshare $user_namespace --pid --fork --mount-proc true 2>&1); then
      exec unshare $user_namespace --pid --fork --mount-proc bash "$0" inside
    fi
    reasons+="${reasons:+; }${user_namespace:-without a user namespace}: ${reason:-no reason given}"
  done
  echo "SKIP: no pid namespace can be made here ($reasons)"
  exit 77
fi

lib="$(cd "$(dirname "$0")" && pwd)/desktop_lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkfifo "$tmp/go"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A test that started two processes: the first ended and was waited for, the second still runs
# when the test ends. It tells their pids, then waits until told to end.
QIV_EXE=/bin/sleep QIV_ARTIFACTS="$tmp/artifacts" bash -c '
  source "$1"
  start_app 0
  wait_app_exit
  ended=$APP_PID
  start_app 600
  echo "$ended $APP_PID" >"$2/pids"
  read -r <"$2/go"
' test "$lib" "$tmp" &
test_pid=$!

for _ in $(seq 300); do
  [[ -s "$tmp/pids" ]] && break
  sleep 0.1
done
read -r ended running <"$tmp/pids" || fail "the test did not start its processes"

# Another process takes the pid of the one that ended.
echo $((ended - 1)) >/proc/sys/kernel/ns_last_pid
sleep 600 &
other=$!
((other == ended)) || fail "the other process got pid $other, not $ended"
# The test ends only once that process runs sleep: until its exec it is a fork of this shell,
# which with an EXIT trap set catches SIGTERM, and a SIGTERM caught there is lost.
name=""
for _ in $(seq 600); do
  read -r name <"/proc/$other/comm" && [[ $name == sleep ]] && break
  sleep 0.05
done
[[ $name == sleep ]] || fail "the other process ($other) did not come to run sleep within 30 s"

echo >"$tmp/go"
wait "$test_pid" || true
for _ in $(seq 100); do
  kill -0 "$running" 2>/dev/null || break
  sleep 0.1
done

kill -0 "$running" 2>/dev/null && fail "the process the test started and left running ($running) is still there"
kill -0 "$other" 2>/dev/null || fail "the test's end killed process $other, which it did not start (its pid was once the test's)"
kill "$other"
echo "the test's end stopped its running process and left the one that took an old pid alone"

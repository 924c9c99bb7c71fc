#!/usr/bin/env bash
# A desktop test's end stops what it started and still runs, and nothing else: a process of its
# that ended long before has given its pid back, and on a busy machine the system soon hands that
# pid to another process (another test's server or browser). Runs in a pid namespace of its own,
# where the pid that the next process gets can be chosen, so that a pid is surely handed on.
set -euo pipefail
if [[ "${1:-}" != inside ]]; then
  exec unshare --pid --fork --mount-proc bash "$0" inside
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

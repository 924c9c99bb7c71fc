#!/usr/bin/env bash
# One QIV per profile. With QIV running, a task's edit open in it, a second start on the same
# profile ends at once with 0 and nothing on stderr, and brings the running window to the front
# with the keyboard focus, from behind another window and from minimised; nothing of the second
# start stays, and it writes no window state. Closed, the first keeps its window state and its
# edit (which the other window's focus ended), which the next start shows; nothing of QIV
# outlives it by 5 s. A running QIV that cannot be asked is named on stderr. Two profiles run side
# by side, each with its window, and a QIV killed with SIGKILL does not keep the next start from
# running.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/window_state_lib.sh"

task="Water the plants $$"
SOCKET="$PROFILE/instance.socket"

# qiv_processes: "pid comm" of every QIV process and WebKit helper that runs on this test's home.
qiv_processes() {
  local pid comm
  while read -r pid comm; do
    [[ $comm == qiv || $comm == WebKit* ]] || continue
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "HOME=$HOME" && echo "$pid $comm"
  done < <(ps -eo pid=,comm=)
  return 0
}
no_qiv_processes() { [[ -z "$(qiv_processes)" ]]; }

# start_again: QIV started once more on this profile, as from a launcher; waits for it to end and
# sets AGAIN_EXIT, its stderr in $AGAIN_STDERR.
AGAIN_RUNS=0
start_again() {
  local pid i
  AGAIN_RUNS=$((AGAIN_RUNS + 1))
  AGAIN_STDERR="$WORK/again.$AGAIN_RUNS"
  env --default-signal "$QIV_EXE" 2>"$AGAIN_STDERR" &
  pid=$!
  STARTED_PIDS+=("$pid")
  for i in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "the start on a profile in use still runs after 30 s, with $(xdotool search --all --onlyvisible --name '^QIV$' | wc -l) QIV windows"
  fi
  AGAIN_EXIT=0
  wait "$pid" || AGAIN_EXIT=$?
}

# expect_handed_over: the last start_again ended with 0 and wrote nothing to stderr.
expect_handed_over() {
  [[ -s "$AGAIN_STDERR" ]] && { cat "$AGAIN_STDERR" >&2; fail "the start on a profile in use wrote to stderr"; }
  [[ $AGAIN_EXIT == 0 ]] || fail "the start on a profile in use ended with $AGAIN_EXIT, not 0"
}

# wait_active WINDOW: openbox reports it as the active window, shown.
wait_active() {
  local i
  for i in $(seq 100); do
    [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]] && xwininfo -id "$1" | grep -q IsViewable && return 0
    sleep 0.1
  done
  fail "window $1 did not come to the front: the active window is $(xdotool getactivewindow 2>/dev/null), $(xwininfo -id "$1" | grep 'Map State')"
}

start_display
rm -f "$STATE"
start_app
FIRST_PID=$APP_PID
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/1-started.png"
add_task "$window" "$task"
edit_in_place "$window" " edited"
remember_helpers
first_processes=$(qiv_processes)

# Another window in front, with the focus.
xmessage -geometry 600x400+100+100 "in front" &
STARTED_PIDS+=("$!")
other=""
for i in $(seq 300); do
  other=$(xdotool search --onlyvisible --class Xmessage 2>/dev/null | head -n1 || true)
  [[ -n "$other" ]] && break
  sleep 0.1
done
[[ -n "$other" ]] || fail "xmessage showed no window"
activate "$other"
start_again
expect_handed_over
wait_active "$window"
settled_screenshot "$window" "$ARTIFACTS/3-in-front.png"

# Minimised.
xdotool windowminimize "$window"
for i in $(seq 100); do
  xwininfo -id "$window" | grep -q IsViewable || break
  sleep 0.1
done
xwininfo -id "$window" | grep -q IsViewable && fail "the window did not minimise"
start_again
expect_handed_over
wait_active "$window"

# Nothing of the later starts stays, and they wrote nothing of their own.
[[ "$(qiv_processes)" == "$first_processes" ]] ||
  fail "processes on this profile: $(qiv_processes | tr '\n' ' '), not the first's $(tr '\n' ' ' <<<"$first_processes")"
[[ $(xdotool search --all --onlyvisible --name '^QIV$' | wc -l) == 1 ]] || fail "more than one QIV window"
[[ -e "$STATE" ]] && fail "a start on a profile in use wrote the window state: $(cat "$STATE")"

# A running QIV whose socket is gone cannot be asked: the start says why, and changes nothing.
mv "$SOCKET" "$WORK/socket"
start_again
[[ $AGAIN_EXIT == 101 ]] || fail "the start that cannot reach the running QIV ended with $AGAIN_EXIT"
grep -qF "QIV is already running on this profile, but its window could not be brought to the front: cannot connect to $SOCKET: No such file or directory" "$AGAIN_STDERR" ||
  fail "the start that cannot reach the running QIV said: $(cat "$AGAIN_STDERR")"
mv "$WORK/socket" "$SOCKET"
[[ -e "$STATE" ]] && fail "the start that cannot reach the running QIV wrote the window state"

# The first's own size, to find in the window state it writes.
xdotool windowsize "$window" 1000 720
wait_size "$window" 1000 720
close_window "$window"
expect_exit 0
expect_no_stderr
wait_for 5 no_qiv_processes || fail "5 s after exit, still running: $(qiv_processes | tr '\n' ' ')"
[[ "$(record width) $(record height)" == "1000 720" ]] || fail "window state: $(cat "$STATE")"
grep -qF "\"text\":\"$task edited\"" <<<"$(stored_value qiv-store)" ||
  fail "the edit is not in the stored store: $(stored_value qiv-store)"

# The next start shows the edit, killed with SIGKILL it leaves its lock and socket behind, and
# the start after that still runs.
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/4-restarted.png"
remember_helpers
kill -KILL "$APP_PID"
wait_app_exit
[[ -S "$SOCKET" ]] || fail "the killed QIV left no socket, so this case tests nothing"
wait_helpers_gone
start_app
window=$(wait_window QIV)
grep -qF "\"text\":\"$task edited\"" <<<"$(stored_value qiv-store)" || fail "the edit did not come back"

# Another profile beside it: its own window.
(
  export HOME="$WORK/other-home" XDG_DATA_HOME="$WORK/other-home/.local/share"
  export XDG_CONFIG_HOME="$WORK/other-home/.config" XDG_CACHE_HOME="$WORK/other-home/.cache"
  mkdir -p "$HOME"
  exec env --default-signal "$QIV_EXE"
) 2>"$WORK/other.stderr" &
other_pid=$!
STARTED_PIDS+=("$other_pid")
other_window=""
for i in $(seq 300); do
  other_window=$(xdotool search --all --onlyvisible --pid "$other_pid" --name '^QIV$' 2>/dev/null | head -n1 || true)
  [[ -n "$other_window" ]] && break
  kill -0 "$other_pid" 2>/dev/null || fail "QIV on another profile ended: $(cat "$WORK/other.stderr")"
  sleep 0.1
done
[[ -n "$other_window" ]] || fail "QIV on another profile showed no window"
kill -0 "$APP_PID" || fail "QIV on this profile ended beside another profile's"
xwininfo -id "$window" | grep -q IsViewable || fail "this profile's window went beside another profile's"

close_window "$window"
expect_exit 0
expect_no_stderr
APP_PID=$other_pid
APP_STDERR="$WORK/other.stderr"
close_window "$other_window"
expect_exit 0
expect_no_stderr
echo "PASS"

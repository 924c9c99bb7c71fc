#!/usr/bin/env bash
# The window manager ends and another takes its place while the window is being moved: its frame
# window goes away between two of the shell's queries about it. The app keeps running through
# every round, ends with 0 when closed, and writes the place the window was last moved to.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/window_state_lib.sh"
: "${QIV_WINDOW_PING:?QIV_WINDOW_PING names the helper that pings a window}"

# Whether the frame goes between two of the shell's queries is chance: a hundred rounds meet it
# in about every second run (the frame-place test, desktop_x11_frame, meets it every time).
ROUNDS=${QIV_WM_ROUNDS:-100}

start_display
# start_display started openbox last.
WM_PID=${STARTED_PIDS[-1]}

# framed WINDOW: whether a window manager has put the window into a frame of its own.
framed() { ! xwininfo -children -id "$1" 2>/dev/null | grep -q 'Parent window id: .*(the root window)'; }

# wait_wm_ended PID: until the window manager with that pid has gone.
wait_wm_ended() {
  local i
  for i in $(seq 300); do
    kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null || true; return 0; }
    sleep 0.05
  done
  fail "openbox $1 did not end"
}

# wait_wm_ready WINDOW: until the window manager that came last has framed the window.
wait_wm_ready() {
  local i
  for i in $(seq 400); do
    framed "$1" && return 0
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox ended (log: $(cat "$WORK/openbox.log"))"
    sleep 0.05
  done
  fail "no window manager framed the window again (openbox log: $(cat "$WORK/openbox.log"))"
}

# restart_wm ROUND: ends openbox and starts another, in one of three ways by the round: one that
# replaces it, a gentle end and a kill (the X server then takes its frames away itself).
restart_wm() {
  local old=$WM_PID
  case $(($1 % 3)) in
    0)
      openbox --replace >>"$WORK/openbox.log" 2>&1 &
      WM_PID=$!
      STARTED_PIDS+=("$WM_PID")
      wait_wm_ended "$old"
      ;;
    1 | 2)
      if (($1 % 3 == 1)); then kill "$old"; else kill -9 "$old"; fi
      wait_wm_ended "$old"
      openbox >>"$WORK/openbox.log" 2>&1 &
      WM_PID=$!
      STARTED_PIDS+=("$WM_PID")
      ;;
  esac
  wait_wm_ready "$window"
}

# move_back_and_forth: moves the window back and forth, whoever manages it at the time, until the
# file $STOP_MOVING is there. Each batch is many moves chained on one xdotool's command line, so
# that they follow each other closely; it ends at a mark of its own, and the next one starts once
# the frame stands at the mark and the app has answered a ping sent after that: the window manager
# and the app have then handled every move of it. Moves sent without waiting pile up in their
# queues faster than a loaded machine works them off: the window manager then makes way for the
# next one only after that one has given up waiting, and the app comes to Alt+F4 only after
# openbox has given up its ping and put its prompt to end the app in front of the window.
move_back_and_forth() {
  local mark=100 i
  until [[ -e $STOP_MOVING ]]; do
    mark=$((mark == 100 ? 101 : 100))
    xdotool "${moves[@]}" windowmove "$window" "$mark" 100 2>/dev/null || true
    # A move sent to a window manager that ends before it acts on it is lost: it is sent again.
    for ((i = 1; ; i++)); do
      [[ "$(frame "$window" 2>/dev/null)" == "$mark 100 "* ]] && break
      ((i % 20)) || xdotool windowmove "$window" "$mark" 100 2>/dev/null || true
      sleep 0.05
    done
    "$QIV_WINDOW_PING" "$window" || return 0
  done
}

# stop_moving: waits for the batch under way, then for the mover's end.
stop_moving() {
  local i
  touch "$STOP_MOVING"
  for i in $(seq 1200); do
    kill -0 "$MOVER" 2>/dev/null || { wait "$MOVER" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  fail "the window manager or the app had not worked off the last moves after 120 s"
}

start_app
window=$(wait_window QIV)

read -ra moves <<<"$(for i in $(seq 100); do printf 'windowmove %s 40 60 windowmove %s 220 140 ' "$window" "$window"; done)"
STOP_MOVING="$WORK/stop-moving"
move_back_and_forth &
MOVER=$!
STARTED_PIDS+=("$MOVER")

for round in $(seq "$ROUNDS"); do
  restart_wm "$round"
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    wait "$APP_PID" || APP_EXIT=$?
    cat "$APP_STDERR" >&2
    fail "the app ended with ${APP_EXIT:-0} in round $round of the window manager's restarts"
  fi
done
stop_moving

# The window is still the app's and still follows: a last move is what the file keeps.
window=$(wait_window QIV)
xdotool windowmove "$window" 150 110
wait_frame "$window" "150 110 900 700"
close_window "$window"
expect_exit 0
expect_no_stderr
[[ "$(record x) $(record y) $(record width) $(record height)" == "150 110 900 700" ]] ||
  fail "record after the restarts: $(tr -d "\n " <"$STATE")"
echo "PASS"

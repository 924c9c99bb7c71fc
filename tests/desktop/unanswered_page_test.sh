#!/usr/bin/env bash
# A page whose web process does not answer (stopped here, as a page hung for good would be) does
# not keep the app, or anything of it, running. The first argument says how the app is ended:
#   close          Alt+F4: after its bound the app ends the web process itself and exits with 0;
#                  within 5 s of that exit none of its processes remains.
#   second-signal  SIGTERM twice: the first asks the page to finish, the second ends the app at
#                  once, before the bound, by the signal's default action.
source "$(dirname "$0")/desktop_lib.sh"

how=${1:?close or second-signal}
STATE="$XDG_CONFIG_HOME/com.quillbarrow.qiv/.window-state.json"

# descendants PID: every process below PID, children first.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# alive PID: the process runs, or is stopped; one that ended and waits to be reaped has gone.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ -n "$state" && $state != Z* ]]
}

# remaining PID...: those of the processes that are still alive, with their names.
remaining() {
  local pid
  for pid in "$@"; do alive "$pid" && ps -o pid=,stat=,args= -p "$pid" | cut -c1-100; done
  return 0
}

# caught PID SIGNAL: the process has a handler of its own for the signal.
caught() {
  local mask
  mask=$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n "$mask" ]] && (((0x$mask >> ($(kill -l "$2") - 1)) & 1))
}

start_display
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/1-started.png"
web=$(pgrep -P "$APP_PID" -f WebKitWebProcess | head -n1)
[[ -n "$web" ]] || fail "the app has no web process"
mapfile -t helpers < <(descendants "$APP_PID")
kill -STOP "$web"
# The stopped process is the test's to end whatever happens.
trap 'kill -KILL "$web" 2>/dev/null || true; cleanup' EXIT

case $how in
  close)
    rm -f "$STATE"
    close_window "$window"
    expect_exit 0
    exited=$SECONDS
    for i in $(seq 50); do
      [[ -z "$(remaining "${helpers[@]}")" ]] && break
      sleep 0.1
    done
    left=$(remaining "${helpers[@]}")
    [[ -z "$left" ]] || fail "$((SECONDS - exited)) s after the app's exit its processes still run: $left"
    expect_no_stderr
    grep -q '"main"' "$STATE" 2>/dev/null || fail "no window state was written at exit"
    ;;
  second-signal)
    caught "$APP_PID" TERM || fail "the app does not catch SIGTERM"
    kill -TERM "$APP_PID"
    # The app has taken the first once it no longer catches the signal.
    for i in $(seq 600); do
      caught "$APP_PID" TERM || break
      sleep 0.05
    done
    caught "$APP_PID" TERM && fail "the app did not take the first SIGTERM within 30 s"
    kill -TERM "$APP_PID"
    wait_app_exit
    # Ended by the signal itself: the bound's close would have ended it with 0.
    expect_exit 143
    ;;
  *) fail "no way to end the app named '$how'" ;;
esac
echo "PASS"

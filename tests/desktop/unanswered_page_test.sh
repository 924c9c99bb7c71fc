#!/usr/bin/env bash
# A page whose web process does not answer (stopped here, as a page hung for good would be) does
# not keep the app, or anything of it, running. The first argument says how the app is ended:
#   close          Alt+F4: after its bound the app ends the web process itself and exits with 0;
#                  within 5 s of that exit none of its processes remains.
#   second-signal  SIGINT, as from Ctrl+C, starts the close, which waits for the page (the app is
#                  built with a bound of minutes); the SIGHUP and SIGTERM that follow wait for it
#                  too, as a terminal's second hangup or a logout's would, and a second SIGINT ends
#                  the app at once, by the signal's default action.
source "$(dirname "$0")/desktop_lib.sh"

how=${1:?close or second-signal}
STATE="$XDG_CONFIG_HOME/com.quillbarrow.qiv/.window-state.json"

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
    expect_gone_after_exit "${helpers[@]}"
    expect_no_stderr
    grep -q '"main"' "$STATE" 2>/dev/null || fail "no window state was written at exit"
    ;;
  second-signal)
    caught "$APP_PID" INT || fail "the app does not catch SIGINT"
    kill -INT "$APP_PID"
    # The app has taken the first once it no longer catches the signal.
    wait_for 30 not caught "$APP_PID" INT || fail "the app did not take the first SIGINT within 30 s"
    for signal in HUP TERM; do
      kill -s "$signal" "$APP_PID"
      # Taken once no longer pending: its default action would have ended the app by then.
      wait_for 30 not signal_in "$APP_PID" ShdPnd "$signal" || fail "the app did not take SIG$signal within 30 s"
      if gone "$APP_PID"; then
        wait_app_exit
        fail "SIG$signal during the close ended the app with exit code $APP_EXIT"
      fi
    done
    kill -INT "$APP_PID"
    wait_app_exit
    # Ended by the signal itself: the close still waits for its page.
    expect_exit 130
    ;;
  *) fail "no way to end the app named '$how'" ;;
esac
echo "PASS"

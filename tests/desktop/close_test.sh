#!/usr/bin/env bash
# A task's text edited in place and still in its field when the window closes is kept: the page
# ends the edit before the window goes, whichever way it is closed (the first argument: alt-f4,
# close-box or wm-close), and when the system asks the app to end instead (sigterm as at a
# session's end or a stop, sighup as when its terminal closes, sigint as from Ctrl+C), to the app
# alone or, as a terminal does, to its whole process group with WebKit's helpers (group-sighup,
# group-sigint). A signal that the app was started ignoring, as nohup's SIGHUP or a background
# job's SIGINT, stays ignored when it comes to the whole group, and WebKit's helpers live on through
# it, before Alt+F4 closes the window (ignored-group-sighup, ignored-group-sigint). The process
# still ends with code 0 after writing the window state, and the next start shows the edited text.
source "$(dirname "$0")/desktop_lib.sh"

how=${1:?alt-f4, close-box, wm-close, sigterm, sighup, sigint, group-sighup, group-sigint, ignored-group-sighup or ignored-group-sigint}
[[ $how == *group-* ]] && APP_OWN_GROUP=1
if [[ $how == ignored-* ]]; then
  ignored=${how#ignored-group-sig}
  APP_IGNORED_SIGNAL=${ignored^^}
fi
task="Call the bank $$"
STATE="$XDG_CONFIG_HOME/com.quillbarrow.qiv/.window-state.json"

# close_as WINDOW: closes the window the way this test is about; sets APP_EXIT.
close_as() {
  # Openbox grabs the keyboard for Alt+F4, which takes the focus from the page first: there the
  # edit ends by its blur too, and only its write is left to the close.
  if [[ $how == alt-f4 ]]; then
    close_window "$1"
    return
  fi
  if [[ $how == ignored-* ]]; then
    ignored_by_all
    close_window "$1"
    return
  fi
  remember_helpers
  case $how in
    close-box)
      # Openbox draws the close box at the right end of the title bar above the content.
      local x y top
      read -r x y <<<"$(origin "$1")"
      top=$(xprop -id "$1" _NET_FRAME_EXTENTS | awk -F', ' '{print $3}')
      import -window root -crop "920x$((top + 10))+$((x - 10))+$((y - top))" +repage "$ARTIFACTS/title-bar.png"
      click_window "$1" $((900 - 9)) $((-top / 2))
      ;;
    wm-close) wmctrl -i -c "$1" ;;
    sigterm | sighup | sigint) kill -s "${how^^}" "$APP_PID" ;;
    group-sighup | group-sigint) kill -s "${how#group-}" -- "-$APP_PID" ;;
    *) fail "no way to close named '$how'" ;;
  esac
  wait_app_exit
}

# ignored_by_all: the app's whole group gets the signal that the app was started ignoring; the
# app still ignores it, and its helpers hold it back and live on.
ignored_by_all() {
  local signal=$APP_IGNORED_SIGNAL helper
  signal_in "$APP_PID" SigIgn "$signal" || fail "the app was not started ignoring SIG$signal"
  remember_helpers
  kill -s "$signal" -- "-$APP_PID"
  for helper in "${APP_HELPERS[@]}"; do
    wait_for 30 held_or_gone "$helper" "$signal" || fail "the helper $helper took no SIG$signal within 30 s"
    alive "$helper" || fail "SIG$signal to the group ended the app's helper $helper"
  done
  alive "$APP_PID" || fail "SIG$signal to the group ended the app"
  signal_in "$APP_PID" SigIgn "$signal" || fail "the app no longer ignores SIG$signal"
}

start_display
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/1-started.png"
add_task "$window" "$task"
edit_in_place "$window" " edited"
rm -f "$STATE"

close_as "$window"
expect_exit 0
expect_no_stderr
wait_helpers_gone
store=$(stored_value qiv-store)
grep -qF "\"text\":\"$task edited\"" <<<"$store" || fail "the edited text is not in the stored store: $store"
grep -q '"main"' "$STATE" 2>/dev/null || fail "no window state was written at exit"

expect_kept_after_restart "\"text\":\"$task edited\""
echo "PASS"

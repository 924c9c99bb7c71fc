#!/usr/bin/env bash
# Without WebKitGTK's web process the app shows the error dialog and ends with 101, without
# touching the window-state file, whether the dialog is answered (the first argument: ok) or the
# app is asked to end while it is up (sigterm); then nothing of the app remains 5 s after its exit.
# QIV_EXE is a test build that probes a path where no web process is.
source "$(dirname "$0")/desktop_lib.sh"

how=${1:?ok or sigterm}
STATE="$XDG_CONFIG_HOME/com.quillbarrow.qiv/.window-state.json"
mkdir -p "$(dirname "$STATE")"
saved='{"main":{"width":700,"height":500,"x":40,"y":30,"prev_x":0,"prev_y":0,"maximized":false,"visible":true,"decorated":true,"fullscreen":false}}'
printf '%s' "$saved" >"$STATE"

start_display
start_app
dialog=$(wait_window Error)
settled_screenshot "$dialog" "$ARTIFACTS/dialog.png"
if xdotool search --all --onlyvisible --pid "$APP_PID" --name '^QIV$' >/dev/null 2>&1; then
  fail "the main window is shown beside the dialog"
fi
mapfile -t processes < <(app_tree)
case $how in
  ok)
    activate "$dialog"
    xdotool key Return
    ;;
  sigterm) kill -TERM "$APP_PID" ;;
  *) fail "no way to end the dialog named '$how'" ;;
esac
wait_app_exit
expect_exit 101
expect_gone_after_exit "${processes[@]}"
grep -qx 'Failed to setup app: the WebKitGTK runtime is not installed' "$APP_STDERR" ||
  fail "unexpected stderr: $(cat "$APP_STDERR")"
(($(wc -l <"$APP_STDERR") == 1)) || fail "more than the one line on stderr: $(cat "$APP_STDERR")"
[[ "$(cat "$STATE")" == "$saved" ]] || fail "the window-state file changed: $(cat "$STATE")"
echo "PASS"

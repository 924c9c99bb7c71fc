#!/usr/bin/env bash
# Without WebKitGTK's web process the app shows the error dialog and, after OK, ends with 101.
# QIV_EXE is a test build that probes a path where no web process is.
source "$(dirname "$0")/desktop_lib.sh"

start_display
start_app
dialog=$(wait_window Error)
settled_screenshot "$dialog" "$ARTIFACTS/dialog.png"
if xdotool search --all --onlyvisible --pid "$APP_PID" --name '^QIV$' >/dev/null 2>&1; then
  fail "the main window is shown beside the dialog"
fi
activate "$dialog"
xdotool key Return
wait_app_exit
expect_exit 101
grep -qx 'Failed to setup app: the WebKitGTK runtime is not installed' "$APP_STDERR" ||
  fail "unexpected stderr: $(cat "$APP_STDERR")"
echo "PASS"

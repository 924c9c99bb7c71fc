#!/usr/bin/env bash
# SIGTERM ends the app while a dialog that runs a loop of its own is up, with a task's inline edit
# opened before the dialog: the edit is kept, the window state is written, the exit code is 0,
# nothing is written to stderr, and within 5 s of the exit none of the app's processes remains.
# The first argument names the dialog:
#   export-failure    the error dialog after an export to a file that cannot be written
#   replace-question  the save dialog's question before it replaces a file
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/file_chooser_lib.sh"

under=${1:?export-failure or replace-question}
task="Call the bank $$"
STATE="$XDG_CONFIG_HOME/com.quillbarrow.qiv/.window-state.json"

start_display
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/1-started.png"
add_task "$window" "$task"
[[ $under == replace-question ]] && : >"$BACKUP"

# The click on Export takes the focus from the open field, which ends the edit as a blur does.
edit_in_place "$window" " edited"
settled_screenshot "$window" "$ARTIFACTS/2-editing.png"
open_save_dialog "$ARTIFACTS/3-save-dialog.png"
case $under in
  export-failure)
    xdotool key ctrl+a
    xdotool type --delay 15 "/proc/qiv-backup.json"
    xdotool key Return
    shown=$(wait_window "Error")
    ;;
  replace-question)
    xdotool key Return
    wait_shown "" || fail "saving over the backup did not ask"
    shown=$dialog
    ;;
  *) fail "no dialog named '$under'" ;;
esac
settled_screenshot "$shown" "$ARTIFACTS/4-dialog.png"

rm -f "$STATE"
mapfile -t processes < <(app_tree)
kill -TERM "$APP_PID"
wait_app_exit
expect_exit 0
expect_gone_after_exit "${processes[@]}"
expect_no_stderr
grep -q '"main"' "$STATE" 2>/dev/null || fail "no window state was written at exit"
[[ $under == replace-question && -s "$BACKUP" ]] && fail "the unanswered question replaced the backup"

expect_kept_after_restart "\"text\":\"$task edited\""
echo "PASS"

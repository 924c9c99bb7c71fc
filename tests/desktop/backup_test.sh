#!/usr/bin/env bash
# Export opens the save dialog on the downloads folder with the backup's name; Enter saves the
# page's backup there; saving over it asks first, and a cancelled dialog saves nothing; a file
# that cannot be written is told in a dialog. Import opens the picker, and the chosen backup
# replaces the data after the page's confirmation and is still there after a restart.
source "$(dirname "$0")/desktop_lib.sh"

source "$(dirname "$0")/file_chooser_lib.sh"

# The page's backup of what it stores now: the store with the counter at its largest task id.
expected_backup() {
  stored_value qiv-store | node -e '
    const store = JSON.parse(require("fs").readFileSync(0, "utf8"));
    const ids = Object.entries(store).filter(([k]) => k !== "recurring").flatMap(([, d]) => d.tasks.map((t) => t.id));
    process.stdout.write(JSON.stringify({ version: 2, globalTaskIdCounter: Math.max(0, ...ids), store }, null, 2));'
}

first="Water the plants $$"
second="Call the bank $$"
start_display
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/1-started.png"
add_task "$window" "$first"

# Export: the dialog opens on the downloads folder with the name, and Enter saves there.
open_save_dialog "$ARTIFACTS/2-save-dialog.png"
xdotool key Return
wait_gone "Save File"
wait_file "$BACKUP" "$first"
cmp <(expected_backup) "$BACKUP" || fail "the saved file is not the page's backup: $(cat "$BACKUP")"
saved_first=$(cat "$BACKUP")

# A second export of the same name asks before replacing: no keeps the file, yes replaces it.
add_task "$window" "$second"
open_save_dialog
xdotool key Return
# The question is a dialog of its own, without a title, over the save dialog.
wait_shown "" || fail "saving over the first backup did not ask"
settled_screenshot "$dialog" "$ARTIFACTS/3-replace-question.png"
xdotool key Escape
wait_gone ""
(($(app_windows "Save File") == 1)) || fail "declining to replace closed the save dialog"
[[ "$(cat "$BACKUP")" == "$saved_first" ]] || fail "declining to replace changed the file"
xdotool key Return
wait_shown "" || fail "saving over the backup again did not ask"
# The question's default answer is Replace.
xdotool key Return
wait_gone "Save File"
wait_file "$BACKUP" "$second"
cmp <(expected_backup) "$BACKUP" || fail "the replaced file is not the page's backup"

# A cancelled dialog saves nothing. The app answers the page's calls in turn: once the next
# export's dialog is open, anything the cancelled one would have written is there.
before=$(ls -l --time-style=+%s.%N "$DOWNLOADS")
open_save_dialog
xdotool key Escape
wait_gone "Save File"
open_save_dialog
[[ "$(ls -l --time-style=+%s.%N "$DOWNLOADS")" == "$before" ]] || fail "a cancelled export changed the downloads folder"

# A file that cannot be written, even by root, is told in an error dialog.
xdotool key ctrl+a
xdotool type --delay 15 "/proc/qiv-backup.json"
xdotool key Return
error=$(wait_window "Error")
settled_screenshot "$error" "$ARTIFACTS/4-save-failed.png"
xdotool key Return
wait_gone "Error"

# Import: the picker shows only JSON files; the chosen backup replaces the data once confirmed.
imported="Imported task $$"
printf '{"version":2,"globalTaskIdCounter":7,"store":{"%s":{"tasks":[{"id":7,"text":"%s","completed":true}]}}}' \
  "$(date +%F)" "$imported" >"$DOWNLOADS/chosen.json"
# Sorted first, this file would be the one chosen below if the picker showed it.
echo "not a backup" >"$DOWNLOADS/a-notes.txt"
screenshot "$window" "$WORK/before-import.png"
click_at "${IMPORT_AT[@]}"
picker=$(wait_window "Select File")
settled_screenshot "$picker" "$WORK/picker-opened.png"
# The places list's Downloads entry, by mouse (typed_import_test.sh types the path instead).
click_window "$picker" 73 129
# The folder opens with its first file selected (the list's first row in the selection's blue);
# Enter opens it.
wait_pixels "$picker" 600x20+400+74 'b - r > 0.4' '> 4000' || fail "the picker selected no file in Downloads"
settled_screenshot "$picker" "$ARTIFACTS/5-picker.png"
xdotool key Return
wait_gone "Select File"
wait_middle "$window" "$WORK/before-import.png" OPEN "$ARTIFACTS/6-confirmation.png"
# Nothing changes before the answer; the dialog opens with Cancel focused, the arrow moves on.
grep -qF "$imported" <<<"$(stored_value qiv-store)" && fail "the import was stored before it was confirmed"
xdotool key Right
xdotool key Return
wait_stored qiv-store "\"text\":\"$imported\""
grep -qF "$first" <<<"$(stored_value qiv-store)" && fail "the imported backup did not replace the data"
click_at 450 680
settled_screenshot "$window" "$ARTIFACTS/7-imported.png"
# A day of done tasks: the streak line's fire mark is drawn in colour; without an emoji font it
# is an empty box in the line's green.
warm=$(count_pixels "$ARTIFACTS/7-imported.png" 300x24+300+194 'r - b > 0.45')
((warm > 30)) || fail "the streak's mark is not drawn in colour ($warm warm pixels)"
close_window "$window"
expect_exit 0
expect_no_stderr

wait_helpers_gone
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/8-restarted.png"
grep -qF "\"text\":\"$imported\"" <<<"$(stored_value qiv-store)" || fail "the imported data is gone after a restart"
expect_like "$ARTIFACTS/7-imported.png" "$ARTIFACTS/8-restarted.png"
close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

#!/usr/bin/env bash
# Import by a typed path, as a user who knows where the backup lies: in the picker Ctrl+L opens
# the location field, the backup's path and Enter choose it, and once confirmed the backup
# replaces the data. Nothing is written to stderr on the way, in any of six imports in a row.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/file_chooser_lib.sh"

start_display
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$WORK/before-import.png"
for round in 1 2 3 4 5 6; do
  imported="Imported task $round $$"
  backup="$DOWNLOADS/backup-$round.json"
  printf '{"version":2,"globalTaskIdCounter":%d,"store":{"%s":{"tasks":[{"id":%d,"text":"%s","completed":false}]}}}' \
    "$round" "$(date +%F)" "$round" "$imported" >"$backup"
  click_at "${IMPORT_AT[@]}"
  picker=$(wait_window "Select File")
  settled_screenshot "$picker" "$ARTIFACTS/$round-1-picker.png"
  # Typed as a user does, once the location field shows.
  xdotool key ctrl+l
  settled_screenshot "$picker" "$ARTIFACTS/$round-2-location.png"
  xdotool type --delay 15 "$backup"
  settled_screenshot "$picker" "$ARTIFACTS/$round-3-typed.png"
  xdotool key Return
  wait_gone "Select File"
  wait_middle "$window" "$WORK/before-import.png" OPEN "$ARTIFACTS/$round-4-confirmation.png"
  # The confirmation opens with Cancel focused; the arrow moves on to the import.
  xdotool key Right
  xdotool key Return
  wait_stored qiv-store "\"text\":\"$imported\""
  settled_screenshot "$window" "$WORK/before-import.png"
  if [[ -s "$APP_STDERR" ]]; then
    cat "$APP_STDERR" >&2
    fail "import $round by a typed path wrote to stderr"
  fi
done
close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

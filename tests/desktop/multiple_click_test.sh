#!/usr/bin/env bash
# A double click on a day's header in the week view, in the real window: the first click opens
# that day, and the second, landing on the day's list drawn under the pointer by then, ticks
# nothing there.
source "$(dirname "$0")/desktop_lib.sh"

# A long double-click time, so that a loaded machine still hands the page both clicks as one
# double click rather than as two single ones.
printf 'gtk-double-click-time=2000\n' >>"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

# In the 900 x 700 window: a point of the week board's fourth column's header (Thursday's) that the
# day view's first task row, its label's middle, covers once the day holds a few tasks; and the
# Week tab beside the Day tab.
HEADER_X=443
HEADER_Y=328
WEEK_TAB_X=402
WEEK_TAB_Y=131
WEEK_TAB=40x10+382+126

# click_at WINDOW X Y COUNT: COUNT clicks at the window's point, the pointer moved in screen
# coordinates.
click_at() {
  local info left top
  info=$(xwininfo -id "$1")
  left=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  top=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  xdotool mousemove $((left + $2)) $((top + $3)) click --repeat "$4" --delay 30 1
}

start_display
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/1-started.png"
activate "$window"

# Today's week holds Thursday in its fourth column: the day view moves there by the arrow keys.
weekday=$(date +%u)
steps=$((4 - weekday))
thursday=$(date -d "$steps days" +%F)
xdotool key Escape
if ((steps > 0)); then
  xdotool key --delay 50 $(printf 'Right %.0s' $(seq "$steps"))
elif ((steps < 0)); then
  xdotool key --delay 50 $(printf 'Left %.0s' $(seq $((-steps))))
fi

# The field keeps the focus after each Enter.
add_task "$window" "Task 1"
for n in 2 3 4 5 6; do
  xdotool type --delay 15 "Task $n"
  xdotool key Return
  wait_stored qiv-store "\"text\":\"Task $n\""
done
settled_screenshot "$window" "$ARTIFACTS/2-tasks-added.png"

click_at "$window" "$WEEK_TAB_X" "$WEEK_TAB_Y" 1
wait_pixels "$window" "$WEEK_TAB" "$FOCUS_RED" '>= 250' || fail "the Week tab did not become the active one"
settled_screenshot "$window" "$ARTIFACTS/3-week.png"

click_at "$window" "$HEADER_X" "$HEADER_Y" 2
# Space in the day view alone gives the new-task field the focus: a task typed then proves that the
# day view opened, and once it is stored, so is anything that the double click changed before.
xdotool key Escape space
xdotool type --delay 15 "Marker"
xdotool key Return
wait_stored qiv-store '"text":"Marker"'
settled_screenshot "$window" "$ARTIFACTS/4-day-opened.png"

store=$(stored_value qiv-store)
python3 - "$store" "$thursday" <<'EOF' || fail "the double click changed the day's tasks: $store"
import json, sys
tasks = json.loads(sys.argv[1])[sys.argv[2]]["tasks"]
texts = [t["text"] for t in tasks]
done = [t["text"] for t in tasks if t["completed"]]
print("tasks:", texts, "done:", done)
sys.exit(0 if texts == [f"Task {n}" for n in range(1, 7)] + ["Marker"] and not done else 1)
EOF

close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

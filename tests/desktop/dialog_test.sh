#!/usr/bin/env bash
# The confirmation dialog in the real window: deleting a task opens it over a blurred page
# (the web view composites, so the backdrop filter is drawn), and Escape closes it again.
source "$(dirname "$0")/desktop_lib.sh"

# sharpness FILE: the spread of the second derivative over the left of the task row, beside the
# dialog; blurring lowers it.
sharpness() {
  convert "$1" -crop 200x40+50+307 +repage -colorspace gray -morphology Convolve Laplacian:0 \
    -format '%[fx:standard_deviation]' info:
}

start_display
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/1-started.png"
add_task "$window" "Water the plants"
settled_screenshot "$window" "$ARTIFACTS/2-task-added.png"

# The row's delete button comes just before the new-task field in the focus order.
xdotool key shift+Tab
wait_pixels "$window" "$FIELD_EDGE" "$FOCUS_RED" '== 0' || fail "Shift+Tab left the focus in the new-task field"
xdotool key Return
wait_middle "$window" "$ARTIFACTS/2-task-added.png" OPEN "$ARTIFACTS/3-dialog.png"
changed=$(changed_pixels "$ARTIFACTS/2-task-added.png" "$ARTIFACTS/3-dialog.png")
((changed > 5000)) || fail "no dialog over the middle of the page ($changed pixels changed)"
before=$(sharpness "$ARTIFACTS/2-task-added.png")
behind=$(sharpness "$ARTIFACTS/3-dialog.png")
# The overlay's tint alone keeps well over half of it; the 2 px blur leaves a tenth or less.
awk -v a="$behind" -v b="$before" 'BEGIN { exit !(a < 0.3 * b) }' ||
  fail "the page behind the dialog is not blurred (sharpness $behind, before $before)"

xdotool key Escape
wait_middle "$window" "$ARTIFACTS/2-task-added.png" CLOSED "$ARTIFACTS/4-closed.png"
after=$(sharpness "$ARTIFACTS/4-closed.png")
awk -v a="$after" -v b="$before" 'BEGIN { exit !(a > 0.9 * b) }' ||
  fail "the page stays blurred after Escape (sharpness $after, before $before)"

close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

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

# wait_sharpness WINDOW FILE CONDITION BEFORE: takes shots into FILE until the sharpness `a` of
# the page beside the dialog meets CONDITION against BEFORE (`b`); false if it never does within
# the guard. SHARPNESS holds the last value read.
wait_sharpness() {
  local window=$1 out=$2 condition=$3 reference=$4 i
  for i in $(seq 100); do
    SHARPNESS=$(sharpness "$out")
    awk -v a="$SHARPNESS" -v b="$reference" "BEGIN { exit !($condition) }" && return 0
    sleep 0.2
    screenshot "$window" "$out"
  done
  return 1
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
# The overlay's tint alone keeps well over half of it; the 2 px blur leaves a tenth or less. A
# loaded machine may show the dialog before the blur has come in fully: it is waited for.
wait_sharpness "$window" "$ARTIFACTS/3-dialog.png" "a < 0.3 * b" "$before" ||
  fail "the page behind the dialog is not blurred (sharpness $SHARPNESS, before $before)"

xdotool key Escape
wait_middle "$window" "$ARTIFACTS/2-task-added.png" CLOSED "$ARTIFACTS/4-closed.png"
wait_sharpness "$window" "$ARTIFACTS/4-closed.png" "a > 0.9 * b" "$before" ||
  fail "the page stays blurred after Escape (sharpness $SHARPNESS, before $before)"

close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

#!/usr/bin/env bash
# The confirmation dialog in the real window: deleting a task opens it over the page, and Escape
# closes it again. dialog_test.sh blurred|sharp: how the page behind it looks. Blurred where the
# web view composites (a GPU, or the stand-in one in $QIV_STAND_IN_GPU), so the backdrop filter is
# drawn; sharp, under the overlay's tint alone, where it does not (no GPU), where the web process
# is also started with WebKitGTK's own switch off.
source "$(dirname "$0")/desktop_lib.sh"

backdrop=${1:?blurred or sharp}
if [[ -n "${QIV_STAND_IN_GPU:-}" ]]; then
  # A plain file stands for a render node that opens: the build that probes here sees a GPU.
  mkdir -p "$QIV_STAND_IN_GPU"
  touch "$QIV_STAND_IN_GPU/renderD128"
elif [[ $backdrop == sharp ]]; then
  for node in /dev/dri/renderD*; do
    if [[ -r $node && -w $node ]]; then
      echo "SKIP: $node is a GPU here, so the shipped build composites"
      exit 77
    fi
  done
fi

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
# Without compositing the web process is started with WebKitGTK's process-wide switch, which
# spares the shell bringing up GL before it starts the web process; with it, it is not.
switch=$(web_process_variable WEBKIT_DISABLE_COMPOSITING_MODE)
if [[ $backdrop == blurred ]]; then
  [[ -z "$switch" ]] || fail "the compositing web view's process was started with compositing off"
else
  [[ "$switch" == 1 ]] || fail "the web process was not started with compositing off ('$switch')"
fi
add_task "$window" "Water the plants"
# The stored task may be drawn a while later on a loaded machine: its row must be on screen.
screenshot "$window" "$ARTIFACTS/2-task-added.png"
wait_sharpness "$window" "$ARTIFACTS/2-task-added.png" "a > 0" 0 || fail "the new task's row was not drawn"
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
# loaded machine may show the dialog before the blur has come in fully: it is waited for. The
# sharp look is read from the settled dialog.
if [[ $backdrop == blurred ]]; then
  wait_sharpness "$window" "$ARTIFACTS/3-dialog.png" "a < 0.3 * b" "$before" ||
    fail "the page behind the dialog is not blurred (sharpness $SHARPNESS, before $before)"
else
  behind=$(sharpness "$ARTIFACTS/3-dialog.png")
  awk -v a="$behind" -v b="$before" 'BEGIN { exit !(a > 0.5 * b) }' ||
    fail "the page behind the dialog is blurred (sharpness $behind, before $before)"
fi

xdotool key Escape
wait_middle "$window" "$ARTIFACTS/2-task-added.png" CLOSED "$ARTIFACTS/4-closed.png"
wait_sharpness "$window" "$ARTIFACTS/4-closed.png" "a > 0.9 * b" "$before" ||
  fail "the page stays blurred after Escape (sharpness $SHARPNESS, before $before)"

close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

# Helpers of the window-state tests; sourced after desktop_lib.sh.
STATE="$XDG_CONFIG_HOME/com.quillbarrow.qiv/.window-state.json"

# record FIELD: the field of the "main" record in the file, as JSON.
record() { python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1]))["main"][sys.argv[2]]))' "$STATE" "$1"; }

# frame WINDOW: "x y width height": the outer position of the frame, and the content size.
frame() {
  awk '/Absolute upper-left X/ {ax=$4} /Absolute upper-left Y/ {ay=$4}
       /Relative upper-left X/ {rx=$4} /Relative upper-left Y/ {ry=$4}
       /Width:/ {w=$2} /Height:/ {h=$2} END {print ax-rx, ay-ry, w, h}' <<<"$(xwininfo -id "$1")"
}

# wait_frame WINDOW EXPECTED: until the window's frame is as expected (the window manager
# answers moves and resizes in its own time).
wait_frame() {
  local i now
  for i in $(seq 300); do
    now=$(frame "$1")
    [[ "$now" == "$2" ]] && return 0
    sleep 0.1
  done
  fail "window at '$now', not '$2'"
}

# wait_size WINDOW WIDTH HEIGHT: until the window's content has this size, wherever it is; the
# caller's own check tells when it does not come.
wait_size() {
  local i
  for i in $(seq 300); do
    [[ "$(frame "$1")" == *" $2 $3" ]] && return 0
    sleep 0.1
  done
}

# opens_at_configured_size WHAT: the app's window opens at the configured 900 x 700, as on a first
# run, and the app ends cleanly with nothing on stderr; WHAT names the case in a failure.
opens_at_configured_size() {
  local window w h
  start_app
  window=$(wait_window QIV)
  read -r _ _ w h <<<"$(frame "$window")"
  [[ "$w $h" == "900 700" ]] || fail "$1: the window is $w x $h"
  close_window "$window"
  expect_exit 0
  expect_no_stderr
}

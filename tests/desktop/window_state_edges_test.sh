#!/usr/bin/env bash
# The window-state file's odd cases on the real desktop: a named pipe at the file's name neither
# blocks start-up nor the write at exit, which replaces it with the file; a saved size or place
# beyond what X11 takes opens the window without a word on stderr.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/window_state_lib.sh"

# saved_record WIDTH HEIGHT X Y: writes a file whose only record, "main", has these.
saved_record() {
  mkdir -p "$(dirname "$STATE")"
  rm -f "$STATE"
  printf '{"main": {"width": %s, "height": %s, "x": %s, "y": %s, "prev_x": 0, "prev_y": 0, "maximized": false, "visible": true, "decorated": true, "fullscreen": false}}' \
    "$1" "$2" "$3" "$4" >"$STATE"
}

start_display

# 1. A named pipe (nothing writes to it): the window opens as on a first run, and at exit a
# regular file with the live window's record takes the pipe's place.
mkdir -p "$(dirname "$STATE")"
mkfifo "$STATE"
opens_at_configured_size "with a pipe at the file's name"
[[ -f "$STATE" && ! -p "$STATE" ]] || fail "the pipe was not replaced by a file"
[[ "$(record width) $(record height)" == "900 700" ]] || fail "record after the pipe: $(tr -d "\n " <"$STATE")"

# 2. Saved sizes and places at and beyond the signed 16-bit range: the window opens, no larger
# than X11 takes, the page is drawn (a web view asked for the whole 16-bit square stays blank),
# and the shell prints nothing.
while read -r width height x y; do
  saved_record "$width" "$height" "$x" "$y"
  start_app
  window=$(wait_window QIV)
  settled_screenshot "$window" "$ARTIFACTS/beyond-${width}x${height}.png"
  read -r _ _ bw bh <<<"$(frame "$window")"
  ((bw <= 32767 && bh <= 32767)) || fail "a saved $width x $height gave a window of $bw x $bh"
  close_window "$window"
  expect_exit 0
  expect_no_stderr
done <<'CASES'
32767 32767 0 0
40000 40000 0 0
4294967295 600 10 10
900 4294967295 10 10
40500 700 -40000 20
CASES
echo "PASS"

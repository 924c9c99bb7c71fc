#!/usr/bin/env bash
# The window-state file on the real desktop: the first run writes the live window's record at
# exit; a moved and resized window reopens there at that size; a maximised one reopens maximised
# and un-maximises to its saved place; a file with one bad record is ignored and replaced; a
# killed run leaves the file as it was; a folder that cannot be made is passed over silently.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/window_state_lib.sh"

maximised() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }

# wait_maximised WINDOW MESSAGE: until openbox has marked the window maximised and its frame has
# moved to the screen's corner and taken the screen's width.
wait_maximised() {
  local i screen
  screen=$(xwininfo -root | awk '/Width:/ {print $2}')
  for i in $(seq 300); do
    maximised "$1" && [[ "$(frame "$1")" == "0 0 $screen "* ]] && return 0
    sleep 0.1
  done
  fail "$2: $(frame "$1")"
}

start_display

# 1. First run, no file: at exit the file holds the live window's record.
start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/first.png"
read -r fx fy fw fh <<<"$(frame "$window")"
close_window "$window"
expect_exit 0
expect_no_stderr
[[ -f "$STATE" ]] || fail "no window-state file after the first run"
[[ "$(record width) $(record height)" == "900 700" ]] || fail "first record's size: $(tr -d "\n " <"$STATE")"
[[ "$(record x) $(record y)" == "$fx $fy" ]] || fail "first record's place is not $fx $fy: $(tr -d "\n " <"$STATE")"
[[ "$(record maximized) $(record visible) $(record decorated) $(record fullscreen)" == "false true true false" ]] ||
  fail "first record's flags: $(tr -d "\n " <"$STATE")"
head -c 2 "$STATE" | grep -q '^{$' || fail "the file does not start with a lone brace"

# 2. Moved and resized: it reopens there, at that size.
start_app
window=$(wait_window QIV)
xdotool windowsize "$window" 1000 640
xdotool windowmove "$window" 130 90
wait_frame "$window" "130 90 1000 640"
read -r mx my mw mh <<<"$(frame "$window")"
[[ "$mw $mh" == "1000 640" ]] || fail "the window was not resized: $mw x $mh"
close_window "$window"
expect_exit 0
[[ "$(record x) $(record y) $(record width) $(record height)" == "$mx $my 1000 640" ]] ||
  fail "moved record: $(tr -d "\n " <"$STATE")"
start_app
window=$(wait_window QIV)
wait_frame "$window" "$mx $my 1000 640"
settled_screenshot "$window" "$ARTIFACTS/reopened.png"

# 3. Maximised when closed: reopens maximised, and un-maximising brings back the saved place.
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
wait_maximised "$window" "the window did not maximise"
close_window "$window"
expect_exit 0
[[ "$(record maximized) $(record prev_x) $(record prev_y) $(record width) $(record height)" == "true $mx $my 1000 640" ]] ||
  fail "maximised record: $(tr -d "\n " <"$STATE")"
start_app
window=$(wait_window QIV)
wait_maximised "$window" "the window did not reopen maximised"
settled_screenshot "$window" "$ARTIFACTS/maximised.png"
wmctrl -i -r "$window" -b remove,maximized_vert,maximized_horz
wait_frame "$window" "$mx $my 1000 640"

# 4. Killed: the file stays as it was.
cp "$STATE" "$WORK/before-kill.json"
xdotool windowmove "$window" 40 40
wait_frame "$window" "40 40 1000 640"
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
cmp -s "$STATE" "$WORK/before-kill.json" || fail "a killed run changed the file"

# 5. One bad record: the file is ignored (the window opens as on a first run, nothing on
# stderr) and replaced at exit.
cat >"$STATE" <<'JSON'
{"main": {"width": 1000, "height": 640, "x": 130, "y": 90, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false},
 "tool": {"width": -1, "height": 1, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0,
          "maximized": false, "visible": true, "decorated": true, "fullscreen": false}}
JSON
opens_at_configured_size "a refused file still set the size"
python3 -c 'import json,sys; t=json.load(open(sys.argv[1])); assert list(t) == ["main"], t' "$STATE" ||
  fail "the refused file was not replaced: $(tr -d "\n " <"$STATE")"

# 6. The folder cannot be made (a file stands in its way): silent, and that file stays.
rm -rf "$XDG_CONFIG_HOME/com.quillbarrow.qiv"
echo "in the way" >"$XDG_CONFIG_HOME/com.quillbarrow.qiv"
start_app
window=$(wait_window QIV)
close_window "$window"
expect_exit 0
expect_no_stderr
[[ "$(cat "$XDG_CONFIG_HOME/com.quillbarrow.qiv")" == "in the way" ]] || fail "the blocking file was changed"
echo "PASS"

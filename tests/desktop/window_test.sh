#!/usr/bin/env bash
# The main window: title "QIV", 900 x 700 inside, at least 640 x 480, the window icon; Alt+F4
# ends the process with code 0 and nothing on stderr. Arguments given to the app change nothing.
source "$(dirname "$0")/desktop_lib.sh"

start_display
start_app "$@"
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/window.png"

geometry=$(xwininfo -id "$window")
grep -q 'Width: 900$' <<<"$geometry" || fail "inner width is not 900: $geometry"
grep -q 'Height: 700$' <<<"$geometry" || fail "inner height is not 700: $geometry"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'minimum size: 640 by 480' ||
  fail "minimum size is not 640 by 480: $(xprop -id "$window" WM_NORMAL_HINTS)"
# _NET_WM_ICON starts with the image's width and height.
xprop -id "$window" -notype 32c _NET_WM_ICON | grep -q '= 32, 32,' || fail "the window has no 32 x 32 icon"

# The page was served and drawn: its white task field lies inside the cream page.
colours=$(convert "$ARTIFACTS/window.png" -format %k info:)
((colours > 20)) || fail "the web view shows no page ($colours colours)"

close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

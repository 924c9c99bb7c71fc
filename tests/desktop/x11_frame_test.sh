#!/usr/bin/env bash
# Where the frame stands, read from the X server: the test binary on a display of its own, where
# it plays the window manager's part itself on windows that openbox never sees (none is mapped).
source "$(dirname "$0")/desktop_lib.sh"

start_display
"$QIV_EXE"

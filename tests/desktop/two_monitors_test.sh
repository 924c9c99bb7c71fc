#!/usr/bin/env bash
# Two monitors (Xorg's dummy driver, arranged with xrandr): a window left on the second monitor
# reopens there; with the second monitor gone it reopens at its saved size where the window
# manager puts it, not at its saved place off every monitor.
source "$(dirname "$0")/desktop_lib.sh"

source "$(dirname "$0")/window_state_lib.sh"

# Xvfb shows GTK one monitor whatever it is told; Xorg's dummy driver has outputs that xrandr
# can switch on and off.
start_two_monitors() {
  cat >"$WORK/xorg.conf" <<'CONF'
Section "Monitor"
  Identifier "Monitor0"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Device"
  Identifier "Card0"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Screen"
  Identifier "Screen0"
  Device "Card0"
  Monitor "Monitor0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3200 1200
  EndSubSection
EndSection
CONF
  mkdir -p "$WORK/xorg.d"
  local fd_file="$WORK/display" i
  Xorg -displayfd 9 -config "$WORK/xorg.conf" -configdir "$WORK/xorg.d" -noreset -nolisten tcp \
    -logfile "$WORK/xorg.log" 9>"$fd_file" >"$WORK/xorg.out" 2>&1 &
  STARTED_PIDS+=("$!")
  for i in $(seq 400); do
    [[ -s "$fd_file" ]] && break
    sleep 0.05
  done
  [[ -s "$fd_file" ]] || fail "Xorg with the dummy driver did not start: $(tail -5 "$WORK/xorg.log" 2>/dev/null)"
  export DISPLAY=":$(head -n1 "$fd_file")"
  xrandr --output DUMMY0 --mode 1600x1200 --pos 0x0
  xrandr --newmode "1280x1024_60" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
  xrandr --addmode DUMMY1 1280x1024_60
  xrandr --output DUMMY1 --mode 1280x1024_60 --right-of DUMMY0
  [[ "$(xrandr --listmonitors | head -n1)" == "Monitors: 2" ]] || fail "no second monitor: $(xrandr --listmonitors)"
  openbox >"$WORK/openbox.log" 2>&1 &
  STARTED_PIDS+=("$!")
  for i in $(seq 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  fail "openbox did not start"
}

export LIBGL_ALWAYS_SOFTWARE=1
start_two_monitors

# Left on the second monitor.
start_app
window=$(wait_window QIV)
xdotool windowsize "$window" 1000 640
xdotool windowmove "$window" 1800 100
wait_frame "$window" "1800 100 1000 640"
read -r sx sy sw sh <<<"$(frame "$window")"
((sx >= 1600)) || fail "the window did not move to the second monitor: $sx $sy"
close_window "$window"
expect_exit 0
[[ "$(record x) $(record width) $(record height)" == "$sx 1000 640" ]] || fail "record: $(tr -d "\n " <"$STATE")"

# With both monitors it reopens there.
start_app
window=$(wait_window QIV)
wait_frame "$window" "$sx $sy 1000 640"
close_window "$window"
expect_exit 0

# The second monitor removed: the size comes back, the place does not.
xrandr --output DUMMY1 --off --fb 1600x1200
[[ "$(xrandr --listmonitors | head -n1)" == "Monitors: 1" ]] || fail "the second monitor is still there"
start_app
window=$(wait_window QIV)
wait_size "$window" 1000 640
read -r rx ry rw rh <<<"$(frame "$window")"
[[ "$rw $rh" == "1000 640" ]] || fail "the saved size was not restored: $rw x $rh"
((rx < 1600)) || fail "the window was placed off every monitor at $rx $ry"
settled_screenshot "$window" "$ARTIFACTS/one-monitor.png"
close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

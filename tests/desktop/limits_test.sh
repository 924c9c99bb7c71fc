#!/usr/bin/env bash
# What a page could send to exhaust the shell (limits_probe.js): calls nested too deeply and long
# request bodies are refused with their answers, floods of them and of dropped calls leave the
# shell alive, its memory near that of a quiet run and its stderr a few lines long.
source "$(dirname "$0")/desktop_lib.sh"

start_display
start_app
window=$(wait_window QIV)
# Guards, not expectations: a quarter-gibibyte body is slow to make and send on a loaded machine.
for i in $(seq 1500); do
  [[ -f "$STORE_DB" ]] && grep -qF '"done"' <<<"$(stored_value limits-probe 2>/dev/null)" && break
  kill -0 "$APP_PID" 2>/dev/null || fail "the app ended during the probe: $(stored_value limits-probe 2>/dev/null)"
  sleep 0.2
done
actual=$(stored_value limits-probe)
peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$APP_PID/status")
echo "answers: $actual"
echo "the shell's peak memory: $((peak_kib / 1024)) MiB"

refused='{"error":"Command call nested deeper than 64 levels"}'
granted='{"ok":".window-state.json"}'
expected=(
  "[\"arrays 63\",$granted]"
  "[\"arrays 64\",$refused]"
  "[\"objects 64\",$refused]"
  "[\"arrays 20000\",$refused]"
  "[\"objects 20000\",$refused]"
  "[\"deep flood\",\"200 x $(sed 's/"/\\"/g' <<<"$refused")\"]"
  '["body 1 KiB","200 with a body"]'
  '["body 64 KiB","200 with a body"]'
  '["body 64 KiB + 1","400 without a body"]'
  '["body 256 MiB","400 without a body"]'
  '["body flood","16 x \"400 without a body\""]'
  '["dropped flood","20000 x {\"dropped\":true}"]'
  "[\"after the floods\",$granted]"
  '"done"'
)
joined=$(IFS=,; echo "[${expected[*]}]")
[[ "$actual" == "$joined" ]] || fail "answers differ from: $joined"

# WebKitGTK itself holds a body it hands the shell about twice over (the message that brings it
# and the stream made of it), which takes the shell near 660 MiB with the quarter-gibibyte one;
# reading that body whole as well took it past 900 MiB.
(( peak_kib < 800 * 1024 )) || fail "the shell's memory peaked at $((peak_kib / 1024)) MiB"

close_window "$window"
expect_exit 0
lines=$(wc -l <"$APP_STDERR")
(( lines <= 10 )) || fail "$lines lines on stderr: $(head -n 20 "$APP_STDERR")"
grep -vq '^command call dropped' "$APP_STDERR" && fail "unexpected stderr: $(cat "$APP_STDERR")"
echo "PASS"

#!/usr/bin/env bash
# The command channel in the real web view: granted calls reach the window-state component,
# refused ones get their texts, and a call with another invoke key is dropped, with one line on
# stderr that carries nothing of the call.
source "$(dirname "$0")/desktop_lib.sh"

start_display
start_app
window=$(wait_window QIV)
wait_stored channel-probe 'dropped'
expected='[{"ok":".window-state.json"},{"error":"Invalid state flags bits: 64"},{"error":"Couldn'"'"'t find window with label: nowhere"},{"error":"Command plugin:updater|check not allowed by ACL"},{"error":"Command plugin:window|inner_size not found"},{"ok":{"dropped":true}}]'
actual=$(stored_value channel-probe)
[[ "$actual" == "$expected" ]] || fail "channel answers: $actual"
close_window "$window"
expect_exit 0
[[ "$(wc -l <"$APP_STDERR")" == 1 ]] || fail "not one line on stderr: $(cat "$APP_STDERR")"
grep -q '^command call dropped' "$APP_STDERR" || fail "unexpected stderr: $(cat "$APP_STDERR")"
grep -q guess "$APP_STDERR" && fail "the page's key reached stderr"
echo "PASS"

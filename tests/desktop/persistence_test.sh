#!/usr/bin/env bash
# A task typed into the page is stored in the profile's local storage and shown again after a
# restart.
source "$(dirname "$0")/desktop_lib.sh"

task="Water the plants $$"
start_display

start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/1-started.png"
add_task "$window" "$task"
# Clicking the empty page below takes the focus out of the field, so both runs look alike.
click_window "$window" 450 680
settled_screenshot "$window" "$ARTIFACTS/2-task-added.png"
close_window "$window"
expect_exit 0
expect_no_stderr

wait_helpers_gone
[[ -f "$STORE_DB" ]] || fail "no local storage database at $STORE_DB"
store=$(stored_value qiv-store)
grep -qF "\"text\":\"$task\"" <<<"$store" || fail "the task is not in the stored store: $store"

start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/3-restarted.png"
expect_like "$ARTIFACTS/2-task-added.png" "$ARTIFACTS/3-restarted.png"
close_window "$window"
expect_exit 0
expect_no_stderr
echo "PASS"

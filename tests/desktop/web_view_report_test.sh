#!/usr/bin/env bash
# What the real web view gives the page (a test build whose page reports it, reporting_main.cpp):
# the policy header is enforced (an inline script is refused, the page's own script runs), each
# file is served with its type, the bridge's globals are there and fixed, and navigator.language
# follows the locale environment.
source "$(dirname "$0")/desktop_lib.sh"

start_display
# LC_MESSAGES decides over LANG; the C library may not have the locale, the web view needs none.
# LANGUAGE, which WebKitGTK's own default would follow, is not the shell's rule.
unset LC_ALL
export LC_MESSAGES=de_AT.UTF-8 LANG=fr_FR.UTF-8 LANGUAGE=sv
REPORT="$WORK/report"
"$QIV_EXE" >"$REPORT" 2>"$WORK/stderr" &
APP_PID=$!
STARTED_PIDS+=("$APP_PID")
window=$(wait_window QIV)
for i in $(seq 300); do
  grep -qx 'probe done' "$REPORT" && break
  sleep 0.1
done
settled_screenshot "$window" "$ARTIFACTS/window.png"
close_window "$window"
expect_exit 0
cp "$REPORT" "$ARTIFACTS/report.txt"

expect_line() {
  grep -qxF "probe $1" "$REPORT" || fail "the page did not report '$1'; it reported: $(cat "$REPORT")"
}
grep -qx 'probe done' "$REPORT" || fail "the page's report is not complete: $(cat "$REPORT")"
! grep -q 'inline-script-ran' "$REPORT" || fail "an inline script ran despite the policy"
expect_line "violation script-src-elem inline"
grep -q '^probe date-line .*[0-9]\{4\}$' "$REPORT" || fail "the page's own script did not write the date line"
expect_line "document text/html"
expect_line "served / 200 text/html"
expect_line "policy / with script hash"
expect_line "served /script.js 200 text/javascript"
expect_line "served /style.css 200 text/css"
expect_line "policy /script.js none"
expect_line "served /no-such-file 200 text/html"  # the page stands in for a missing file
expect_line "in-shell true"
expect_line "bridge-fixed true"
expect_line "invoke-key twenty characters"
expect_line "window-label main"
expect_line "webview-label main"
expect_line "language de-AT"
echo "PASS"

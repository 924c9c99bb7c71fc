#!/usr/bin/env bash
# The running app never asks for the updater's endpoint. Every host name the app and its web
# processes look up is logged by a test-only resolver that answers none: the page's font hosts
# show that the log sees the web processes' lookups; the release host must never be among them.
source "$(dirname "$0")/desktop_lib.sh"
: "${QIV_RESOLVER:?QIV_RESOLVER names the logging resolver library}"
: "${QIV_RELEASE_HOST:?QIV_RELEASE_HOST names the host of the update endpoint}"
# The shared proxy would keep every name from being looked up at all; here the logging resolver
# refuses each lookup at once instead, so the app still waits on nothing outside.
unset http_proxy https_proxy

export QIV_RESOLVER_LOG="$WORK/lookups"
: >"$QIV_RESOLVER_LOG"
start_display
LD_PRELOAD="$QIV_RESOLVER" start_app
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/window.png"
# The page asks for its fonts at once; give the web processes time to do anything else they would.
for i in $(seq 100); do
  grep -qx 'fonts.googleapis.com' "$QIV_RESOLVER_LOG" && break
  sleep 0.1
done
grep -qx 'fonts.googleapis.com' "$QIV_RESOLVER_LOG" ||
  fail "the resolver log saw no lookup of the page's font host: $(tr '\n' ' ' <"$QIV_RESOLVER_LOG")"
sleep 3
close_window "$window"
expect_exit 0
wait_helpers_gone

if grep -qiF "$QIV_RELEASE_HOST" "$QIV_RESOLVER_LOG"; then
  fail "the app looked up the release host: $(tr '\n' ' ' <"$QIV_RESOLVER_LOG")"
fi
echo "looked up: $(sort -u "$QIV_RESOLVER_LOG" | tr '\n' ' ')"
echo "PASS"

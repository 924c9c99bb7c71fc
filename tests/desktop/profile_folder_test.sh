#!/usr/bin/env bash
# A profile folder that cannot be created ends start-up with 101 and says why; nothing stored is
# touched and no window is shown.
source "$(dirname "$0")/desktop_lib.sh"

start_display
# A file where the profile folder belongs.
mkdir -p "$XDG_DATA_HOME"
printf 'kept as it was\n' >"$PROFILE"
# What the app keeps lives under the data folder; openbox writes its own files elsewhere in HOME.
before=$(find "$XDG_DATA_HOME" -printf '%p %s %T@\n' | sort)

start_app
wait_app_exit
expect_exit 101
grep -q "^Failed to setup app: failed to create the web-view profile folder $PROFILE: " "$APP_STDERR" ||
  fail "unexpected stderr: $(cat "$APP_STDERR")"
[[ "$(cat "$PROFILE")" == "kept as it was" ]] || fail "the file in the profile's place changed"
after=$(find "$XDG_DATA_HOME" -printf '%p %s %T@\n' | sort)
[[ "$before" == "$after" ]] || fail "files under the data folder changed: $(diff <(echo "$before") <(echo "$after"))"
import -window root "$ARTIFACTS/screen.png"
echo "PASS"

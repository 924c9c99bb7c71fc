#!/usr/bin/env bash
# The link opener in the real window, on a test build whose page holds links: a "_blank" https
# link and a Ctrl+clicked mail link reach the desktop's default handler (a recording stub) with
# exactly their addresses, without the compositing switch the shell may set for its own web view,
# and are not followed in the web view; refused schemes and addresses never reach the handler; the
# open-path and updater commands are refused by the access check; a handler that the session bus
# would start, but cannot, answers the command with the bus's failure. Each handler starts with no
# signal blocked and with the default actions of the end signals, which the shell blocks in its
# own threads. With the argument "ignoring" the app starts with SIGHUP and SIGINT ignored, as a
# job that nohup starts in the background of a script does; its handlers still get the defaults.
source "$(dirname "$0")/desktop_lib.sh"
: "${QIV_RESOLVER:?QIV_RESOLVER names the logging resolver library}"
: "${QIV_HANDLER_RECORDER:?QIV_HANDLER_RECORDER names the recording handler}"
START=${1:-default}

# The recording handler is the default handler of every scheme a link could name, and of plain
# files. It also notes WebKitGTK's compositing switch as it finds it, which the shell may set for
# its own web view only, and the signal mask and ignored signals it started with.
HANDLED="$WORK/handled"
SWITCHES="$WORK/handler-switches"
SIGNALS="$WORK/handler-signals"
RECORDER="$QIV_HANDLER_RECORDER $WORK"
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME"
TYPES="x-scheme-handler/http x-scheme-handler/https x-scheme-handler/mailto x-scheme-handler/ftp
x-scheme-handler/file text/plain"
# The handler of tel addresses is one that the session bus starts, and the test's bus has no such
# service: the page's command gets the bus's failure, and nothing is started.
DIALER=qiv.test.Dialer
# desktop_entry FILE NAME TYPES [LINES...]
desktop_entry() {
  {
    echo "[Desktop Entry]"
    echo "Type=Application"
    echo "Name=$2"
    echo "Exec=$RECORDER %u"
    echo "NoDisplay=true"
    echo "MimeType=$(printf '%s;' $3)"
    printf '%s\n' "${@:4}"
  } >"$XDG_DATA_HOME/applications/$1"
}
desktop_entry qiv-recorder.desktop Recorder "$TYPES"
desktop_entry "$DIALER.desktop" Dialer x-scheme-handler/tel DBusActivatable=true
{
  echo "[Default Applications]"
  for type in $TYPES; do echo "$type=qiv-recorder.desktop"; done
  echo "x-scheme-handler/tel=$DIALER.desktop"
} >"$XDG_CONFIG_HOME/mimeapps.list"

# Every lookup is refused and logged: a link followed inside the web view would show here.
export QIV_RESOLVER_LOG="$WORK/lookups"
: >"$QIV_RESOLVER_LOG"

# A session bus of the test's own, watched for the call that asks the file manager to show a file.
# No file manager serves it here, so the call fails and the page gets the bus's error text.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$WORK/bus" >/dev/null 2>&1 &
STARTED_PIDS+=("$!")
for i in $(seq 100); do
  [[ -s "$WORK/bus" ]] && break
  sleep 0.05
done
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus")
[[ -n "$DBUS_SESSION_BUS_ADDRESS" ]] || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS
dbus-monitor "type='method_call',interface='org.freedesktop.FileManager1'" >"$WORK/bus-calls" 2>&1 &
STARTED_PIDS+=("$!")

start_display
case $START in
  default) LD_PRELOAD="$QIV_RESOLVER" start_app ;;
  # start_app gives the app the default actions; env, exec'ing the app in its place, ignores two.
  ignoring) LD_PRELOAD="$QIV_RESOLVER" QIV_EXE=env start_app --ignore-signal=HUP,INT "$QIV_EXE" ;;
  *) fail "unknown start '$START'" ;;
esac
window=$(wait_window QIV)
settled_screenshot "$window" "$ARTIFACTS/links.png"

# click_at Y: a primary click in the middle of the page's block at this height.
click_at() {
  click_window "$window" 450 "$1"
}

handled_lines() { if [[ -f "$HANDLED" ]]; then wc -l <"$HANDLED"; else echo 0; fi; }

click_at 50
for i in $(seq 150); do
  [[ -s "$HANDLED" ]] && break
  sleep 0.1
done
[[ -s "$HANDLED" ]] || fail "the default handler was not started for the https link"
[[ "$(cat "$HANDLED")" == "https://example.com/opened?from=qiv#part" ]] ||
  fail "the handler received '$(cat "$HANDLED")'"

# A mail address without a target opens on Ctrl+click.
click_window "$window" 450 550 keydown ctrl click 1 keyup ctrl
for i in $(seq 150); do
  [[ "$(handled_lines)" -ge 2 ]] && break
  sleep 0.1
done
[[ "$(sed -n 2p "$HANDLED")" == "mailto:someone@example.com?subject=Hello%20there" ]] ||
  fail "the handler received: $(tr '\n' ' ' <"$HANDLED")"

click_at 150  # ftp, "_blank": the script lets it pass
click_at 250  # file, "_blank": the same
click_at 350  # the page sends refused addresses and commands itself
wait_stored answers 'download_and_install'
answers=$(stored_value answers)
expected='["refused Not allowed to open url file:///etc/hostname",'\
'"refused Not allowed to open url HTTPS://example.com/capitals",'\
'"refused Not allowed to open url https://example.com/with with xterm",'\
'"refused The name '$DIALER' was not provided by any .service files",'\
'"refused Command plugin:opener|open_path not allowed by ACL",'\
'"refused Command plugin:updater|check not allowed by ACL",'\
'"refused Command plugin:updater|download not allowed by ACL",'\
'"refused Command plugin:updater|install not allowed by ACL",'\
'"refused Command plugin:updater|download_and_install not allowed by ACL"]'
[[ "$answers" == "$expected" ]] || fail "answers to the page's commands: $answers"

click_at 450  # the page asks to show a file in its folder
wait_stored revealed 'refused'
revealed=$(stored_value revealed)
[[ "$revealed" == *"org.freedesktop.FileManager1"* ]] || fail "answer to the reveal command: $revealed"
echo "reveal answered: $revealed"
grep -q 'member=ShowItems' "$WORK/bus-calls" || fail "no ShowItems call on the bus: $(cat "$WORK/bus-calls")"
grep -q 'string "file:///etc/hostname"' "$WORK/bus-calls" || fail "ShowItems without the file: $(cat "$WORK/bus-calls")"

settled_screenshot "$window" "$ARTIFACTS/after.png"
close_window "$window"
expect_exit 0

# Once the app and its web processes are gone and no handler they started still runs, a handler
# started by mistake has written and a link followed in the web view has been looked up.
wait_helpers_gone
for i in $(seq 300); do
  pgrep -f -- "$RECORDER" >/dev/null || break
  sleep 0.1
done
[[ "$(handled_lines)" == 2 ]] || fail "the handler received more: $(tr '\n' ' ' <"$HANDLED")"
[[ "$(sort -u "$SWITCHES")" == "[]" ]] ||
  fail "the handler inherited the shell's compositing switch: $(tr '\n' ' ' <"$SWITCHES")"
# signal_names HEX: the signals of a mask as the kernel shows it, by name; "none" for none.
signal_names() {
  local mask=$((16#$1)) signal name names=""
  for signal in $(seq 64); do
    # The C library's own signals (32, 33) have no name.
    ((mask >> (signal - 1) & 1)) && name=$(kill -l "$signal" 2>/dev/null) && names+="${name:-$signal} "
  done
  names=${names% }
  echo "${names:-none}"
}
[[ "$(wc -l <"$SIGNALS")" == 2 ]] || fail "the handler noted its signals $(wc -l <"$SIGNALS") times"
while read -r _ blocked _ ignored; do
  [[ "$blocked" =~ ^[0-9a-f]{16}$ && "$ignored" =~ ^[0-9a-f]{16}$ ]] || fail "the handler's signals: $(cat "$SIGNALS")"
  # The app itself was started ignoring nothing or SIGHUP and SIGINT; either way its handler
  # blocks nothing and ignores none of the end signals. Other ignored signals are what the app
  # inherited: make, for one, starts its recipes ignoring the C library's own signals 32 and 33.
  end_signals=$(((1 << ($(kill -l HUP) - 1)) | (1 << ($(kill -l INT) - 1)) | (1 << ($(kill -l TERM) - 1))))
  ((16#$blocked == 0 && (16#$ignored & end_signals) == 0)) ||
    fail "the handler started with signals blocked: $(signal_names "$blocked"); ignored: $(signal_names "$ignored")"
done <"$SIGNALS"
if grep -q 'example.com' "$QIV_RESOLVER_LOG"; then
  fail "the web view followed a link: $(tr '\n' ' ' <"$QIV_RESOLVER_LOG")"
fi
echo "PASS"

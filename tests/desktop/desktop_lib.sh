# Helpers for the desktop tests: a private X server with openbox, a fresh home, the app, and
# what it left behind. Sourced by each test; every process started here is ended by its pid.
set -euo pipefail

: "${QIV_EXE:?QIV_EXE names the executable under test}"
: "${QIV_ARTIFACTS:?QIV_ARTIFACTS names the folder for screenshots}"

TEST_NAME=${TEST_VARIANT:-$(basename "$0" .sh)}
ARTIFACTS="$QIV_ARTIFACTS/$TEST_NAME"
rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/qiv-desktop.XXXXXX")
STARTED_PIDS=()
APP_PID=""
APP_HELPERS=()

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# stop_started PID...: ends those of these processes that still run as jobs of this shell. One that
# has ended gave its pid back, and on a busy machine the system soon hands that pid to another
# process, which may be another test's: a plain kill of it would end that test's process.
stop_started() {
  local pid
  for pid in $(still_running "$@"); do kill "$pid" 2>/dev/null || true; done
  return 0
}

# still_running PID...: those of these processes that still run as jobs of this shell.
still_running() {
  local running pid
  running=" $(jobs -rp | tr '\n' ' ') "
  for pid in "$@"; do
    [[ $running == *" $pid "* ]] && echo "$pid"
  done
  return 0
}

cleanup() {
  local pid i
  stop_started "${STARTED_PIDS[@]}"
  # The app takes SIGTERM as a close and may wait on its page; one that is held up is killed.
  for i in $(seq 50); do
    [[ -z "$(still_running "${STARTED_PIDS[@]}")" ]] && break
    sleep 0.1
  done
  for pid in $(still_running "${STARTED_PIDS[@]}"); do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${STARTED_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  # The web processes outlive the app by a moment and may still be writing their caches there.
  for i in $(seq 20); do
    rm -rf "$WORK" 2>/dev/null && break
    sleep 0.25
  done
  # A test's own exit status stands; a folder left in the temporary folder fails nothing.
  return 0
}
trap cleanup EXIT

# Everything the app and its libraries read of the user's places points into the work folder.
export HOME="$WORK/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
# A steady caret, so that a window with a text field settles: GTK's blinking one changes the
# picture every half second for the first seconds after each key.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
# The shell chooses how its web view draws; WebKitGTK's own switches left here would choose for it.
unset WEBKIT_DISABLE_COMPOSITING_MODE WEBKIT_FORCE_COMPOSITING_MODE
# The page asks Google Fonts for its style sheet, and the tests must not wait on the outside
# world: GLib's proxy resolver sends those requests to loopback port 1, where nothing listens
# (it is a privileged port), so each is refused at once and the page keeps its fallback fonts.
export http_proxy=http://127.0.0.1:1 https_proxy=http://127.0.0.1:1
unset no_proxy NO_PROXY
PROFILE="$XDG_DATA_HOME/com.quillbarrow.qiv"
STORE_DB="$PROFILE/localstorage/qiv_localhost_0.localstorage"

# Xvfb picks a free display itself (-displayfd), so tests can run side by side.
start_display() {
  local attempt
  # A display that openbox cannot open is started again: under heavy load a fresh Xvfb has
  # now and then gone before its first client came.
  for attempt in 1 2 3; do
    try_display && return 0
    echo "display attempt $attempt failed: $(cat "$WORK/xvfb.log" "$WORK/openbox.log" 2>/dev/null)" >&2
  done
  fail "no X display with openbox could be started"
}

# try_display: one Xvfb with openbox; false when either does not come up.
try_display() {
  local fd_file="$WORK/display" i
  rm -f "$fd_file"
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$fd_file" >"$WORK/xvfb.log" 2>&1 &
  local xvfb=$!
  STARTED_PIDS+=("$xvfb")
  # Generous waits: under a loaded CI machine both take seconds to come up.
  for i in $(seq 400); do
    [[ -s "$fd_file" ]] && break
    sleep 0.05
  done
  [[ -s "$fd_file" ]] || { stop_started "$xvfb"; return 1; }
  export DISPLAY=":$(head -n1 "$fd_file")"
  openbox >"$WORK/openbox.log" 2>&1 &
  local wm=$!
  STARTED_PIDS+=("$wm")
  for i in $(seq 400); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  stop_started "$wm" "$xvfb"
  return 1
}

# start_app [arguments...]: the app, its stderr kept in $WORK/stderr.<n>. It gets the signals'
# default actions, as from a desktop's launcher: a background job of a non-interactive shell
# would otherwise start with SIGINT ignored. With APP_OWN_GROUP=1 it leads a process group of its
# own, with its helpers, as a terminal's job does. With APP_IGNORED_SIGNAL=HUP (or another) it
# starts ignoring that signal, as under nohup.
APP_RUNS=0
start_app() {
  APP_RUNS=$((APP_RUNS + 1))
  APP_STDERR="$WORK/stderr.$APP_RUNS"
  local launcher=(env --default-signal)
  [[ -n ${APP_IGNORED_SIGNAL:-} ]] && launcher+=(--ignore-signal="$APP_IGNORED_SIGNAL")
  [[ ${APP_OWN_GROUP:-0} == 1 ]] && launcher=(setsid "${launcher[@]}")
  "${launcher[@]}" "$QIV_EXE" "$@" 2>"$APP_STDERR" &
  APP_PID=$!
  STARTED_PIDS+=("$APP_PID")
}

# wait_window NAME: the id of the app's visible top-level window with exactly this title.
wait_window() {
  local name=$1 id="" i
  for i in $(seq 300); do
    id=$(xdotool search --all --onlyvisible --pid "$APP_PID" --name "^$name\$" 2>/dev/null | head -n1 || true)
    [[ -n "$id" ]] && break
    kill -0 "$APP_PID" 2>/dev/null || fail "the app ended before its window '$name' showed"
    sleep 0.1
  done
  [[ -n "$id" ]] || fail "no window '$name' within 30 s"
  echo "$id"
}

# screenshot WINDOW FILE: the window's content as the user sees it. Cut from the screen: the
# web view draws through GL, which a capture of the window alone shows as one flat colour.
screenshot() {
  local info x y w h
  info=$(xwininfo -id "$1")
  x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  w=$(awk '/Width:/ {print $2}' <<<"$info")
  h=$(awk '/Height:/ {print $2}' <<<"$info")
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}

# origin WINDOW: "x y", the content's top-left corner on the screen.
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }

# click_window WINDOW X Y [xdotool actions...]: moves the pointer to X, Y of the window's content,
# in screen coordinates (after a window-relative move a click can be lost), then clicks the
# primary button, or does the actions given instead.
click_window() {
  local x y
  read -r x y <<<"$(origin "$1")"
  xdotool mousemove $((x + $2)) $((y + $3)) "${@:4}"
  [[ $# -gt 3 ]] || xdotool click 1
}

# activate WINDOW: makes it the active window, as openbox reports it, so that keys go there.
activate() {
  local i
  for i in $(seq 100); do
    ((i % 10 == 1)) && { xdotool windowactivate "$1" 2>/dev/null || true; }
    [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]] && return 0
    sleep 0.1
  done
  fail "window $1 did not become active"
}

# count_pixels FILE GEOMETRY FX: how many pixels of the part WxH+X+Y of FILE meet the fx test.
count_pixels() {
  convert "$1" -crop "$2" +repage -fx "($3) ? 1 : 0" -format '%[fx:round(mean*w*h)]' info:
}

# wait_pixels WINDOW GEOMETRY FX CONDITION: waits until the count of the window's pixels there
# that meet FX meets CONDITION (e.g. '>= 15'); false if it does not after 300 shots.
wait_pixels() {
  local i count
  for i in $(seq 300); do
    screenshot "$1" "$WORK/probe.png"
    count=$(count_pixels "$WORK/probe.png" "$2" "$3")
    ((count $4)) && return 0
    sleep 0.1
  done
  return 1
}

# The new-task field's left edge in the 900 x 700 window, and the accent red of its focus border.
FIELD_EDGE=12x60+40+395
FOCUS_RED='r - b > 0.25'

# changed_pixels A B: how many pixels of the middle of the page, where the confirmation dialog
# shows, differ (the dialog changes some 20,000 of its 36,000).
changed_pixels() {
  convert "$1" -crop 300x120+300+290 +repage "$WORK/middle-a.png"
  convert "$2" -crop 300x120+300+290 +repage "$WORK/middle-b.png"
  compare -metric AE -fuzz 2% "$WORK/middle-a.png" "$WORK/middle-b.png" null: 2>&1 || true
}

# wait_middle WINDOW REFERENCE OPEN|CLOSED FILE: waits until the dialog is open (the middle
# differs from REFERENCE) or closed again (it matches), then takes the settled shot. Under load
# the web process can take seconds to act on a key.
# A dialog that never comes fails here, by name, rather than in whatever the test does next.
wait_middle() {
  local window=$1 reference=$2 want=$3 out=$4 changed
  local deadline=$((SECONDS + 120))
  for (( ; ; )); do
    screenshot "$window" "$out"
    changed=$(changed_pixels "$reference" "$out")
    if [[ $want == OPEN ]] && ((changed > 5000)); then break; fi
    if [[ $want == CLOSED ]] && ((changed < 2000)); then break; fi
    ((SECONDS < deadline)) || fail "the dialog did not $([[ $want == OPEN ]] && echo open || echo close) within 120 s (see $out)"
    sleep 0.2
  done
  settled_screenshot "$window" "$out"
}

# settled_screenshot WINDOW FILE: waits until two shots 300 ms apart are equal and show more than
# a flat colour, so that the page is drawn and its transitions are over.
settled_screenshot() {
  local window=$1 out=$2 previous="$WORK/settle.png" i
  screenshot "$window" "$previous"
  for i in $(seq 50); do
    sleep 0.3
    screenshot "$window" "$out"
    if [[ "$(compare -metric AE "$previous" "$out" null: 2>&1 || true)" == "0" &&
          "$(convert "$out" -format %k info:)" -gt 1 ]]; then
      return 0
    fi
    cp "$out" "$previous"
  done
  fail "the window did not settle"
}

# expect_like BEFORE AFTER: the two screenshots differ in fewer than 200 pixels (fonts and the
# caret aside).
expect_like() {
  local differing
  differing=$(compare -metric AE -fuzz 2% "$1" "$2" "$ARTIFACTS/diff.png" 2>&1 || true)
  ((differing < 200)) || fail "$(basename "$2") differs in $differing pixels from $(basename "$1")"
}

# The app's helper processes (WebKit's network and web processes), to wait for after exit.
remember_helpers() {
  mapfile -t APP_HELPERS < <(ps -o pid= --ppid "$APP_PID" | tr -d ' ')
}

# web_process_variable NAME: the value of NAME in the environment the app's web process was
# started with; empty when it has none.
web_process_variable() {
  local web
  web=$(pgrep -P "$APP_PID" -f WebKitWebProcess | head -n1)
  [[ -n "$web" ]] || fail "the app has no web process"
  tr '\0' '\n' <"/proc/$web/environ" | sed -n "s/^$1=//p"
}

# wait_app_exit: waits for the app (30 s at most) and sets APP_EXIT to its exit code: the one its
# recorder wrote to $APP_EXIT_RECORD, where it is not this shell's child (tests/desktop/exit_recorder.cpp).
# Not to be called in a subshell, which cannot wait for the app.
wait_app_exit() {
  wait_for 30 gone "$APP_PID" || fail "the app did not end within 30 s"
  if [[ -n ${APP_EXIT_RECORD:-} ]]; then
    wait_for 30 test -s "$APP_EXIT_RECORD" || fail "no exit code of the app was recorded within 30 s"
    APP_EXIT=$(<"$APP_EXIT_RECORD")
    return
  fi
  APP_EXIT=0
  wait "$APP_PID" || APP_EXIT=$?
}

# wait_for SECONDS COMMAND...: runs the command until it succeeds; false once SECONDS have passed.
wait_for() {
  local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  until "$@"; do
    ((${EPOCHREALTIME/./} < deadline)) || return 1
    sleep 0.1
  done
}

not() { ! "$@"; }

# descendants PID: every process below PID, children first.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    echo "$child"
    descendants "$child"
  done
}

# alive PID: the process runs, or is stopped; one that ended and waits to be reaped has gone.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ -n "$state" && $state != Z* ]]
}

gone() { ! alive "$1"; }

# remaining PID...: those of the processes that are still alive, with their names.
remaining() {
  local pid
  for pid in "$@"; do alive "$pid" && ps -o pid=,stat=,args= -p "$pid" | cut -c1-100; done
  return 0
}

none_remaining() { [[ -z "$(remaining "$@")" ]]; }

# signal_in PID FIELD SIGNAL: the signal is in that mask of /proc/PID/status (SigCgt: the process
# has a handler of its own; SigIgn: it ignores it; ShdPnd: it waits for a thread to take it).
signal_in() {
  local mask
  mask=$(awk -v field="$2:" '$1 == field {print $2}' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n "$mask" ]] && (((0x$mask >> ($(kill -l "$3") - 1)) & 1))
}
caught() { signal_in "$1" SigCgt "$2"; }
# held_or_gone PID SIGNAL: the process holds the signal back (blocked, it waits), or it has ended.
held_or_gone() { gone "$1" || signal_in "$1" ShdPnd "$2"; }

# close_window WINDOW: Alt+F4 through openbox, as a user would; sets APP_EXIT. Under heavy load the
# key has now and then not reached openbox at all, the app idle with its window open: while the
# window stands it is pressed again, as a user would, and the test's stderr says so. A second
# request to an app that already closes changes nothing.
close_window() {
  remember_helpers
  local attempt i
  for attempt in 1 2 3; do
    activate "$1"
    xdotool key alt+F4
    for i in $(seq 100); do
      kill -0 "$APP_PID" 2>/dev/null || break 2
      sleep 0.1
    done
    xwininfo -id "$1" >/dev/null 2>&1 || break
    echo "the app still ran 10 s after Alt+F4 (press $attempt), its window open" >&2
  done
  wait_app_exit
}

# expect_exit CODE: the app ended with this code.
expect_exit() {
  [[ "$APP_EXIT" == "$1" ]] || fail "exit code $APP_EXIT, not $1"
}

# The network process writes the last of local storage after the app has gone.
wait_helpers_gone() {
  local pid i
  for pid in "${APP_HELPERS[@]}"; do
    for i in $(seq 600); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  done
}

# stored_value KEY: the page's localStorage value (stored as UTF-16LE) as UTF-8 text.
stored_value() {
  sqlite3 "$STORE_DB" "SELECT hex(value) FROM ItemTable WHERE key = '$1';" |
    perl -ne 'chomp; print pack("H*", $_)' | iconv -f UTF-16LE -t UTF-8
}

# The inline field's left end in the 900 x 700 window, with the one task's row on top.
EDIT_FIELD_EDGE=8x30+92+315

# edit_in_place WINDOW TEXT: opens the edit of the day's one task (a right click on its row, then
# "Edit") and types TEXT at the end of the field's text, leaving the edit open.
edit_in_place() {
  click_window "$1" 300 324 click 3
  settled_screenshot "$1" "$ARTIFACTS/2-menu.png"
  click_window "$1" 330 346
  wait_pixels "$1" "$EDIT_FIELD_EDGE" "$FOCUS_RED" '>= 15' || fail "the task's edit field did not open"
  xdotool key End
  xdotool type --delay 15 "$2"
  settled_screenshot "$1" "$ARTIFACTS/3-editing.png"
}

# expect_kept_after_restart TEXT: the app started again shows the store with TEXT, and keeps it
# through a close.
expect_kept_after_restart() {
  start_app
  local window
  window=$(wait_window QIV)
  settled_screenshot "$window" "$ARTIFACTS/4-restarted.png"
  close_window "$window"
  expect_exit 0
  expect_no_stderr
  wait_helpers_gone
  grep -qF -- "$1" <<<"$(stored_value qiv-store)" || fail "the edited text did not come back"
}

# wait_stored KEY TEXT: waits until the page's stored value under KEY holds TEXT. Under load the
# web process may still be working through typed keys after the window looks settled.
wait_stored() {
  local i
  for i in $(seq 300); do
    [[ -f "$STORE_DB" ]] && grep -qF -- "$2" <<<"$(stored_value "$1" 2>/dev/null)" && return 0
    sleep 0.2
  done
  fail "the page did not store $2 under $1"
}

# add_task WINDOW TEXT: types a task into the new-task field as a user would, presses Enter, and
# waits until the page has stored it. The field lies below the day list; clicking it focuses it.
add_task() {
  activate "$1"
  click_window "$1" 300 430
  # Keys may reach the web process before the click does: type once the field shows its focus.
  wait_pixels "$1" "$FIELD_EDGE" "$FOCUS_RED" '>= 15' || fail "the new-task field did not take the focus"
  xdotool type --delay 15 "$2"
  xdotool key Return
  wait_stored qiv-store "\"text\":\"$2\""
}

expect_no_stderr() {
  if [[ -s "$APP_STDERR" ]]; then
    cat "$APP_STDERR" >&2
    fail "the app wrote to stderr"
  fi
}

# app_tree [PID]: the app (or PID) and every process below it.
app_tree() {
  local pid=${1:-$APP_PID}
  echo "$pid"
  descendants "$pid"
}

# expect_gone_after_exit PID...: within 5 s of the app's exit none of these processes (taken
# before its end, e.g. with app_tree) is alive.
expect_gone_after_exit() {
  wait_for 5 none_remaining "$@" || fail "5 s after the app's exit its processes still run: $(remaining "$@")"
}

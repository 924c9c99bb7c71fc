#!/usr/bin/env bash
# QIV started from a real terminal (tmux, with an interactive bash in it) whose end comes while a
# task's text is still in its edit field. The first argument says which end:
#   kill-session, kill-pane  the terminal closes with QIV in the foreground: bash hangs up its jobs,
#                            then the kernel the foreground group, two SIGHUPs milliseconds apart;
#   make-run                 the same, with QIV started by `make run` on this build (up to date,
#                            so that make run only checks it);
#   logout                   every process of the session gets SIGTERM, then SIGHUP, as logind
#                            sends them;
#   session-sigterm          every process of the session gets SIGTERM alone;
#   ctrl-c                   Ctrl+C pressed once in the terminal;
#   background               `qiv &`, then the terminal closes: bash's one hangup;
#   nohup                    `nohup qiv &`, then the terminal closes: QIV keeps SIGHUP ignored and
#                            its page lives on, so that an edit made afterwards is kept at Alt+F4;
#   setsid                   `setsid qiv`, then the terminal closes, which QIV is no part of: as
#                            for nohup.
# Each end is one close: exit code 0, nothing on stderr, the window state written, the edit stored
# and there after a restart, and nothing of QIV left 5 s after its exit. The ends with more than
# one signal are repeated, so that a race that the app loses in half the runs shows.
source "$(dirname "$0")/desktop_lib.sh"

how=${1:?kill-session, kill-pane, make-run, logout, session-sigterm, ctrl-c, background, nohup or setsid}
: "${QIV_EXIT_RECORDER:?QIV_EXIT_RECORDER names the recorder of the exit code of the app}"
: "${QIV_SOURCE_DIR:?QIV_SOURCE_DIR names the repository, for make run}"
: "${QIV_BUILD_DIR:?QIV_BUILD_DIR names the build that make run starts}"
STATE="$XDG_CONFIG_HOME/com.quillbarrow.qiv/.window-state.json"
case $how in
  kill-session | kill-pane | make-run | logout) rounds=8 ;;
  *) rounds=1 ;;
esac

TERMINAL_SOCKET="$WORK/tmux.socket"
terminal() { tmux -S "$TERMINAL_SOCKET" "$@"; }

# The terminal's server is no job of this shell: it is ended through its own socket. An app left
# running by a failed round is ended by its pid while that pid is still the app's.
end_terminal() {
  terminal kill-server 2>/dev/null || true
  if [[ -n $APP_PID && -n ${APP_EXIT_RECORD:-} ]] && alive "$APP_PID" &&
     [[ "$(readlink "/proc/$APP_PID/exe" 2>/dev/null)" == "$(readlink -f "$QIV_EXE")" ]]; then
    kill -KILL "$APP_PID" 2>/dev/null || true
  fi
  cleanup
}
trap end_terminal EXIT

# in_terminal NAME COMMAND: a new terminal whose interactive bash is given the command as typed.
# Its server starts with the signals' default actions, as from a desktop's launcher.
in_terminal() {
  env --default-signal tmux -S "$TERMINAL_SOCKET" new-session -d -s "$1" -x 160 -y 40 bash --norc --noprofile -i
  terminal send-keys -t "$1" -l "$2"
  terminal send-keys -t "$1" Enter
}

# app_on_display: sets APP_PID to the process of the app's window, once the test's display shows
# it (an app started with setsid is no part of the terminal's session).
app_on_display() {
  local window
  window=$(xdotool search --onlyvisible --name '^QIV$' 2>/dev/null | head -n1) || return 1
  [[ -n $window ]] && APP_PID=$(xdotool getwindowpid "$window" 2>/dev/null) && [[ -n $APP_PID ]]
}

# start_in_terminal ROUND COMMAND: the command given to a new terminal, where it starts the app;
# the app's exit code goes to the file $APP_EXIT_RECORD, which the command names, and its stderr
# to $APP_STDERR. Sets TERMINAL, SHELL_PID (the terminal's bash, which leads its session) and
# APP_PID.
start_in_terminal() {
  TERMINAL=round$1
  in_terminal "$TERMINAL" "$2"
  SHELL_PID=$(terminal display-message -p -t "$TERMINAL" '#{pane_pid}')
  # make run first checks the set-up and the build.
  wait_for 120 app_on_display || fail "the app did not start from the terminal within 120 s"
}

# end_terminal_as: ends the terminal or its session as this test is about.
end_terminal_as() {
  case $how in
    kill-session | make-run | background | nohup | setsid) terminal kill-session -t "$TERMINAL" ;;
    kill-pane) terminal kill-pane -t "$TERMINAL" ;;
    ctrl-c) terminal send-keys -t "$TERMINAL" C-c ;;
    logout | session-sigterm)
      local members
      mapfile -t members < <(ps -o pid= -s "$SHELL_PID")
      kill -s TERM "${members[@]}" 2>/dev/null || true
      [[ $how == session-sigterm ]] || kill -s HUP "${members[@]}" 2>/dev/null || true
      ;;
    *) fail "no end of a terminal named '$how'" ;;
  esac
}

# command_for: what is typed into the terminal to start the app.
command_for() {
  local record="EXIT_RECORD=$APP_EXIT_RECORD" recorder=$QIV_EXIT_RECORDER
  case $how in
    # make runs the recipe's line through its SHELL, here the recorder, whose /bin/sh hands its
    # place to the line's program as make itself would run it.
    make-run) echo "cd '$QIV_SOURCE_DIR' && $record BUILD_DIR='$QIV_BUILD_DIR' make run SHELL='$recorder' 2>'$APP_STDERR'" ;;
    nohup) echo "$record nohup '$recorder' '$QIV_EXE' </dev/null >/dev/null 2>'$APP_STDERR' &" ;;
    background) echo "$record '$recorder' '$QIV_EXE' 2>'$APP_STDERR' &" ;;
    setsid) echo "$record setsid '$recorder' '$QIV_EXE' 2>'$APP_STDERR'" ;;
    *) echo "$record '$recorder' '$QIV_EXE' 2>'$APP_STDERR'" ;;
  esac
}

start_display
for round in $(seq "$rounds"); do
  # A fresh profile each round, so that the day holds the round's one task.
  rm -rf "$PROFILE" "$STATE"
  task="Call the bank $$ round $round"
  APP_EXIT_RECORD="$WORK/exit.$round"
  APP_STDERR="$WORK/stderr.terminal.$round"
  start_in_terminal "$round" "$(command_for)"
  window=$(wait_window QIV)
  settled_screenshot "$window" "$ARTIFACTS/1-started.png"

  if [[ $how == nohup || $how == setsid ]]; then
    [[ $how == setsid ]] || signal_in "$APP_PID" SigIgn HUP || fail "nohup did not start the app with SIGHUP ignored"
    remember_helpers
    end_terminal_as
    # Once the terminal's bash has gone, its hangups have been sent.
    wait_for 30 gone "$SHELL_PID" || fail "the terminal's bash still runs 30 s after its end"
    for helper in "${APP_HELPERS[@]}"; do
      [[ $how == setsid ]] || wait_for 30 held_or_gone "$helper" HUP || fail "the helper $helper took no hangup within 30 s"
      alive "$helper" || fail "the terminal's end ended the app's helper $helper"
    done
    alive "$APP_PID" || fail "the terminal's end ended the app"
    [[ $how == setsid ]] || signal_in "$APP_PID" SigIgn HUP || fail "the app no longer ignores SIGHUP"
    add_task "$window" "$task"
    edit_in_place "$window" " edited"
    close_window "$window"
  else
    add_task "$window" "$task"
    edit_in_place "$window" " edited"
    remember_helpers
    end_terminal_as
    wait_app_exit
  fi
  expect_exit 0
  expect_gone_after_exit "${APP_HELPERS[@]}"
  expect_no_stderr
  grep -q '"main"' "$STATE" 2>/dev/null || fail "round $round: no window state was written at exit"
  store=$(stored_value qiv-store)
  grep -qF "\"text\":\"$task edited\"" <<<"$store" || fail "round $round: the edited text is not stored: $store"
  echo "round $round: exit code 0, the window state and the edit kept"
done

# The last round's edit, in a start of the app's own.
APP_EXIT_RECORD=""
expect_kept_after_restart "\"text\":\"$task edited\""
echo "PASS"

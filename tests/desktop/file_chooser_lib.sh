# Helpers for the desktop tests that go through GTK's file chooser: a downloads folder that the
# save dialog opens on, where the toolbar's export and import buttons lie, and the app's dialog
# windows. Sourced after desktop_lib.sh.

# The file chooser keeps its settings in dconf, which has no session bus here and would say so
# on stderr.
export GSETTINGS_BACKEND=memory
DOWNLOADS="$HOME/Downloads"
mkdir -p "$DOWNLOADS" "$XDG_CONFIG_HOME"
# As xdg-user-dirs-update writes it.
printf 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
BACKUP="$DOWNLOADS/qiv-backup-$(date +%F).json"

# Where the toolbar's buttons lie in the 900 x 700 window.
EXPORT_AT=(560 232)
IMPORT_AT=(630 232)

# click_at X Y: a click at X, Y of the main window, $window, once it is active.
click_at() {
  activate "$window"
  click_window "$window" "$1" "$2"
}

# app_windows TITLE: the number of the app's visible windows with the title given.
app_windows() {
  xdotool search --all --onlyvisible --pid "$APP_PID" --name "^$1\$" 2>/dev/null | wc -l
}

# wait_shown TITLE: waits until a visible window of the app has this title; false if none does
# within 10 s.
wait_shown() {
  local i
  for i in $(seq 100); do
    (($(app_windows "$1") > 0)) && return 0
    sleep 0.1
  done
  return 1
}

# wait_gone TITLE: waits until no visible window of the app has this title.
wait_gone() {
  local i
  for i in $(seq 100); do
    (($(app_windows "$1") == 0)) && return 0
    sleep 0.1
  done
  fail "the window '$1' is still open"
}

# wait_file FILE TEXT: waits until FILE holds TEXT.
wait_file() {
  local i
  for i in $(seq 100); do
    [[ -f "$1" ]] && grep -qF -- "$2" "$1" && return 0
    sleep 0.1
  done
  fail "$1 does not hold $2"
}

# open_save_dialog [SHOT]: clicks Export and waits until the save dialog has settled (its shot in
# SHOT); sets $dialog. Keys go to a dialog that has finished loading its folder: GTK's chooser
# warns on stderr when it goes away while its name field is still completing against a folder
# being read.
open_save_dialog() {
  click_at "${EXPORT_AT[@]}"
  dialog=$(wait_window "Save File")
  settled_screenshot "$dialog" "${1:-$WORK/save-dialog.png}"
}

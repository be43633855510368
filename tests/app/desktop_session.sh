# Helpers for driving quorv on a virtual X display with a real window manager (sourced).
# Needs Xvfb, openbox, wmctrl, xdotool and x11-utils.

# wait_for DESCRIPTION COMMAND...: retries COMMAND every 0.1 s for up to WAIT_SECONDS (15) s;
# fails the script with DESCRIPTION if it never succeeds.
wait_for() {
  local what=$1
  shift
  for _ in $(seq $((${WAIT_SECONDS:-15} * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: $what" >&2
  exit 1
}

# Processes to end with the session: the display, the window manager and what ran on them.
session_pids=()
stop_session() {
  local i
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do kill "${session_pids[i]}" 2>/dev/null || true; done
}

# start_session WORKDIR: a 1280x800 Xvfb display with openbox on it; exports DISPLAY.
start_session() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$1/display" 2>/dev/null &
  session_pids+=($!)
  wait_for "Xvfb started" test -s "$1/display"
  export DISPLAY=":$(cat "$1/display")"
  openbox --sm-disable >/dev/null 2>&1 &
  session_pids+=($!)
  wait_for "openbox running" wmctrl -m
}

# visible_window TITLE-REGEX: the id of the visible window with that title.
visible_window() { xdotool search --onlyvisible --name "$1" | head -n 1 | grep .; }

# client_origin WINDOW: "x y" of the window's client area on the screen.
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}

# outer_geometry WINDOW: "left top width height" of the window with its frame.
outer_geometry() {
  local x y w h l r t b
  read -r x y < <(client_origin "$1")
  w=$(xwininfo -id "$1" | awk '/^  Width:/{print $2}')
  h=$(xwininfo -id "$1" | awk '/^  Height:/{print $2}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# open_menu WINDOW DX ITEM: clicks the menu title DX pixels into WINDOW's menu bar and chooses
# its ITEM-th entry (1-based) with the keyboard.
open_menu() {
  local x y
  read -r x y < <(client_origin "$1")
  xdotool mousemove $((x + $2)) $((y + 8)) click 1
  sleep 0.3
  for _ in $(seq "$3"); do xdotool key Down; done
  xdotool key Return
}

# main_caption [PATH-REGEX]: the main window's caption as a title pattern, with the followed
# path (none before a file is chosen). The version is $quorv_version, which the sourcing script
# sets to the project's.
main_caption() { echo "^Quorvwatch Ver\\.${quorv_version//./\\.} - ${1:-}\$"; }

# follow_file MAIN PATH: File > Open, then types PATH into the dialog and confirms.
follow_file() {
  open_menu "$1" 15 1
  wait_for "open dialog shown" visible_window '^Open$'
  sleep 0.3
  xdotool type --delay 2 "$2"
  # The name field's completer may take the first Return for its popup.
  for _ in 1 2 3; do
    xdotool key Return
    sleep 0.5
    visible_window '^Open$' >/dev/null || break
  done
  wait_for "following $2" visible_window "$(main_caption "$2")"
}

# set_watch_words MAIN: Option > watching Words List, File > Load, then Enter (Set!).
set_watch_words() {
  local list
  open_menu "$1" 60 1
  wait_for "watch-words window shown" visible_window '監視語句リスト'
  list=$(visible_window '監視語句リスト')
  sleep 0.3
  open_menu "$list" 15 1
  sleep 0.3
  xdotool key Return
  wait_for "watch-words window hidden" test -z "$(xdotool search --onlyvisible --name '監視語句リスト')"
}

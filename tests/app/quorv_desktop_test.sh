#!/usr/bin/env bash
# Runs the built quorv ($1, of the project's version $2) under Xvfb with openbox, as a user would: the stored geometry is
# applied to the framed window, a log is followed through File > Open, the phrases are loaded
# and set, and an appended matching line brings the alert up on top and active. Then the main
# window is closed through the window manager while the alert is visible: the program must end
# and write quorv.ini beside itself. A second run stores a maximized window's rectangle.
set -euo pipefail
exe=$(realpath "$1")
quorv_version=$2
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
source "$here/desktop_session.sh"
trap 'stop_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_session "$work"
cp "$exe" "$work/quorv"
ini=$'[env]\r\nTop=100\r\nLeft=120\r\nHeight=300\r\nWidth=600\r\n[watching words]\r\nERROR\r\n'
printf '%s' "$ini" >"$work/quorv.ini"
printf 'first line\r\nsecond line\r\n' >"$work/app.log"

(cd / && exec "$work/quorv") &
quorv=$!
session_pids+=("$quorv")
wait_for "main window shown" visible_window "$(main_caption)"
main=$(visible_window "$(main_caption)")
wait_for "frame placed" test "$(outer_geometry "$main")" = "120 100 600 300"

follow_file "$main" "$work/app.log"
set_watch_words "$main"
printf '12:00 ERROR disk full\r\n' >>"$work/app.log"
wait_for "alert shown" visible_window '監視語句リスト'
alert=$(visible_window '監視語句リスト')
wait_for "alert stays on top" sh -c "xprop -id $alert _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
wait_for "alert active" test "$(xdotool getactivewindow)" = "$alert"

wmctrl -i -c "$main"
wait_for "program ended" sh -c "! kill -0 $quorv"
wait "$quorv" || { echo "FAIL: quorv exited with status $?" >&2; exit 1; }
if ! printf '%s' "$ini" | cmp -s - "$work/quorv.ini"; then
  echo "FAIL: quorv.ini after close:" >&2
  cat -A "$work/quorv.ini" >&2
  exit 1
fi

(cd / && exec "$work/quorv") &
quorv=$!
session_pids+=("$quorv")
wait_for "main window shown again" visible_window "$(main_caption)"
main=$(visible_window "$(main_caption)")
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
wait_for "maximized" test "$(outer_geometry "$main")" = "0 0 1280 800"
wmctrl -i -c "$main"
wait_for "program ended again" sh -c "! kill -0 $quorv"
wait "$quorv"
grep -q $'^Top=0\r$' "$work/quorv.ini" && grep -q $'^Left=0\r$' "$work/quorv.ini" &&
  grep -q $'^Height=800\r$' "$work/quorv.ini" && grep -q $'^Width=1280\r$' "$work/quorv.ini" ||
  { echo "FAIL: maximized rectangle not stored:" >&2; cat -A "$work/quorv.ini" >&2; exit 1; }
echo "PASS"

#!/usr/bin/env bash
# Tries the packed Windows program ($1, the zip that tools/build-windows.sh makes) under Wine on
# a virtual X display with openbox, as a user would: unzipped, started, a log followed through
# File > Open (typed into the dialog), the phrases of the shipped quorv.ini loaded and set. A
# line appended to the log shows in the view (read back through the clipboard) and brings the
# alert up on top; the main window, moved and closed, ends the program, which writes its
# geometry into quorv.ini beside quorv.exe and keeps the phrases. Started again with a FILE on
# its command line, it follows that file. With a second argument it saves a picture of the
# screen with the alert up there.
set -euo pipefail
zip=$(realpath "$1")
# The version is the one in the zip's name, quorv-VERSION-windows-x64.zip.
version=$(basename "$zip" | sed -n 's/^quorv-\(.*\)-windows-x64\.zip$/\1/p')
if [ -z "$version" ]; then
  echo "error: $1 is not named quorv-VERSION-windows-x64.zip" >&2
  exit 2
fi
empty_caption="^Quorvwatch Ver\.${version//./\\.} - \$"
shot=${2:+$(realpath -m "$2")}
here=$(dirname "$(realpath "$0")")
root=$(realpath "$here/../..")
work=$(mktemp -d /tmp/quorv-windows.XXXXXX)
prefix=$work/wine
source "$here/desktop_session.sh"
# Wine answers slower than a native program, more so on a busy machine.
WAIT_SECONDS=60
export LC_ALL=C.UTF-8
cleanup() {
  local status=$?
  if ((status != 0)); then
    echo "Windows shown:" >&2
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      echo "  $(xdotool getwindowname "$id")" >&2
    done
    [ -z "${QUORV_SMOKE_SCREEN:-}" ] || import -window root "$QUORV_SMOKE_SCREEN" || true
    echo "Wine's output:" >&2
    grep -v 'FS volume label and serial are not available' "$work/wine.log" | tail -n 40 >&2 || true
  fi
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
  stop_session
  rm -rf "$work"
}
trap cleanup EXIT

# window_titled TITLE: the id of a visible window of the program titled exactly TITLE. (Wine may
# give a window a new X window, so ids are looked up again rather than kept.)
window_titled() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Quorvwatch ' 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
[ -f "$zip" ] || { echo "FAIL: $zip is missing (bash tools/build-windows.sh)" >&2; exit 1; }

start_session "$work"
(cd "$work" && unzip -q "$zip")
program=$(find "$work" -maxdepth 2 -name quorv.exe)
folder=$(dirname "$program")
grep -q '^\[watching words\]' "$folder/quorv.ini" || { echo "FAIL: no example quorv.ini" >&2; exit 1; }
printf 'first line\r\nsecond line\r\n' >"$work/app.log"
bash "$root/tools/wine-run.sh" "$prefix" wineboot --init

(cd "$work" && exec bash "$root/tools/wine-run.sh" "$prefix" "$program" >"$work/wine.log" 2>&1) &
quorv=$!
session_pids+=("$quorv")
wait_for "main window shown" visible_window "$empty_caption"
main=$(visible_window "$empty_caption")

# The dialog takes the path as Windows spells it (Wine shows / as drive Z:); the caption shows
# it with the system's backslashes.
log_windows="Z:${work//\//\\}\\app.log"
open_menu "$main" 15 1
wait_for "open dialog shown" visible_window '^Open$'
sleep 0.5
xdotool type --delay 5 "Z:$work/app.log"
for _ in 1 2 3; do
  xdotool key Return
  sleep 0.5
  visible_window '^Open$' >/dev/null || break
done
caption="Quorvwatch Ver.$version - $log_windows"
wait_for "following the log: $caption" window_titled "$caption"
main=$(window_titled "$caption")

# Option > watching Words List, File > Load, then Enter (Set!), which hides the window.
open_menu "$main" 60 1
wait_for "watch-words window shown" visible_window '監視語句リスト'
words=$(visible_window '監視語句リスト')
sleep 0.5
open_menu "$words" 15 1
for _ in 1 2 3; do
  sleep 0.7
  xdotool key Return
  sleep 0.5
  visible_window '監視語句リスト' >/dev/null || break
done
wait_for "watch-words window hidden" sh -c "! xdotool search --onlyvisible --name '監視語句リスト'"

printf '12:00 ERROR disk full\r\n' >>"$work/app.log"
wait_for "alert shown" visible_window '監視語句リスト'
alert=$(visible_window '監視語句リスト')
# Topmost the Windows way (HWND_TOPMOST), which Wine hands to the window manager.
wait_for "alert stays on top" sh -c "xprop -id $alert _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
wait_for "alert active" test "$(xdotool getactivewindow)" = "$alert"
if [ -n "$shot" ]; then
  sleep 1
  import -window root -crop 760x560+0+0 +repage "$shot"
fi

# The view's text, copied with Ctrl+A and Ctrl+C, reaches the X clipboard through Wine.
main=$(window_titled "$caption")
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool mousemove --window "$main" 200 150 click 1
xdotool key ctrl+a ctrl+c
wait_for "appended line shown" sh -c "xclip -o -selection clipboard | grep -q '^12:00 ERROR disk full'"
xclip -o -selection clipboard | tr -d '\r' |
  cmp -s - <(printf 'first line\nsecond line\n12:00 ERROR disk full\n') ||
  { echo "FAIL: the view holds:" >&2; xclip -o -selection clipboard | cat -A >&2; exit 1; }

wmctrl -i -r "$main" -e 0,300,200,-1,-1
sleep 0.5
wmctrl -i -c "$main"
wait_for "program ended" sh -c "! kill -0 $quorv"
wait "$quorv" || { echo "FAIL: quorv exited with status $?" >&2; exit 1; }
ini=$(tr -d '\r' <"$folder/quorv.ini")
for phrase in ERROR FATAL 'disk full'; do
  grep -qx "$phrase" <<<"$ini" || { echo "FAIL: phrase $phrase lost from quorv.ini" >&2; exit 1; }
done
if grep -qx 'Top=40' <<<"$ini" || grep -qx 'Left=40' <<<"$ini" ||
  ! grep -qxE 'Height=[0-9]+' <<<"$ini" || ! grep -qxE 'Width=[0-9]+' <<<"$ini"; then
  echo "FAIL: the moved window's geometry was not written:" >&2
  cat -A "$folder/quorv.ini" >&2
  exit 1
fi
# A FILE named on the command line, relative and beyond the ANSI code page, is followed at once.
printf 'named on the command line\r\n' >"$work/ログ.log"
named="Quorvwatch Ver.$version - Z:${work//\//\\}\\ログ.log"
(cd "$work" && exec bash "$root/tools/wine-run.sh" "$prefix" "$program" ログ.log >>"$work/wine.log" 2>&1) &
quorv=$!
session_pids+=("$quorv")
wait_for "following the file named on the command line: $named" window_titled "$named"
wmctrl -i -c "$(window_titled "$named")"
wait_for "program ended again" sh -c "! kill -0 $quorv"
wait "$quorv" || { echo "FAIL: quorv exited with status $?" >&2; exit 1; }
echo "PASS"

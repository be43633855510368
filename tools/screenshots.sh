#!/usr/bin/env bash
# Makes the README's screenshots from the real program: builds quorv, runs a copy of it on a
# virtual display (Xvfb) with the openbox window manager, follows a sample log through
# File > Open, sets the watch phrases from quorv.ini, appends a matching line and captures the
# screen before and after the alert, then the view paused while lines arrive below and the find
# bar with its matches marked, and the matching-lines pane without and with context. Writes
# docs/screenshots/main-window.png, alert.png, paused.png, find.png, matching.png and
# matching-context.png. It builds in build-screenshots, so that a build with the tests stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/setup.sh screenshots
build=build-screenshots
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORV_TESTS=OFF >/dev/null
cmake --build "$build" --target quorv -j "$(nproc)"

work=$(mktemp -d /tmp/quorv-demo.XXXX)
source tests/app/desktop_session.sh
trap 'stop_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
start_session "$work"
cp "$build/src/app/quorv" "$work/quorv"
cp docs/quorv.ini.example "$work/quorv.ini"
for i in $(seq 10 49); do
  printf '2026-12-14 08:59:%s INFO  scheduler: heartbeat %s, 3 jobs waiting\n' "$i" "$i"
done >"$work/server.log"
cat >>"$work/server.log" <<'LOG'
2026-12-14 08:59:58 INFO  scheduler: nightly backup queued (job 4711)
2026-12-14 09:00:00 INFO  backup: started, target /srv/backup/daily
2026-12-14 09:00:03 INFO  backup: 1,204 files scanned
2026-12-14 09:00:07 WARN  backup: file changed while reading: /var/lib/app/cache.db
2026-12-14 09:00:12 INFO  バックアップ: 圧縮を開始しました
2026-12-14 09:00:19 INFO  backup: 612 MiB written
LOG

(cd / && exec "$work/quorv") &
session_pids+=($!)
quorv_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
wait_for "main window shown" visible_window "$(main_caption)"
main=$(visible_window "$(main_caption)")
follow_file "$main" "$work/server.log"
set_watch_words "$main"
printf '2026-12-14 09:00:21 INFO  backup: 640 MiB written\n' >>"$work/server.log"
sleep 2
mkdir -p docs/screenshots
import -window root -crop 680x280+20+30 +repage "$root/docs/screenshots/main-window.png"
printf '2026-12-14 09:00:24 ERROR backup: disk full on /srv/backup\n' >>"$work/server.log"
wait_for "alert shown" visible_window '監視語句リスト'
sleep 1
import -window root -crop 680x510+20+30 +repage "$root/docs/screenshots/alert.png"
wmctrl -c '監視語句リスト'
wait_for "watch-words window hidden" test -z "$(xdotool search --onlyvisible --name '監視語句リスト')"

# Paused: the caret at the top, three lines arrive below.
xdotool windowactivate --sync "$main"
sleep 0.3
xdotool key ctrl+Home
for i in 1 2 3; do
  printf '2026-12-14 09:00:3%s INFO  backup: retry %s of 3\n' "$i" "$i" >>"$work/server.log"
done
sleep 2
import -window root -crop 680x280+20+30 +repage "$root/docs/screenshots/paused.png"

# Find: Ctrl+F, a text, Enter; every match in sight is marked.
xdotool key ctrl+f
sleep 0.3
xdotool type --delay 20 "backup"
xdotool key Return
sleep 1
import -window root -crop 680x280+20+30 +repage "$root/docs/screenshots/find.png"

# The matching-lines pane in a taller window: the lines of the phrases and of the two rules
# with colours (storage in red, slow request in blue), then with two lines of context.
xdotool key Escape
cat >>"$work/server.log" <<'LOG'
2026-12-14 09:00:40 INFO  api: GET /reports/daily took 2140 ms
2026-12-14 09:00:41 INFO  api: GET /health 200
2026-12-14 09:00:42 WARN  storage: disk quota exceeded for /srv/backup
2026-12-14 09:00:43 INFO  backup: cleanup of old archives started
2026-12-14 09:00:44 INFO  backup: 3 archives removed
2026-12-14 09:00:45 INFO  api: POST /upload took 5310 ms
2026-12-14 09:00:46 INFO  backup: done
LOG
xdotool windowsize "$main" 760 520
sleep 0.5
xdotool windowactivate --sync "$main"
xdotool key ctrl+End ctrl+shift+m
sleep 1.5
import -window root -crop 780x560+20+30 +repage "$root/docs/screenshots/matching.png"
xdotool key F6 Home alt+c Up Up
sleep 1.5
import -window root -crop 780x560+20+30 +repage "$root/docs/screenshots/matching-context.png"
wmctrl -i -c "$main"
echo "Wrote docs/screenshots/main-window.png, alert.png, paused.png, find.png, matching.png and"
echo "matching-context.png"

#!/usr/bin/env bash
# Builds the Debian package of version $2 from the build folder $1 (cpack -G DEB), checks its files, control
# fields and metadata with the Debian tools (lintian, desktop-file-validate, appstreamcli, man)
# and that apt would install it, then runs the packaged program as an ordinary user on a
# virtual display: `quorv LOG` opens on LOG, Ctrl+O opens another file, Ctrl+Q closes and
# writes ~/.config/quorv/quorv.ini from the read-only default beside the executable, and the
# next start restores the geometry.
set -euo pipefail
build=$(realpath "$1")
quorv_version=$2
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
source "$here/../app/desktop_session.sh"
trap 'stop_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "one package expected, got: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Files: exactly these, owned by root, the program executable and the rest read-only.
expected='-rwxr-xr-x ./usr/bin/quorv
-rw-r--r-- ./usr/share/applications/quorv.desktop
-rw-r--r-- ./usr/share/doc/quorvwatch/changelog.gz
-rw-r--r-- ./usr/share/doc/quorvwatch/copyright
-rw-r--r-- ./usr/share/icons/hicolor/128x128/apps/quorv.png
-rw-r--r-- ./usr/share/icons/hicolor/32x32/apps/quorv.png
-rw-r--r-- ./usr/share/icons/hicolor/48x48/apps/quorv.png
-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/quorv.svg
-rw-r--r-- ./usr/share/man/man1/quorv.1.gz
-rw-r--r-- ./usr/share/metainfo/org.quorvwatch.quorvwatch.metainfo.xml'
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $1, $6}' | sort -k2)
[ "$files" = "$expected" ] || fail "package files:"$'\n'"$files"
[ -z "$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')" ] || fail "files not owned by root"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvwatch ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$quorv_version" ] || fail "Version: $(field Version)"
for dependency in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libstdc++6 qt6-qpa-plugins; do
  field Depends | tr ',' '\n' | awk '{print $1}' | grep -qxF "$dependency" ||
    fail "Depends lacks $dependency: $(field Depends)"
done

status=0
lintian --fail-on error --info "$deb" >"$work/lintian.log" 2>&1 || status=$?
echo "lintian (status $status):"
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian found errors"

root=$work/root
dpkg-deb -x "$deb" "$root"
out=$(desktop-file-validate "$root/usr/share/applications/quorv.desktop" 2>&1) || fail "desktop entry: $out"
[ -z "$out" ] || fail "desktop entry: $out"
grep -qx 'Exec=quorv %f' "$root/usr/share/applications/quorv.desktop" || fail "desktop entry: Exec"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quorvwatch.quorvwatch.metainfo.xml" ||
  fail "AppStream metadata"
out=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/quorv.1.gz" 2>&1 >/dev/null)
[ -z "$out" ] || fail "manual page: $out"
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt would not install the package"; }

# The packaged program as an ordinary user. A read-only default beside the executable holds a
# comment, the phrases and a geometry; the user's own file does not exist yet.
chmod 0755 "$work"
home=$work/home
mkdir -m 0755 "$home" "$work/logs"
mkdir -m 0700 "$work/runtime"
chown nobody:nogroup "$home" "$work/runtime"
printf '; site default\n[env]\nTop=100\nLeft=120\nHeight=300\nWidth=600\n[watching words]\nERROR\n' \
  >"$root/usr/bin/quorv.ini"
shared=$(cat "$root/usr/bin/quorv.ini")
printf 'first\n' >"$work/logs/some.log"
printf 'other\n' >"$work/logs/other.log"
chmod 0644 "$work"/logs/*.log

start_session "$work"
as_user() {
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -i HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 "$@"
}

as_user "$root/usr/bin/quorv" "$work/logs/some.log" &
quorv=$!
session_pids+=("$quorv")
wait_for "window on the log given" visible_window "$(main_caption "$work/logs/some\.log")"
main=$(visible_window "$(main_caption "$work/logs/some\.log")")
wait_for "geometry of the shared default" test "$(outer_geometry "$main")" = "120 100 600 300"

xdotool windowactivate --sync "$main" key ctrl+o
wait_for "open dialog by Ctrl+O" visible_window '^Open$'
sleep 0.3
xdotool type --delay 2 "$work/logs/other.log"
for _ in 1 2 3; do
  xdotool key Return
  sleep 0.5
  visible_window '^Open$' >/dev/null || break
done
wait_for "following the file opened by keyboard" visible_window "$(main_caption "$work/logs/other\.log")"

wmctrl -i -r "$main" -e 0,200,150,640,360
wait_for "window moved" test "$(outer_geometry "$main" | cut -d' ' -f1-2)" != "120 100"
moved=$(outer_geometry "$main")
xdotool windowactivate --sync "$main" key ctrl+q
wait_for "program ended by Ctrl+Q" sh -c "! kill -0 $quorv"
wait "$quorv" || fail "quorv exited with status $?"

ini=$home/.config/quorv/quorv.ini
[ -f "$ini" ] || fail "no $ini"
# (~/.config itself may have been made by Qt's file dialog, for its own settings.)
[ "$(stat -c '%U %a' "$home/.config/quorv")" = "nobody 700" ] ||
  fail "settings folder: $(stat -c '%U %a' "$home/.config/quorv")"
read -r left top width height <<<"$moved"
printf -v want '; site default\n[env]\nTop=%s\nLeft=%s\nHeight=%s\nWidth=%s\n[watching words]\nERROR' \
  "$top" "$left" "$height" "$width"
[ "$(cat "$ini")" = "$want" ] || fail "user settings:"$'\n'"$(cat "$ini")"
[ "$(cat "$root/usr/bin/quorv.ini")" = "$shared" ] || fail "the shared default changed"

as_user "$root/usr/bin/quorv" &
quorv=$!
session_pids+=("$quorv")
wait_for "window shown again" visible_window "$(main_caption)"
main=$(visible_window "$(main_caption)")
wait_for "geometry restored" test "$(outer_geometry "$main")" = "$moved"
xdotool windowactivate --sync "$main" key ctrl+q
wait_for "program ended again" sh -c "! kill -0 $quorv"
echo "PASS"

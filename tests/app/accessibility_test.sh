#!/usr/bin/env bash
# Starts the built quorv ($1) on a FILE given on its command line, in a session of its own with
# the accessibility bus, a virtual display and a window manager, and reads it through AT-SPI
# as a screen reader would (accessibility_probe.py). Needs the packages of
# `tools/setup.sh`: dbus, at-spi2-core, python3-pyatspi, Xvfb, openbox, wmctrl, xdotool.
set -euo pipefail
if [ -z "${QUORV_ACCESSIBILITY_SESSION:-}" ]; then
  # A session bus of our own, so that the accessibility bus and its registry are ours too.
  QUORV_ACCESSIBILITY_SESSION=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
fi
exe=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
source "$here/desktop_session.sh"
trap 'stop_session; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 0700 "$XDG_RUNTIME_DIR"

start_session "$work"
# The accessibility bus comes up first, so that the program finds it at start.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >/dev/null
cp "$exe" "$work/quorv"
printf '[watching words]\r\nERROR\r\nFATAL\r\n' >"$work/quorv.ini"
# A name that is not UTF-8, given relative to the current folder: followed as the bytes say.
log=$'app-\xe9.log'
printf 'first line\r\nsecond line\r\nthird line\r\n' >"$work/$log"

(cd "$work" && QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec ./quorv "$log") &
quorv=$!
session_pids+=("$quorv")
/usr/bin/python3 "$here/accessibility_probe.py" "$work/$log"
kill -0 "$quorv" || { echo "FAIL: quorv ended early" >&2; exit 1; }
echo "PASS"

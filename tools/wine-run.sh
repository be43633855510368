#!/usr/bin/env bash
# Runs a Windows program under Wine; the Windows build's tests run through it (CTest's
# emulator, see cmake/WindowsRuntime.cmake):
#   bash tools/wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# PREFIX is the Wine prefix to use, made on first use (about 10 s). A Wine server that stays
# five seconds after the last program keeps later starts quick (0.3 s instead of 5 s). Wine
# stays quiet unless WINEDEBUG says otherwise.
set -euo pipefail
if (($# < 2)); then
  echo "usage: bash tools/wine-run.sh PREFIX PROGRAM.exe [ARGS...]" >&2
  exit 2
fi
export WINEPREFIX=$(realpath -m "$1")
shift
export WINEDEBUG=${WINEDEBUG:--all}
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "error: $wine is missing (bash tools/setup.sh windows)" >&2
  exit 1
fi
mkdir -p "$(dirname "$WINEPREFIX")"
# Programs started together must not make the prefix twice.
(
  flock 9
  [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1
) 9>"$WINEPREFIX.lock"
/usr/lib/wine/wineserver -p5 </dev/null >/dev/null 2>&1 || true
exec "$wine" "$@"

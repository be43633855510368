#!/usr/bin/env bash
# The built quorv ($1, of the project's version $2) answers --help, --version and usage errors on its standard streams with
# the right exit status, and without a display: none is reachable here, so a program that
# opened one would fail instead.
set -uo pipefail
exe=$1
version=${2//./\\.}
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

failures=0
# check STATUS STDOUT-REGEX STDERR-REGEX ARGS...: an empty regex asks for an empty stream.
check() {
  local status=$1 want_out=$2 want_err=$3
  shift 3
  "$exe" "$@" >"$out" 2>"$err"
  local got=$?
  local ok=1
  [ "$got" -eq "$status" ] || ok=0
  if [ -z "$want_out" ]; then [ ! -s "$out" ] || ok=0; else grep -Eq "$want_out" "$out" || ok=0; fi
  if [ -z "$want_err" ]; then [ ! -s "$err" ] || ok=0; else grep -Eq "$want_err" "$err" || ok=0; fi
  if ((!ok)); then
    echo "FAIL: quorv $*: status $got (want $status)" >&2
    sed 's/^/  out: /' "$out" >&2
    sed 's/^/  err: /' "$err" >&2
    failures=$((failures + 1))
  fi
}

usage='^Usage: .*quorv \[options\] \[FILE\]$'
check 0 "$usage" '' --help
check 0 "$usage" '' -h
check 0 "^quorv $version\$" '' --version
check 0 "^quorv $version\$" '' -v
check 0 "$usage" '' --version --help
check 2 '' "^quorv: Unknown option 'bogus'\.$" --bogus
check 2 '' "^quorv: Unknown option 'x'\.$" --help -x
check 2 '' '^quorv: Only one FILE can be followed\.$' one.log two.log
check 2 '' '^quorv: Only one FILE can be followed\.$' one.log -- -two.log
check 2 '' "^Try 'quorv --help' for more information\.$" --version=1
check 2 '' '^quorv: The FILE name is empty\.$' ""

if ((failures)); then exit 1; fi
echo "PASS"

#!/usr/bin/env bash
# The built quorv ($1, of the project's version $2) answers --help, --version and usage errors
# on its standard streams with the right exit status, and without a display: none is reachable
# here, so a program that opened one would fail instead. Qt's standard options are left to Qt:
# given -platform offscreen, the program starts even so.
set -uo pipefail
exe=$(realpath "$1")
version=${2//./\\.}
work=$(mktemp -d)
out=$work/out err=$work/err
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config
mkdir -m 0700 "$XDG_RUNTIME_DIR"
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

# starts ARGS...: quorv with ARGS is still running after two seconds (and is then ended).
starts() {
  (cd "$work" && timeout 2 "$exe" "$@" >"$out" 2>"$err")
  local got=$?
  if [ "$got" -ne 124 ]; then
    echo "FAIL: quorv $*: ended with status $got instead of running" >&2
    sed 's/^/  err: /' "$err" >&2
    failures=$((failures + 1))
  fi
}

usage='^Usage: quorv \[options\] \[FILE\]$'
check 0 "$usage" '' --help
check 0 "$usage" '' -h
check 0 "$usage" '' -help
check 0 "^quorv $version\$" '' --version
check 0 "^quorv $version\$" '' -v
check 0 "$usage" '' --version --help
check 2 '' "^quorv: Unknown option '--bogus'\.$" --bogus
check 2 '' "^quorv: Unknown option '-x'\.$" --help -x
check 2 '' "^quorv: Unknown option '-frobnicate'\.$" -frobnicate
check 2 '' "^quorv: Unknown option '--frobnicate'\.$" --frobnicate=1 one.log
check 2 '' "^quorv: Unknown option '-plat'\.$" -platform offscreen -plat
check 2 '' "^quorv: Missing value after '-platform'\.$" -platform
check 2 '' "^quorv: Unexpected value after '-reverse'\.$" -reverse=1
check 2 '' "^quorv: Unexpected value after '--platform'\.$" --platform=offscreen
# Qt's own options, each with its value, are no FILE; the help leaves them out.
check 0 "^quorv $version\$" '' -platform offscreen --version
check 0 "^quorv $version\$" '' -style fusion -reverse --stylesheet=a.qss -display :9 --version
check 2 '' '^quorv: Only one FILE can be followed\.$' -platform offscreen one.log -style fusion two.log
if "$exe" --help | grep -Eq -- '^ +-.*(platform|style|reverse)'; then
  echo "FAIL: quorv --help lists Qt's options" >&2
  failures=$((failures + 1))
fi
starts -platform offscreen
starts -platform offscreen -style fusion one.log
starts --platform offscreen -reverse -qwindowgeometry 300x200+10+10
check 2 '' '^quorv: Only one FILE can be followed\.$' one.log two.log
check 2 '' '^quorv: Only one FILE can be followed\.$' one.log -- -two.log
check 2 '' "^Try 'quorv --help' for more information\.$" --version=1
check 2 '' '^quorv: The FILE name is empty\.$' ""

if ((failures)); then exit 1; fi
echo "PASS"

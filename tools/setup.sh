#!/usr/bin/env bash
# Installs the Debian 12 packages that the named uses of Quorvwatch need, only those that are
# missing. Run as root or through sudo.
#
#   bash tools/setup.sh USE...
#
#   run          build and run the program (tools/run.sh), with Qt's own translations; every
#                other use needs these too
#   test         the tests (tools/test.sh, which also fuzzes): GoogleTest, the format check,
#                a virtual display with a window manager for the desktop tests, logrotate,
#                the accessibility bus and its Python client, and what builds and checks the
#                Debian package
#   fuzz         the fuzz targets (tools/fuzz.sh): clang and its libFuzzer runtime
#   bench        the benchmarks (tools/bench.sh): the standard tools they are set against, and
#                python3 for the generated logs
#   screenshots  the README's screenshots (tools/screenshots.sh): a virtual display with a window
#                manager, and ImageMagick to capture it
#   package      the Debian package (cpack -G DEB): dpkg-shlibdeps for its dependencies
#   windows      the Windows build (tools/build-windows.sh, also run by the test command): the
#                cross compiler, Wine to run its tests, zstd for the prebuilt Qt, what fetches
#                and unpacks RE2's Debian source and makes its tables (dpkg-dev, perl, python3
#                with six, the Unicode data), and a virtual display with a window manager, the X
#                tools and fonts for the packed program's smoke test
#   windows-qt   rebuilding the prebuilt Qt for Windows from Debian's source (build-qt-mingw.sh)
set -euo pipefail

declare -A uses=(
  [run]="g++ cmake ninja-build pkg-config qt6-base-dev libre2-dev libcanberra-dev
         fonts-ipafont-gothic qt6-translations-l10n"
  [test]="libgtest-dev clang-format xvfb openbox wmctrl xdotool x11-utils logrotate
          dbus-daemon dbus-bin at-spi2-core python3 python3-pyatspi
          dpkg-dev lintian desktop-file-utils appstream man-db"
  [fuzz]="clang libclang-rt-14-dev"
  [bench]="ripgrep bc python3"
  [screenshots]="xvfb openbox wmctrl xdotool x11-utils imagemagick"
  [package]="dpkg-dev"
  [windows]="g++-mingw-w64-x86-64-posix wine64 qt6-base-dev-tools zstd
             dpkg-dev perl python3 python3-six unicode-data
             xvfb openbox wmctrl xdotool x11-utils xclip fonts-wine fonts-ipafont-gothic"
  [windows-qt]="g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 qt6-base-dev-tools zstd"
)

if (($# == 0)); then
  echo "usage: bash tools/setup.sh USE... (uses: ${!uses[*]})" >&2
  exit 2
fi
packages=(${uses[run]})
for use in "$@"; do
  if [ -z "${uses[$use]+set}" ]; then
    echo "setup.sh: unknown use '$use' (uses: ${!uses[*]})" >&2
    exit 2
  fi
  packages+=(${uses[$use]})
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

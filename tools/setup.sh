#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvwatch need, only
# those that are missing. Run as root or through sudo.
#   bash tools/setup.sh              everything the test command needs
#   bash tools/setup.sh windows      only the Windows cross build and Wine
#   bash tools/setup.sh windows-qt   only what rebuilding Qt for Windows needs
set -euo pipefail

# The Windows build (tools/build-windows.sh): the cross compiler, Wine to run the tests, the
# host's Qt tools (moc, rcc, uic), zstd for the prebuilt Qt; Xvfb, openbox, the X tools and
# fonts for the packed program's smoke test.
windows_packages=(
  g++-mingw-w64-x86-64-posix wine64 qt6-base-dev-tools cmake ninja-build zstd
  xvfb openbox wmctrl xdotool x11-utils xclip fonts-wine fonts-ipafont-gothic
)
# Rebuilding the prebuilt Qt for Windows from Debian's source (build-qt-mingw.sh).
windows_qt_packages=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 qt6-base-dev qt6-base-dev-tools
  cmake ninja-build zstd
)

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-ipafont-gothic
  xvfb openbox wmctrl xdotool x11-utils imagemagick
  clang clang-format libclang-rt-14-dev
  logrotate ripgrep hyperfine python3 bc
  qt6-translations-l10n
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  dpkg-dev lintian desktop-file-utils appstream man-db
  "${windows_packages[@]}"
)
case ${1:-} in
  windows) packages=("${windows_packages[@]}") ;;
  windows-qt) packages=("${windows_qt_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

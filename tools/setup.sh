#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quorvwatch need, only
# those that are missing. Run as root or through sudo.
set -euo pipefail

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
)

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

#!/usr/bin/env bash
# Cross-builds Quorvwatch as a 64-bit Windows program with mingw-w64 against the prebuilt Qt
# in ../shared/windows/ (beside this repository) and packs
# dist/quorv-<version>-windows-x64.zip. Installs the Debian packages it needs (as root or
# through sudo). The build is build-windows/; its tests run under Wine:
#   ctest --test-dir build-windows
# Usage: bash tools/build-windows.sh [--rebuild-qt]
#   --rebuild-qt  builds Qt itself with ../shared/windows/build-qt-mingw.sh (about an hour on
#                 two cores) instead of unpacking the prebuilt archive.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

rebuild_qt=false
for arg in "$@"; do
  case $arg in
    --rebuild-qt) rebuild_qt=true ;;
    *) echo "usage: bash tools/build-windows.sh [--rebuild-qt]" >&2; exit 2 ;;
  esac
done

# shared/windows/ beside the repository; for a git worktree, beside its main checkout.
shared=$(realpath -m "$root/../shared/windows")
if [ ! -d "$shared" ] && common=$(git rev-parse --path-format=absolute --git-common-dir 2>/dev/null); then
  shared=$(realpath -m "$(dirname "$common")/../shared/windows")
fi
archive=$shared/qt6.4.2-mingw64.tar.zst
if [ ! -f "$archive" ] || [ ! -f "$shared/build-qt-mingw.sh" ]; then
  echo "error: the prebuilt Qt for Windows is missing: expected $archive and" >&2
  echo "       build-qt-mingw.sh in $shared (the folder shared/windows/ beside the repository)" >&2
  exit 1
fi

bash tools/setup.sh windows
if $rebuild_qt; then
  bash tools/setup.sh windows-qt
  # The script fetches Debian's source package, which needs a deb-src entry: one like the
  # system's own entries is added when there is none.
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/quorv-deb-src.sources >/dev/null
    "${sudo_cmd[@]}" apt-get update -qq
  fi
fi

# The Qt to build against: the archive unpacked (again when it changed), or a fresh build.
qt_work=$root/build-windows-qt
mkdir -p "$qt_work"
if $rebuild_qt; then
  bash "$shared/build-qt-mingw.sh" all "$qt_work/rebuild"
  qt=$qt_work/rebuild/qt6-mingw
else
  stamp=$(stat -c '%s %Y' "$archive")
  if [ "$(cat "$qt_work/unpacked" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$qt_work/qt6-mingw" "$qt_work/unpacked"
    tar --zstd -xf "$archive" -C "$qt_work"
    echo "$stamp" >"$qt_work/unpacked"
  fi
  qt=$qt_work/qt6-mingw
fi

"$qt/bin/qt-cmake" -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORV_WINDOWS_SHARED="$shared"
cmake --build build-windows -j "$(nproc)"

# The package: what the component windows_package installs, below one top folder, stripped.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
name=quorv-$version-windows-x64
stage=build-windows/package
rm -rf "$stage"
cmake --install build-windows --component windows_package --prefix "$stage/$name" --strip
find "$stage/$name" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
mkdir -p dist
rm -f "dist/$name.zip"
(cd "$stage" && cmake -E tar cf "$root/dist/$name.zip" --format=zip "$name")
echo "Wrote dist/$name.zip ($(du -k "dist/$name.zip" | cut -f1) KiB)"

#!/usr/bin/env bash
# Cross-builds Quorvwatch as a 64-bit Windows program with mingw-w64 against the prebuilt Qt
# in ../shared/windows/ (beside this repository) and RE2 built from Debian's source, and packs
# dist/quorv-<version>-windows-x64.zip. Installs the Debian packages it needs and a deb-src
# entry for apt when there is none (as root or through sudo). The build is build-windows/,
# RE2's build-windows-re2/ (kept for the next run); the tests run under Wine:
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
fi
# RE2 and a rebuilt Qt come from Debian's source packages, which need a deb-src entry: one like
# the system's own entries is added when there is none.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/quorv-deb-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -qq
fi

# RE2 for Windows: Debian's source package of the version the Linux build links (libre2-dev),
# with Debian's patches, built as a static library with the cross compiler into a prefix of
# its own, once per version. Debian's source leaves out the generated Unicode and Perl class
# tables; they are made here as Debian's build makes them, from the system's Unicode data (with
# Debian's own python3, which has python3-six, whatever python3 comes first on the PATH).
re2_version=$(dpkg-query -W -f='${source:Version}' libre2-dev)
re2_work=$root/build-windows-re2
re2=$re2_work/$re2_version/prefix
if [ ! -f "$re2/lib/pkgconfig/re2.pc" ]; then
  rm -rf "$re2_work"
  mkdir -p "$re2_work/$re2_version"
  cd "$re2_work/$re2_version"
  apt-get source -qq "re2=$re2_version"
  src=$(find . -mindepth 1 -maxdepth 1 -type d -name 're2-*')
  perl "$src/re2/make_perl_groups.pl" >"$src/re2/perl_groups.cc"
  for table in casefold groups; do
    /usr/bin/python3 "$src/re2/make_unicode_$table.py" >"$src/re2/unicode_$table.cc"
  done
  cmake -S "$src" -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$shared/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DRE2_BUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX="$re2" >/dev/null
  cmake --build build -j "$(nproc)"
  cmake --install build >/dev/null
  install -D -m 644 -t "$re2/share/doc/re2" "$src/LICENSE" "$src/debian/copyright"
  # Written last: its presence says the prefix is whole.
  mkdir -p "$re2/lib/pkgconfig"
  sed -e "s#@includedir@#$re2/include#" -e "s#@libdir@#$re2/lib#" "$src/re2.pc" \
    >"$re2/lib/pkgconfig/re2.pc"
  cd "$root"
  # The build's cache keeps what pkg-config said of the RE2 before, which may be another prefix.
  rm -f build-windows/CMakeCache.txt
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
  -DQUORV_WINDOWS_SHARED="$shared" -DQUORV_WINDOWS_RE2="$re2"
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

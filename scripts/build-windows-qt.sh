#!/usr/bin/env bash
# Builds Debian's Qt 6.4.2 (qt6-base) as a static release for x86_64-w64-mingw32 and
# installs it under ~/.cache/calmora/qt-<version>-mingw-static; nothing when that prefix
# already holds this version built with these options. Prints the prefix on its last line.
#
# The source comes through a private apt configuration with a deb-src line, so the
# machine's sources stay as they are (scripts/windows-sources.sh). The build runs at the
# lowest priority; a lock keeps two builds from racing over the same prefix.
set -euo pipefail

qt_version=6.4.2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/windows-sources.sh"
prefix="$calm_cache/qt-$qt_version-mingw-static"
work="$calm_cache/qt-$qt_version-build"
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
jobs="${CALM_QT_JOBS:-$(nproc)}"

configure_options=(
    -release -static -static-runtime -xplatform win32-g++
    -device-option CROSS_COMPILE=x86_64-w64-mingw32-
    -qt-host-path /usr -nomake tests -nomake examples
    -no-opengl -no-dbus -no-icu -no-pkg-config
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -no-feature-tabletevent -no-feature-vulkan
    -no-libjpeg -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -qt-doubleconversion
)
# direct2d stays on: turning it off breaks the link in 6.4.2. tabletevent is off because
# the dfsg source lacks wintab. testlib is kept for the window tests.
stamp_text="qt $qt_version ${configure_options[*]} $(sha256sum "$toolchain" | cut -d' ' -f1)"
stamp="$prefix/calmora-qt.stamp"

is_current() { [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; }

take_lock "qt-$qt_version"

if is_current; then
    echo "$prefix"
    exit 0
fi

# The cross compilers, wine and NSIS for the program, its tests and its installer;
# GoogleTest's source to build the tests for Windows; the rest for Qt's own build.
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine nsis googletest fonts-dejavu-core
          cmake ninja-build perl python3 dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools)
install_packages "${packages[@]}"

src_dir="$work/src"
fetch_sources "$src_dir" qt6-base
source_tree="$(find "$src_dir" -mindepth 1 -maxdepth 1 -type d -name "*-$qt_version*" | head -n 1)"
[ -n "$source_tree" ] || { echo "No qtbase $qt_version source under $src_dir" >&2; exit 1; }

# A build stopped half way (a closed terminal, a killed job) goes on where it
# stopped when its configuration is the same.
build_dir="$work/build"
rm -rf "$prefix"
if [ "$(cat "$build_dir/calmora-qt.stamp" 2>/dev/null)" != "$stamp_text" ]; then
    rm -rf "$build_dir"
    mkdir -p "$build_dir"
    (cd "$build_dir" && nice -n 19 "$source_tree/configure" -prefix "$prefix" \
        "${configure_options[@]}" -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >&2)
    echo "$stamp_text" >"$build_dir/calmora-qt.stamp"
fi
cd "$build_dir"
echo "Building Qt $qt_version for Windows at the lowest priority (about 25 minutes on an idle" \
    "two-core machine)." >&2
nice -n 19 ninja -j"$jobs" >&2
nice -n 19 ninja install >&2
echo "$stamp_text" >"$stamp"
# The build tree is large and served its purpose; the source stays for a rebuild.
rm -rf "$build_dir"
echo "$prefix"

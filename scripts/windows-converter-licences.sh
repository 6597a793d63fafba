#!/usr/bin/env bash
# The licence texts and the sources' offer that go with the Windows converter
# (scripts/build-windows-ffmpeg.sh):
#   windows-converter-licences.sh SOURCES OUT PACKAGE... -- PATCH... -- CONFIGURATION
# SOURCES holds what `apt-get source PACKAGE...` fetched; OUT gets COPYING.GPLv2
# (the terms the installer shows), each package's Debian copyright file and
# SOURCES.txt, which names every source exactly and offers it.
set -euo pipefail
src="$1" out="$2"
shift 2
packages=() patches=()
while [ "$1" != "--" ]; do packages+=("$1"); shift; done
shift
while [ "$1" != "--" ]; do patches+=("$1"); shift; done
configuration="$2"

mkdir -p "$out/copyright"
ffmpeg_tree="$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'ffmpeg-[0-9]*' | head -n 1)"
cp "$ffmpeg_tree/COPYING.GPLv2" "$out/COPYING.GPLv2"
for p in "${packages[@]}"; do
    tree="$(find "$src" -mindepth 1 -maxdepth 1 -type d -name "$p-[0-9]*" | head -n 1)"
    cp "$tree/debian/copyright" "$out/copyright/$p.txt"
done
# Linked in from Debian's binary packages: zlib, and the compiler's runtime
# that every MinGW-w64 program holds.
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$out/copyright/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$out/copyright/mingw-w64.txt"

{
    version="$(basename "$ffmpeg_tree" | sed 's/^ffmpeg-//')"
    cat <<TEXT
The converter that Calmora's installer brings along, client.exe, is ffmpeg
$version built for 64-bit Windows. It is free software: you can redistribute
it and/or modify it under the terms of the GNU General Public License as
published by the Free Software Foundation, version 2 or (at your option) any
later version (COPYING.GPLv2 beside this file). The libraries built into it
keep their own licences, in the folder copyright.

It was built from these source packages of Debian 12 ("bookworm"):

TEXT
    for dsc in "$src"/*.dsc; do
        name="$(sed -n 's/^Source: //p' "$dsc")"
        ver="$(sed -n 's/^Version: //p' "$dsc")"
        printf '  %s %s\n' "$name" "$ver"
        awk '/^Checksums-Sha256:/ {on=1; next} /^[^ ]/ {on=0} on {print "      " $3 "  sha256 " $1}' "$dsc"
    done
    printf '  %s %s (zlib, linked in from Debian'"'"'s package libz-mingw-w64-dev)\n' \
        "$(dpkg-query -W -f='${source:Package}' libz-mingw-w64-dev)" \
        "$(dpkg-query -W -f='${source:Version}' libz-mingw-w64-dev)"
    cat <<TEXT

Each can be had with \`apt-get source NAME=VERSION\` on Debian 12, and for
good at https://snapshot.debian.org/package/NAME/VERSION/ . Changed from
Debian's ffmpeg source by this patch:

TEXT
    for p in "${patches[@]}"; do
        cat "$p"
        echo
    done
    cat <<TEXT
It was configured with:

$(echo "$configuration" | fold -s -w 76 | sed 's/^/  /')

and built by scripts/build-windows-ffmpeg.sh of Calmora's source.

For at least three years after you received this copy of the converter, the
Calmora developers will give you, or anyone else who asks, the complete
source code above, on a medium customarily used for software interchange,
for no more than the cost of making and sending the copy. Write to
support@calmora.example.org, https://calmora.example.org/ .
TEXT
} >"$out/SOURCES.txt"

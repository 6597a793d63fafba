#!/usr/bin/env bash
# Builds the converter that the Windows installer brings along: a static ffmpeg.exe
# (Debian's ffmpeg 5.1) for x86_64-w64-mingw32 with vid.stab, x264, libvpx, Opus, LAME
# and dav1d, all from Debian's source packages, and only what Calmora uses of it.
# Installs it under ~/.cache/calmora/ffmpeg-5.1-mingw-static (bin/ffmpeg.exe, the
# licences and the sources' offer under share/); nothing when that prefix already holds
# this recipe. Prints the prefix on its last line.
#
# Like scripts/build-windows-qt.sh: the sources come through the private apt
# configuration, the build runs at the lowest priority, a lock keeps two builds
# apart, and a build that was stopped goes on where it stopped.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$here/scripts/windows-sources.sh"
branch=5.1
prefix="$calm_cache/ffmpeg-$branch-mingw-static"
work="$calm_cache/ffmpeg-$branch-build"
deps="$work/deps"
jobs="${CALM_FFMPEG_JOBS:-$(nproc)}"
triple=x86_64-w64-mingw32
toolchain="$here/cmake/mingw-w64-x86_64.cmake"
patches=("$here/data/windows/ffmpeg-binary-transforms.patch")
sources=(ffmpeg libvidstab x264 libvpx opus lame dav1d)

# What the program asks of the converter, and what camera and phone clips hold.
# Filters: the job's and the steady preview's (split, showinfo and nullsink read
# each analysis stretch's first frame), and what ffmpeg itself puts in a graph
# (formats, trims for -ss and -t, turns for a rotated clip); the graph's ends
# (buffer, buffersink) are always built.
filters=(vidstabdetect vidstabtransform unsharp crop scale format trim split showinfo nullsink
         aformat aresample atrim null anull transpose hflip vflip rotate)
# The encoders of the codec-family rule that have a source here (libx264,
# libvpx-vp9, mpeg4, mpeg2video), each target type's own defaults, the audio and
# subtitle conversions, the preview's bitmap and the analysis' null output.
encoders=(libx264 libvpx_vp9 libvpx_vp8 mpeg4 mpeg2video mpeg1video msmpeg4v3 flv
          aac ac3 mp2 libmp3lame libopus wmav2 pcm_s16le
          movtext srt subrip webvtt ass
          bmp rawvideo wrapped_avframe)
decoders=(h264 hevc vp8 vp9 libdav1d mpeg1video mpeg2video mpeg4 h263 flv msmpeg4v3
          wmv1 wmv2 wmv3 vc1 prores dnxhd mjpeg dvvideo rawvideo bmp png
          aac aac_latm mp3float mp2float ac3 eac3 opus vorbis flac alac wmav2
          pcm_s16le pcm_s16be pcm_s24le pcm_s24be pcm_s32le pcm_f32le pcm_u8 pcm_alaw pcm_mulaw
          movtext subrip ass ssa webvtt)
parsers=(h264 hevc vp8 vp9 av1 mpegvideo mpeg4video h263 vc1 mjpeg png bmp dnxhd
         aac aac_latm mpegaudio ac3 opus vorbis flac dvaudio dvbsub dvdsub dvd_nav)
demuxers=(mov matroska avi mpegts mpegps flv asf dv rawvideo)
# (mpeg1system writes .mpg and .mpeg, mpeg2vob .vob)
muxers=(mp4 ipod mov matroska webm avi mpeg1system mpeg2vob mpegts flv asf
        image2 rawvideo null framecrc)
bsfs=(aac_adtstoasc h264_mp4toannexb hevc_mp4toannexb vp9_superframe pgs_frame_merge
      extract_extradata null)

joined() { local IFS=,; echo "$*"; }
ffmpeg_options=(
    --enable-cross-compile --target-os=mingw32 --arch=x86_64
    --cross-prefix=$triple- --cc=$triple-gcc-posix --cxx=$triple-g++-posix
    --pkg-config=pkg-config --pkg-config-flags=--static
    --enable-gpl --disable-autodetect --enable-zlib --enable-w32threads
    --disable-everything --disable-network --disable-doc --disable-debug
    --disable-ffplay --disable-ffprobe --disable-avdevice --disable-postproc
    --enable-libvidstab --enable-libx264 --enable-libvpx --enable-libopus
    --enable-libmp3lame --enable-libdav1d
    --enable-protocol=file,pipe
    --enable-filter="$(joined "${filters[@]}")"
    --enable-encoder="$(joined "${encoders[@]}")"
    --enable-decoder="$(joined "${decoders[@]}")"
    --enable-parser="$(joined "${parsers[@]}")"
    --enable-demuxer="$(joined "${demuxers[@]}")"
    --enable-muxer="$(joined "${muxers[@]}")"
    --enable-bsf="$(joined "${bsfs[@]}")"
)
# As Debian builds vid.stab on amd64 (SSE2, -O3 -ffast-math from its own rules),
# so the analysis comes out as the Linux converter's; OpenMP stays out.
vidstab_options=(-DBUILD_SHARED_LIBS=OFF -DUSE_OMP=OFF -DSSE2_FOUND=ON)
# Both depths, as Debian's: a 10-bit source is kept at 10 bits.
x264_options=(--enable-static --disable-cli --bit-depth=all --disable-opencl)
# Encoders only: ffmpeg decodes VP8 and VP9 itself.
vpx_options=(--target=x86_64-win64-gcc --enable-static --disable-shared --enable-vp9-highbitdepth
             --disable-vp8-decoder --disable-vp9-decoder --disable-examples --disable-tools
             --disable-docs --disable-unit-tests --enable-pic)
# Its configure turns on _FORTIFY_SOURCE, whose checks MinGW-w64 keeps in a DLL.
opus_options=(--enable-static --disable-shared --disable-doc --disable-extra-programs
              --disable-stack-protector CPPFLAGS=-D_FORTIFY_SOURCE=0)
lame_options=(--enable-static --disable-shared --disable-frontend --disable-decoder)
dav1d_options=(-Ddefault_library=static -Denable_tools=false -Denable_tests=false
               -Dbitdepths=8,16)

recipe() {
    echo "ffmpeg $branch ${ffmpeg_options[*]}"
    echo "vidstab ${vidstab_options[*]}"
    echo "x264 ${x264_options[*]}"
    echo "vpx ${vpx_options[*]}"
    echo "opus ${opus_options[*]}"
    echo "lame ${lame_options[*]}"
    echo "dav1d ${dav1d_options[*]}"
    sha256sum "$toolchain" "${patches[@]}" | cut -d' ' -f1
}
stamp="$prefix/calmora-ffmpeg.stamp"

take_lock "ffmpeg-$branch"
# The build's tools, and Debian's own ffmpeg, which makes the Windows tests' clip
# and what they compare with (so installed even when the build is done).
install_packages g++-mingw-w64-x86-64-posix mingw-w64-tools nasm meson ninja-build cmake \
    pkg-config make patch dpkg-dev xz-utils libz-mingw-w64-dev ffmpeg
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(recipe)" ]; then
    echo "$prefix"
    exit 0
fi

src="$work/src"
fetch_sources "$src" "${sources[@]}"
tree() { find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }
ffmpeg_src="$(tree ffmpeg)"
case "$(basename "$ffmpeg_src")" in
    ffmpeg-$branch.*) ;;
    *) echo "Expected ffmpeg $branch under $src, found '$ffmpeg_src'" >&2; exit 1 ;;
esac
if [ ! -f "$src/.patched" ]; then
    for p in "${patches[@]}"; do
        patch -d "$ffmpeg_src" -p1 --forward <"$p" >&2
    done
    touch "$src/.patched"
fi

export PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" PKG_CONFIG_PATH=""
export CC="$triple-gcc-posix" CXX="$triple-g++-posix" AR="$triple-ar"
export RANLIB="$triple-ranlib" STRIP="$triple-strip" NM="$triple-nm"
# Each library is built once into deps/; its recipe line marks it done.
built() { [ "$(cat "$deps/.$1" 2>/dev/null)" = "$2" ]; }
mark() { echo "$2" >"$deps/.$1"; rm -rf "$work/build/$1"; }
# A build folder configured with this recipe is used again (a stopped build
# goes on); any other is made anew, and configured() marks it once configure
# has gone through.
needs_configure() {
    local dir="$work/build/$1"
    [ "$(cat "$dir/.recipe" 2>/dev/null)" = "$2" ] && return 1
    rm -rf "$dir"
    mkdir -p "$dir"
}
configured() { echo "$2" >"$work/build/$1/.recipe"; }
mkdir -p "$deps"
low() { nice -n 19 "$@" >&2; }

echo "Building the Windows converter at the lowest priority." >&2
line="$(recipe | grep "^vidstab ")"
if ! built vidstab "$line"; then
    if needs_configure vidstab "$line"; then
        low cmake -S "$(tree libvidstab)" -B "$work/build/vidstab" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$deps" \
            -DCMAKE_BUILD_TYPE=None "${vidstab_options[@]}"
        configured vidstab "$line"
    fi
    low ninja -C "$work/build/vidstab" -j"$jobs" install
    mark vidstab "$line"
fi

line="$(recipe | grep "^x264 ")"
if ! built x264 "$line"; then
    if needs_configure x264 "$line"; then
        (cd "$work/build/x264" && low "$(tree x264)/configure" --prefix="$deps" \
            --host=$triple --cross-prefix=$triple- "${x264_options[@]}")
        configured x264 "$line"
    fi
    low make -C "$work/build/x264" -j"$jobs"
    low make -C "$work/build/x264" install
    mark x264 "$line"
fi

line="$(recipe | grep "^vpx ")"
if ! built vpx "$line"; then
    if needs_configure vpx "$line"; then
        (cd "$work/build/vpx" && CROSS=$triple- low "$(tree libvpx)/configure" \
            --prefix="$deps" "${vpx_options[@]}")
        configured vpx "$line"
    fi
    CROSS=$triple- low make -C "$work/build/vpx" -j"$jobs"
    CROSS=$triple- low make -C "$work/build/vpx" install
    mark vpx "$line"
fi

# The two autotools libraries.
for lib in opus lame; do
    line="$(recipe | grep "^$lib ")"
    built $lib "$line" && continue
    eval "options=(\"\${${lib}_options[@]}\")"
    if needs_configure $lib "$line"; then
        (cd "$work/build/$lib" && low "$(tree $lib)/configure" --prefix="$deps" \
            --host=$triple "${options[@]}")
        configured $lib "$line"
    fi
    low make -C "$work/build/$lib" -j"$jobs"
    low make -C "$work/build/$lib" install
    mark $lib "$line"
done

line="$(recipe | grep "^dav1d ")"
if ! built dav1d "$line"; then
    if needs_configure dav1d "$line"; then
        cat >"$work/build/dav1d/cross.txt" <<CROSS
[binaries]
c = '$triple-gcc-posix'
ar = '$triple-ar'
strip = '$triple-strip'
windres = '$triple-windres'
[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
        low meson setup "$work/build/dav1d/build" "$(tree dav1d)" \
            --cross-file "$work/build/dav1d/cross.txt" --prefix="$deps" --libdir=lib \
            --buildtype=release "${dav1d_options[@]}"
        configured dav1d "$line"
    fi
    low ninja -C "$work/build/dav1d/build" -j"$jobs" install
    mark dav1d "$line"
fi

# Configured anew when any library changed, so it links what deps/ holds.
line="$(recipe)"
build="$work/build/ffmpeg"
if needs_configure ffmpeg "$line"; then
    (cd "$build" && low "$ffmpeg_src/configure" --prefix="$build/install" \
        --extra-cflags="-I$deps/include" --extra-ldflags="-L$deps/lib -static" \
        "${ffmpeg_options[@]}")
    # configure passes over a name it does not know, and turns off what lacks
    # its library: every one asked for must have come through.
    for kind in filter encoder decoder parser demuxer muxer bsf; do
        eval "names=(\"\${${kind}s[@]}\")"
        for name in "${names[@]}"; do
            grep -q "^#define CONFIG_${name^^}_${kind^^} 1" "$build/config_components.h" ||
                { echo "ffmpeg's configure left out the $kind $name" >&2; exit 1; }
        done
    done
    configured ffmpeg "$line"
fi
low make -C "$build" -j"$jobs" ffmpeg.exe

rm -rf "$prefix"
mkdir -p "$prefix/bin" "$prefix/share"
$STRIP -o "$prefix/bin/ffmpeg.exe" "$build/ffmpeg.exe"
bash "$here/scripts/windows-converter-licences.sh" "$src" "$prefix/share" "${sources[@]}" \
    -- "${patches[@]}" -- "$(recipe | grep "^ffmpeg " | cut -d' ' -f3-)" >&2
recipe >"$stamp"
# The build trees served their purpose; the sources and libraries stay for a rebuild.
rm -rf "$work/build"
echo "$prefix"

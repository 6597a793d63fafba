#!/usr/bin/env bash
# `calmora --fix` as a Windows user runs it: installed by the installer, with
# the converter it brought, under wine, on the clip of tests/support/real_clip.sh.
# The job reports both passes, the copy keeps every track, language and tag,
# its analysis is Debian's converter's to the byte, and its frames are Debian's
# steadied frames (SSIM at least 0.99).
# Usage: windows_fix_test.sh <build folder> <setup.exe> <converter> <real clip folder>
set -euo pipefail
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../install/windows_install.sh" "$1" "$2" "$3"
made="$4"

start_clean
install_calmora
# The user's own cache, so the analysis is made now and can be looked at.
local_app_data="$(winepath -u "$(timeout 60 wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')")"
cache="$local_app_data/Calmora/cache"
rm -rf "$cache"

work="$build/tests/fix-run"
rm -rf "$work"
mkdir -p "$work"
cp "$made/clip.mp4" "$work/clip.mp4"
# The parameters of the settings real_clip.sh chose, as options.
options=()
while IFS='=' read -r key value; do
    [ -n "$value" ] && options+=("--$key" "$value")
done < <(tr -d '\r' <"$made/calmview.ini")
status=0
(cd "$work" && timeout 600 wine "$program_folder/calmora.exe" --fix "${options[@]}" clip.mp4 \
    2>"$work/stderr.txt") || status=$?
tr -d '\r' <"$work/stderr.txt" >"$work/report.txt"
[ "$status" = 0 ] || { echo "calmora --fix ended with $status"; cat "$work/report.txt"; exit 1; }
for line in "[1/1] clip.mp4  Analyze  0%" "1 clip: 1 succeeded, 0 failed, 0 skipped"; do
    grep -qxF "$line" "$work/report.txt" || { echo "no line '$line'"; cat "$work/report.txt"; exit 1; }
done
grep -qE '^\[1/1\] clip\.mp4  Transform  [5-9][0-9]%' "$work/report.txt" ||
    { echo "no progress of the transform pass"; cat "$work/report.txt"; exit 1; }

steady="$work/clip-steady.mp4"
facts() {
    ffprobe -v error -show_entries \
        stream=index,codec_type,codec_name,width,height:stream_tags=language:format_tags=title,comment,creation_time \
        -of compact "$1"
}
diff <(facts "$work/clip.mp4") <(facts "$steady") ||
    { echo "the steadied copy lost a track, a language or a tag"; exit 1; }
duration() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
awk -v a="$(duration "$work/clip.mp4")" -v b="$(duration "$steady")" \
    'BEGIN { d = a - b; exit !(d < 0.04 && d > -0.04) }' || { echo "the duration changed"; exit 1; }

kept=("$cache"/*.trf)
[ ${#kept[@]} = 1 ] && [ -f "${kept[0]}" ] || { echo "no kept analysis in $cache"; exit 1; }
cmp "${kept[0]}" "$made/linux.trf" || { echo "the analysis differs from Debian's converter's"; exit 1; }

ssim="$(ffmpeg -v info -nostats -i "$steady" -i "$made/linux-steady.nut" \
    -lavfi "[0:v][1:v]ssim" -f null - 2>&1 | sed -n 's/.* All:\([0-9.]*\).*/\1/p')"
echo "SSIM of the steadied copy to Debian's steadied frames: $ssim"
awk -v s="$ssim" 'BEGIN { exit !(s >= 0.99) }' || { echo "the frames differ from Debian's"; exit 1; }

uninstall_calmora
rm -rf "$work" "$cache"
start_clean
echo "calmora --fix under wine passed"

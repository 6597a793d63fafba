#!/usr/bin/env bash
# The README's picture of calmora.exe under wine: the main window as wine
# draws it on Xvfb, with wine's own window frame, cropped to the window.
#   windows-screenshot.sh [BUILD] [PICTURE]
# The fake converter stands in as C:\Windows\calm\client.exe, so the start-up
# check passes (a Linux ffmpeg cannot run under wine).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
picture=${2:-docs/windows-main-window.png}
work=$(mktemp -d)
trap 'WINEPREFIX=$work/wine wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    timeout 300 wineboot --init >/dev/null 2>&1
    # Without a window manager wine draws the frame itself.
    wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
    mkdir -p "$WINEPREFIX/drive_c/windows/calm"
    cp "$1/tests/calm_fakeclient.exe" "$WINEPREFIX/drive_c/windows/calm/client.exe"
    timeout 120 wine "$1/bin/calmora.exe" >/dev/null 2>&1 &
    sleep 20
    ffmpeg -v error -y -f x11grab -draw_mouse 0 -video_size 1280x800 -i "$DISPLAY" \
        -frames:v 1 "$2"
    status=$?
    wineserver -k
    exit $status' _ "$build" "$work/screen.png"
# The desktop is black: cropdetect finds the window.
crop=$(ffmpeg -v info -i "$work/screen.png" -vf cropdetect=limit=0:round=2:skip=0 -f null - 2>&1 |
    grep -o 'crop=[0-9:]*' | tail -1)
ffmpeg -v error -y -i "$work/screen.png" -vf "$crop" "$picture"
echo "$picture"

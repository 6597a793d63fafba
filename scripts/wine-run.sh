#!/usr/bin/env bash
# Runs one Windows program under wine for the tests (ctest's emulator):
#   wine-run.sh PREFIX PROGRAM [ARGUMENT]...
# PREFIX is a wine prefix of the build's own, made on first use. Qt draws on
# its offscreen platform, so no X server is needed. Each run is limited to
# CALM_WINE_TIMEOUT seconds (default 300). `make test-windows` ends the wine
# server when the tests are done.
set -u
prefix="$1"
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer dialogs
# Wine hands a Windows program no QT_* variable; WINEQT_X arrives as QT_X.
export WINEQT_QPA_PLATFORM=offscreen
# The offscreen platform on Windows finds fonts only through this folder.
export WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu'
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    (
        flock 9
        if [ ! -f "$prefix/system.reg" ]; then
            timeout 300 wineboot --init >/dev/null 2>&1
            # A new prefix goes on setting itself up after wineboot returns, with
            # programs of its own that a test would count as left running.
            timeout 300 wineserver -w
        fi
    ) 9>"$prefix.lock"
fi
exec timeout -k 10 "${CALM_WINE_TIMEOUT:-300}" wine "$@"

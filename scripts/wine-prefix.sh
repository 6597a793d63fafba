# Sourced by the scripts that run Windows programs under wine:
#   wine_prefix PREFIX
# sets up the environment for the wine prefix PREFIX, the build's own, and
# makes the prefix on first use. Qt draws on its offscreen platform, so no X
# server is needed.
wine_prefix() {
    export WINEPREFIX="$1"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer dialogs
    # Wine hands a Windows program no QT_* variable; WINEQT_X arrives as QT_X.
    export WINEQT_QPA_PLATFORM=offscreen
    # The offscreen platform on Windows finds fonts only through this folder.
    export WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu'
    unset DISPLAY WAYLAND_DISPLAY

    [ -f "$WINEPREFIX/system.reg" ] && return 0
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            timeout 300 wineboot --init >/dev/null 2>&1
            # A new prefix goes on setting itself up after wineboot returns, with
            # programs of its own that a test would count as left running.
            timeout 300 wineserver -w
        fi
    ) 9>"$WINEPREFIX.lock"
}

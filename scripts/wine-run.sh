#!/usr/bin/env bash
# Runs one Windows program under wine for the tests (ctest's emulator):
#   wine-run.sh PREFIX PROGRAM [ARGUMENT]...
# Each run is limited to CALM_WINE_TIMEOUT seconds (default 300).
# scripts/test-windows.sh holds the wine session open around the whole run.
set -u
source "$(dirname "$0")/wine-prefix.sh"
wine_prefix "$1"
shift
exec timeout -k 10 "${CALM_WINE_TIMEOUT:-300}" wine "$@"

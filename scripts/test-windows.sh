#!/usr/bin/env bash
# Runs the Windows tests under wine (make test-windows):
#   test-windows.sh BUILD_FOLDER [CTEST_ARGUMENT]...
set -u
build="$(cd "$1" && pwd)"
shift
source "$(dirname "$0")/wine-prefix.sh"
wine_prefix "$build/wine"

# The first program of a wine session starts the session's own programs (the
# services, the desktop), and they keep that program's output open until the
# session ends. Were that program a test, ctest would wait for its output
# until the time limit while other tests kept the session going. So a quiet
# program opens the session and holds it until the tests are done: a command
# interpreter reading from a pipe that only this script writes to.
keeper_input="$(mktemp -u)"
mkfifo "$keeper_input"
timeout 7200 wine cmd.exe <"$keeper_input" >/dev/null 2>&1 &
keeper=$!
exec 9>"$keeper_input"
rm -f "$keeper_input"
end_session() {
    exec 9>&-
    wineserver -k 2>/dev/null
    wait "$keeper" 2>/dev/null
}
trap end_session EXIT
# Returns once the session and its desktop are up; its output goes nowhere too.
timeout 300 wine cmd.exe /c exit >/dev/null 2>&1 </dev/null

ctest --test-dir "$build" "$@"

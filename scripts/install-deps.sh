#!/usr/bin/env bash
# Installs what the build, the tests and the program need; quick when all is present.
# With no argument or "all", everything; with "program", only what building and running the program takes
# (`make run`): the compiler, CMake, Qt with its translation tools, ffmpeg, and
# GoogleTest, which configuring the build looks for. Other arguments are packages of
# their own to install instead (`make quality` names OpenCV's).
# dpkg-dev and file: the package's Depends (dpkg-shlibdeps, run by CPack on the
# program); shared-mime-info: the types the desktop entry offers; man-db: the
# package test reads the man page; parallel, openssh-server, openssh-client and rsync
# (parallel copies files with it): the test that spreads a batch over machines runs
# its own sshd on 127.0.0.1; lintian: the package test checks the package;
# appstream: appstreamcli validates the metainfo; qt6-tools-dev and qt6-l10n-tools:
# lupdate and lrelease for the translations (CMake's Qt6LinguistTools).
set -euo pipefail
packages=(g++ cmake ninja-build make qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          ffmpeg fonts-dejavu-core qt6-tools-dev qt6-l10n-tools)
if [ $# -eq 0 ] || [ "$1" = all ]; then
    packages+=(xvfb xauth x11-utils locales desktop-file-utils shared-mime-info dpkg-dev file
               man-db parallel openssh-server openssh-client rsync lintian appstream)
elif [ "$1" != program ]; then
    packages=("$@")
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null || missing+=("$p")
done
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Another apt or dpkg (a desktop's automatic updates) may hold its lock: wait
# for it, this many seconds at most. apt waits for dpkg's lock itself
# (DPkg::Lock::Timeout); the package lists' lock it does not wait for.
lock_wait=${CALM_APT_LOCK_WAIT:-900}
apt_get() {
    local deadline=$((SECONDS + lock_wait)) log status locked told=""
    log=$(mktemp)
    while :; do
        set +e
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$lock_wait" "$@" \
            2>&1 | tee "$log"
        status=${PIPESTATUS[0]}
        set -e
        locked=""
        grep -q 'Could not get lock' "$log" && locked=yes
        if [ "$status" -eq 0 ] || [ -z "$locked" ] || [ "$SECONDS" -ge "$deadline" ]; then
            rm -f "$log"
            if [ "$status" -ne 0 ] && [ -n "$locked" ]; then
                echo "Another apt or dpkg held its lock for more than ${lock_wait} s;" \
                    "run this again once it is done." >&2
            fi
            return "$status"
        fi
        if [ -z "$told" ]; then
            echo "Waiting for another apt or dpkg to finish (at most ${lock_wait} s)..." >&2
            told=yes
        fi
        sleep "${CALM_APT_LOCK_POLL:-5}"
    done
}
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt_get update
    apt_get install -y "${missing[@]}"
fi
[ "${1:-all}" = program ] && exit 0
# Tests read numbers under a locale whose decimal separator is a comma.
if ! locale -a 2>/dev/null | grep -i '^de_DE.utf8$' >/dev/null; then
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

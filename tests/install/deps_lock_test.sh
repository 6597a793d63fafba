#!/usr/bin/env bash
# scripts/install-deps.sh while another apt holds its lock: it waits, within
# its time limit, and then installs; past the limit it stops and says why.
# apt-get, dpkg-query, locale and sudo are stand-ins on PATH, so nothing is
# installed. Usage: deps_lock_test.sh <source folder>
set -Eeuo pipefail
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
source_dir=$1
fakes=$(mktemp -d /tmp/calm-deps-XXXXXX)
trap 'rm -rf "$fakes"' EXIT

# Every package is there but make; the locale is there.
cat >"$fakes/dpkg-query" <<'END'
#!/usr/bin/env bash
[ "${!#}" = make ] || printf 'install ok installed'
END
printf '#!/bin/sh\necho de_DE.utf8\n' >"$fakes/locale"
printf '#!/bin/sh\nexec "$@"\n' >"$fakes/sudo"
# Another apt holds the lists' lock for the first $LOCKED runs.
cat >"$fakes/apt-get" <<'END'
#!/usr/bin/env bash
echo "apt-get $*" >>"$FAKES/log"
case " $* " in *" -o DPkg::Lock::Timeout="[0-9]*) ;; *) echo "no lock timeout given"; exit 3 ;; esac
runs=$(grep -c . "$FAKES/log")
if [ "$runs" -le "$LOCKED" ]; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"
    echo "E: Unable to lock directory /var/lib/apt/lists/"
    exit 100
fi
END
chmod +x "$fakes"/*

run() {
    : >"$fakes/log"
    FAKES=$fakes LOCKED=$1 CALM_APT_LOCK_WAIT=$2 CALM_APT_LOCK_POLL=0.2 PATH="$fakes:$PATH" \
        bash "$source_dir/scripts/install-deps.sh" >"$fakes/out" 2>&1
}

# Held for two tries: it waits, then updates and installs.
run 2 60
grep -q 'Waiting for another apt or dpkg to finish' "$fakes/out"
[ "$(grep -c ' update$' "$fakes/log")" -eq 3 ]
grep -q ' install -y make$' "$fakes/log"

# Held for longer than the limit: it stops with the reason, nothing installed.
if run 1000 1; then
    echo "install-deps.sh went on past its limit"
    exit 1
fi
grep -q 'held its lock for more than 1 s' "$fakes/out"
! grep -q ' install ' "$fakes/log"
echo "waited for the lock, and stopped at its limit"

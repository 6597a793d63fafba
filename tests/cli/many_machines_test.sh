#!/usr/bin/env bash
# calmora --fix spread over two machines with GNU parallel, as the README's
# "Many machines" shows: this one (":") and another reached by ssh. The other
# is an sshd of this test's own on 127.0.0.1, with its own port, host key and
# user key, and no password. Three clips, one of them no video: the steadied
# copies come back, the failed clip makes parallel's status non-zero, nothing
# is left on the other machine, and the same command run again skips what is
# done.
# Usage: many_machines_test.sh <build folder>
# Ends with 77 (skipped) only when a tool it needs is not installed or the
# sshd cannot be started here.
set -euo pipefail
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
build=$(cd "$1" && pwd)
program=$build/bin/calmora

skip() {
    echo "SKIPPED: $*"
    exit 77
}
for tool in parallel rsync ssh ssh-keygen ffmpeg; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
sshd=/usr/sbin/sshd
[ -x "$sshd" ] || skip "$sshd is not installed (openssh-server)"

root=$(mktemp -d /tmp/calm-machines-XXXXXX)
sshd_pid=
cleanup() {
    if [ -n "$sshd_pid" ]; then
        kill "$sshd_pid" 2>/dev/null || true
        wait "$sshd_pid" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT

# The other machine's home, where parallel's jobs and copies land, and the
# program's folders there.
remote=$root/remote
mkdir -p "$remote/home" "$remote/config" "$remote/cache" "$root/home" "$root/here/shaky"
mkdir -m 0700 "$remote/run"

ssh-keygen -q -t ed25519 -N '' -f "$root/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$root/user_key"
cp "$root/user_key.pub" "$root/authorized_keys"
# As root, sshd wants the privilege separation folder its service would make.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
    mkdir -p -m 0755 /run/sshd
fi

# A free port: sshd ends at once when another program holds it.
start_sshd() {
    local port=$1
    cat >"$root/sshd_config" <<EOF
ListenAddress 127.0.0.1:$port
HostKey $root/host_key
PidFile $root/sshd.pid
AuthorizedKeysFile $root/authorized_keys
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
PermitRootLogin prohibit-password
AllowUsers $(id -un)
SetEnv XDG_CONFIG_HOME=$remote/config XDG_CACHE_HOME=$remote/cache XDG_RUNTIME_DIR=$remote/run
ForceCommand cd $remote/home && HOME=$remote/home exec /bin/sh -c "\$SSH_ORIGINAL_COMMAND"
EOF
    # Bounded: it goes with the test even when the test itself is killed.
    timeout 900 "$sshd" -D -e -f "$root/sshd_config" 2>>"$root/sshd.log" &
    sshd_pid=$!
    cat >"$root/ssh_config" <<EOF
Host other
    HostName 127.0.0.1
    Port $port
    User $(id -un)
    IdentityFile $root/user_key
    IdentitiesOnly yes
    BatchMode yes
    StrictHostKeyChecking no
    UserKnownHostsFile /dev/null
    LogLevel ERROR
    ConnectTimeout 5
EOF
    local tries
    for tries in $(seq 50); do
        kill -0 "$sshd_pid" 2>/dev/null || { wait "$sshd_pid" || true; sshd_pid=; return 1; }
        if timeout 10 ssh -F "$root/ssh_config" other true 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    kill "$sshd_pid"; wait "$sshd_pid" || true; sshd_pid=
    return 1
}
started=
for attempt in 1 2 3 4 5; do
    if start_sshd $((20000 + RANDOM % 40000)); then
        started=1
        break
    fi
done
[ -n "$started" ] || skip "sshd could not be started: $(tail -3 "$root/sshd.log")"

# Two short shaky clips and one that is no video.
for name in a b; do
    ffmpeg -v error -nostdin -f lavfi -i "testsrc=size=320x240:rate=25:duration=2" \
        -vf "crop=288:208:'16+14*sin(n*1.7)':'16+14*cos(n*2.3)',scale=320:240" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$root/here/shaky/$name.mp4"
done
echo "not a video" >"$root/here/shaky/c.mp4"

# The README's command, with the program's own path and one job a machine;
# HOME keeps parallel's files out of the real home.
fix_everywhere() {
    (cd "$root/here" && HOME=$root/home timeout 600 parallel --will-cite \
        --ssh "ssh -F $root/ssh_config" -S other,: -j 1 \
        --joblog steady.log --resume-failed \
        --transferfile {} --return {/.}-steady.mp4 --cleanup \
        "$program" --fix -o {/.}-steady.mp4 {} ::: shaky/*.mp4)
}

status=0
fix_everywhere >"$root/first.txt" 2>&1 || status=$?
cat "$root/first.txt"
[ "$status" -eq 1 ] || { echo "parallel's status $status, not 1: one clip failed"; exit 1; }
for name in a b; do
    ffprobe -v error -select_streams v:0 -show_entries stream=width -of csv=p=0 \
        "$root/here/$name-steady.mp4" | grep -qx 320 || { echo "$name-steady.mp4 is no video"; exit 1; }
done
[ ! -e "$root/here/c-steady.mp4" ] || { echo "a target for the clip that failed"; exit 1; }
grep -q "c.mp4: File load error! No duration!" "$root/first.txt"
# Both machines worked: the log names the host of each job.
tail -n +2 "$root/here/steady.log" | cut -f 2 | sort -u | tr '\n' ' ' | grep -qx ": other " \
    || { echo "not both machines ran jobs:"; cat "$root/here/steady.log"; exit 1; }
# Nothing is left on the other machine: no source, no copy, no job folder.
left=$(find "$remote/home" "$remote/run" -type f)
[ -z "$left" ] || { echo "left on the other machine: $left"; exit 1; }

# Again: the clips that are done are not run again, the failed one is.
stamp_a=$(stat -c %Y.%i "$root/here/a-steady.mp4")
stamp_b=$(stat -c %Y.%i "$root/here/b-steady.mp4")
status=0
fix_everywhere >"$root/second.txt" 2>&1 || status=$?
cat "$root/second.txt"
[ "$status" -eq 1 ] || { echo "the second run's status $status, not 1"; exit 1; }
[ "$(stat -c %Y.%i "$root/here/a-steady.mp4")" = "$stamp_a" ]
[ "$(stat -c %Y.%i "$root/here/b-steady.mp4")" = "$stamp_b" ]
[ "$(grep -c 'shaky/c.mp4' "$root/here/steady.log")" -eq 2 ] || { echo "the failed clip ran once"; exit 1; }
[ "$(grep -c 'shaky/a.mp4' "$root/here/steady.log")" -eq 1 ]
[ "$(grep -c 'shaky/b.mp4' "$root/here/steady.log")" -eq 1 ]
echo "PASSED"

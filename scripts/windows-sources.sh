# Sourced by the scripts that build the Windows side's libraries from Debian's
# sources (build-windows-qt.sh, build-windows-ffmpeg.sh):
#   take_lock NAME               one build of NAME at a time under the cache
#   install_packages PACKAGE...  installs those not installed yet, with apt-get
#   fetch_sources FOLDER PACKAGE...
#                                apt-get source into FOLDER, once for this list
# calm_cache is ~/.cache/calmora (or $CALM_CACHE).

calm_cache="${CALM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/calmora}"
mkdir -p "$calm_cache"

take_lock() {
    exec 9>"$calm_cache/$1.lock"
    if ! flock -n 9; then
        echo "Another build holds $calm_cache/$1.lock; waiting for it." >&2
        flock 9
    fi
}

install_packages() {
    local sudo="" missing=() p
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep 'install ok installed' >/dev/null ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    $sudo apt-get -o DPkg::Lock::Timeout=900 update >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y \
        "${missing[@]}" >&2
}

# Through apt's own state kept under the cache, with a deb-src line of its own,
# so the machine's sources stay as they are.
fetch_sources() {
    local folder="$1"
    shift
    [ "$(cat "$folder/.unpacked" 2>/dev/null)" = "$*" ] && return 0
    local apt_dir="$calm_cache/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/etc/sources.list.d"
    cat >"$apt_dir/etc/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
SOURCES
    local apt_options=(
        -o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir"
        -o "Dir::Cache::archives=$apt_dir/archives"
        -o "APT::Sandbox::User=root"
    )
    rm -rf "$folder"
    mkdir -p "$folder"
    apt-get "${apt_options[@]}" update >&2
    (cd "$folder" && apt-get "${apt_options[@]}" source "$@" >&2)
    echo "$*" >"$folder/.unpacked"
}

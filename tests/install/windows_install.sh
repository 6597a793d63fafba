# Sourced by the tests that run the Windows installer in the build's wine prefix:
#   source windows_install.sh <build folder> <setup.exe> <converter>
# Both tests that use it change C:\windows\calm, so ctest runs them one at a time.
build="$(cd "$1" && pwd)"
installer="$2"
converter="$3"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-prefix.sh"
wine_prefix "$build/wine"
drive_c="$WINEPREFIX/drive_c"
converter_file="$drive_c/windows/calm/client.exe"
program_folder="$drive_c/Program Files/Calmora"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Calmora'

# A value of the installer's key as reg prints it ("0x1"); empty when it is not there.
registry_value() {
    timeout 60 wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
        awk -v name="$1" '$1 == name { print $3 }'
}

install_calmora() {
    timeout 300 wine "$installer" /S
    [ -f "$program_folder/calmora.exe" ] || { echo "the installer installed nothing"; exit 1; }
}

# The uninstaller runs a copy of itself from the temporary folder and returns
# at once; the copy is done when the program's folder is gone.
uninstall_calmora() {
    timeout 60 wine "$program_folder/uninstall.exe" /S
    for _ in $(seq 600); do
        [ -e "$program_folder" ] || return 0
        sleep 0.1
    done
    echo "the uninstaller did not finish"
    exit 1
}

# No Calmora installed and no converter: the state these tests start from and leave.
start_clean() {
    rm -rf "$program_folder" "$(dirname "$converter_file")"
    timeout 60 wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
}

#!/usr/bin/env bash
# The Windows installer under wine, silent, in the build's wine prefix:
# where no converter is, it puts its own at C:\windows\calm\client.exe with
# the converter's licences, replaces it on a second install, and the
# uninstaller takes it away again; a converter of the user's own stays
# through install and uninstall.
# Usage: windows_installer_test.sh <build folder> <setup.exe> <converter>
set -euo pipefail
trap 'echo "FAILED at line $LINENO: $BASH_COMMAND"' ERR
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/windows_install.sh" "$@"

start_clean
install_calmora
cmp "$converter_file" "$converter" || { echo "the installed converter is not ours"; exit 1; }
for f in calmora.exe uninstall.exe converter/COPYING.GPLv2 converter/SOURCES.txt \
         converter/copyright/ffmpeg.txt converter/copyright/libvidstab.txt \
         converter/copyright/x264.txt; do
    [ -f "$program_folder/$f" ] || { echo "missing after install: $f"; exit 1; }
done
grep -q "GNU GENERAL PUBLIC LICENSE" "$program_folder/converter/COPYING.GPLv2"
grep -q "^  ffmpeg 7:5\.1\." "$program_folder/converter/SOURCES.txt"
[ "$(registry_value ConverterInstalled)" = 0x1 ]

# A second install over the first (an update) takes its own converter as its own.
install_calmora
[ "$(registry_value ConverterInstalled)" = 0x1 ]
uninstall_calmora
[ ! -e "$converter_file" ] || { echo "the uninstaller left our converter"; exit 1; }
[ ! -e "$(dirname "$converter_file")" ] || { echo "the uninstaller left the calm folder"; exit 1; }
[ ! -e "$program_folder" ] || { echo "the uninstaller left $program_folder"; exit 1; }

# A converter of the user's own.
mkdir -p "$(dirname "$converter_file")"
printf 'the user'"'"'s own converter' >"$converter_file"
install_calmora
[ "$(cat "$converter_file")" = "the user's own converter" ] || { echo "replaced the user's converter"; exit 1; }
[ -f "$program_folder/converter/COPYING.GPLv2" ]
[ -z "$(registry_value ConverterInstalled)" ]
uninstall_calmora
[ "$(cat "$converter_file")" = "the user's own converter" ] || { echo "removed the user's converter"; exit 1; }
start_clean
echo "Windows installer test passed"

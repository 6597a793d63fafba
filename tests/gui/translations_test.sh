#!/usr/bin/env bash
# Reads the window sources with lupdate into a copy of each translation and
# fails on any text without a finished translation: a new or changed text in
# the code, an entry left unfinished, an empty one.
# Usage: translations_test.sh <lupdate> <sources folder> <translations folder>
set -euo pipefail
lupdate=$1
sources=$2
translations=$3
tmp=$(mktemp -d /tmp/calm-translations-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
status=0
shopt -s nullglob
files=("$translations"/*.ts)
[ ${#files[@]} -gt 0 ] || { echo "FAILED: no .ts in $translations"; exit 1; }
for ts in "${files[@]}"; do
    copy=$tmp/$(basename "$ts")
    cp "$ts" "$copy"
    "$lupdate" -silent -no-obsolete -locations none "$sources" -ts "$copy" >/dev/null
    texts=$(grep -c '<source>' "$copy" || true)
    [ "$texts" -gt 0 ] || { echo "FAILED: $ts: lupdate found no texts"; status=1; }
    # An unfinished entry names its source on the line before it.
    if grep -B1 -E '<translation( type="(unfinished|vanished|obsolete)")?/>|type="unfinished"' "$copy" \
        | grep '<source>'; then
        echo "FAILED: $(basename "$ts"): the texts above have no finished translation"
        status=1
    fi
    echo "$(basename "$ts"): $texts texts"
done
exit $status

#!/usr/bin/env bash
# Fails when a folder includes a header of a layer above it. Data flows one
# way: the front ends (app/, cli/) over core/, core/ over automation/, the
# spreadsheet server over automation/ and the workbook writer (xlsx/), all of
# them over common/. The front ends reach the writer only through the core.
#
# Usage: layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"
# FOLDER: the folders of ours it may include (besides its own).
declare -A allowed=(
    [common]=""
    [xlsx]="common"
    [automation]="common"
    [spreadsheet]="common automation xlsx"
    [core]="common automation"
    [translations]=""
    [cli]="common automation core spreadsheet translations harvelo"
    [app]="common automation core spreadsheet translations harvelo"
)
ours="app automation cli common core spreadsheet translations xlsx"
failures=0
for folder in "${!allowed[@]}"; do
    while IFS=: read -r file line text; do
        included="$(sed -E 's/.*#include [<"]([a-z_]+)\/.*/\1/' <<<"$text")"
        [ "$included" = "$folder" ] && continue
        [[ " $ours " == *" $included "* ]] || continue
        if [[ " ${allowed[$folder]} " != *" $included "* ]]; then
            echo "layers: $file:$line: $folder/ includes $included/ ($text)" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -rnE '^#include [<"][a-z_]+/' "$folder" --include='*.cpp' --include='*.h' || true)
done
[ $failures -eq 0 ] || { echo "layers: $failures includes run against the layers" >&2; exit 1; }
echo "layers: every include runs downward"

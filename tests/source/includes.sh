#!/usr/bin/env bash
# Fails when a C++ file of ours includes one of our headers other than as
# "folder/file.h", its path from the top folder (the one include path every
# target has): not "file.h" beside it, not <folder/file.h>. What the build
# generates is named the same way ("harvelo/version.h"); a moc file of a test
# ("tst_NAME.moc") is the one name without a folder.
#
# Usage: includes.sh SOURCE_DIR
set -euo pipefail
cd "$1"
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||')
# The top folders, generated ones included: an angle include of one is ours.
ours=" harvelo $(printf '%s\n' "${files[@]}" | grep / | cut -d/ -f1 | sort -u | tr '\n' ' ')"
generated=" harvelo/version.h "
failures=0
for file in "${files[@]}"; do
    while IFS=: read -r line text; do
        if [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            name="${BASH_REMATCH[1]}"
            [[ "$name" == *.moc ]] && continue
            [ -f "$name" ] && [[ "$name" == */* ]] && [[ "$name" != ./* && "$name" != ../* ]] && continue
            [[ "$generated" == *" $name "* ]] && continue
            echo "includes: $file:$line: \"$name\" is not the path of one of our headers from the top folder" >&2
            failures=$((failures + 1))
        elif [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\<([^/\>]+)/([^\>]*)\> ]] &&
            [[ "$ours" == *" ${BASH_REMATCH[1]} "* ]]; then
            echo "includes: $file:$line: <${BASH_REMATCH[1]}/${BASH_REMATCH[2]}> is ours: write it \"${BASH_REMATCH[1]}/${BASH_REMATCH[2]}\"" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done
[ $failures -eq 0 ] || { echo "includes: $failures includes not written \"folder/file.h\"" >&2; exit 1; }
echo "includes: every header of ours included as \"folder/file.h\" (${#files[@]} files)"

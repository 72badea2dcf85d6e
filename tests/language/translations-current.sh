#!/usr/bin/env bash
# Runs scripts/update-translations into a copy of translations/harvelo_vi.ts
# and fails when lupdate would change it: a text added to the sources (and
# not yet translated) or one that no source has any more.
#
# Usage: translations-current.sh SOURCE_DIR
set -euo pipefail
root="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp "$root/translations/harvelo_vi.ts" "$scratch/harvelo_vi.ts"
"$root/scripts/update-translations" "$scratch/harvelo_vi.ts"
if ! diff -u "$root/translations/harvelo_vi.ts" "$scratch/harvelo_vi.ts" >&2; then
    echo "FAIL: translations/harvelo_vi.ts is not current: run scripts/update-translations" \
        "and translate what it adds" >&2
    exit 1
fi
echo "translations/harvelo_vi.ts holds exactly the texts of the sources"

#!/usr/bin/env bash
# Fails when a C++ file of ours is not formatted as the project's
# .clang-format says (clang-format -i FILE formats it).
#
# Usage: format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
if ! command -v clang-format >/dev/null; then
    echo "format: clang-format is missing (scripts/install-deps test)" >&2
    exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files as .clang-format has them"

#!/usr/bin/env bash
# Renders the manual page of harvelo-convert in English and in Vietnamese as
# man does, with its warnings on, and checks that nothing is warned about and
# that the page names every option that --help lists in that language.
#
# Usage: manpages.sh HARVELO_CONVERT MAN_SOURCE_DIR
set -euo pipefail
convert="$1" pages="$2"
status=0
for case in "C harvelo-convert.1" "vi_VN.UTF-8 harvelo-convert.vi.1"; do
    read -r lang page <<<"$case"
    warnings="$(LANGUAGE= LC_ALL= LANG="$lang" MANWIDTH=80 man --warnings -l "$pages/$page" 2>&1 >/dev/null)"
    if [ -n "$warnings" ]; then
        echo "FAIL: $page: man warns:" >&2
        echo "$warnings" >&2
        status=1
    fi
    rendered="$(LANGUAGE= LC_ALL= LANG="$lang" MANWIDTH=200 man -l "$pages/$page" 2>/dev/null)"
    help="$(LANGUAGE= LC_ALL= LANG="$lang" "$convert" --help)"
    options="$(grep -oE '^  (-[a-z], )? *--[a-z-]+' <<<"$help" | grep -oE -- '--?[a-z-]+')"
    [ "$(wc -l <<<"$options")" -ge 8 ] || { echo "FAIL: --help ($lang) lists: $options" >&2; exit 1; }
    for option in $options; do
        # As a word of its own: "-o" in "-o PATH", not in "--output".
        if ! grep -qE -- "(^|[^-[:alnum:]])$option([^-[:alnum:]]|$)" <<<"$rendered"; then
            echo "FAIL: $page does not name $option, which --help ($lang) lists" >&2
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "both manual pages render without warnings and name every option"
exit $status

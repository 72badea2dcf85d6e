#!/usr/bin/env bash
# The bash completion of harvelo-convert, loaded by a non-interactive bash as
# bash-completion loads it, asked what it completes: options, the encodings
# after -e, the delimiters after -d, .txt files for inputs and .xlsx files
# after -o (with the folders on the way, in any letter case).
#
# Usage: completion.sh COMPLETION_SCRIPT
set -euo pipefail
script="$(realpath "$1")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir folder
touch list.txt OLD.TXT notes.csv book.xlsx BOOK2.XLSX "with space.txt"

status=0
# expect WANTED WORD...: the completions of the last WORD are those of
# WANTED, separated by "/", in any order.
expect() {
    local wanted="$1"
    shift
    local got
    got="$(bash -c '
        source "$0"
        complete -p harvelo-convert >/dev/null || exit 3
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        _harvelo_convert
        printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort' "$script" "$@")"
    if [ "$got" != "$(tr '/' '\n' <<<"$wanted" | LC_ALL=C sort)" ]; then
        echo "FAIL: '$*' completes to [$(tr '\n' '/' <<<"$got")], not [$wanted]" >&2
        status=1
    fi
}

expect "windows-1258/windows-1252" harvelo-convert -e w
expect "windows-1258/windows-1252" harvelo-convert --encoding windows-
expect "utf-8/utf-16/windows-1258/windows-1252" harvelo-convert list.txt -e ""
# Quoted, as ; and | would end the command.
expect "\\,/\\;/\\|/tab" harvelo-convert -d ""
expect "--delimiter" harvelo-convert --del
expect "harvelo" harvelo-convert --server h
expect "--verbose/--version" harvelo-convert --v
expect "-o/--output/-d/--delimiter/--csv/--split/-e/--encoding/--server/-v/--verbose/-q/--quiet/-h/--help/--version" \
    harvelo-convert -
expect "folder/book.xlsx/BOOK2.XLSX" harvelo-convert list.txt -o ""
expect "folder/list.txt/OLD.TXT/with space.txt" harvelo-convert -q ""
expect "with space.txt" harvelo-convert wi
expect "" harvelo-convert notes
[ $status -eq 0 ] && echo "the completion offers options, encodings, delimiters, .txt and .xlsx files"
exit $status

#!/usr/bin/env bash
# The bash completion of harvelo-convert, loaded by a non-interactive bash as
# bash-completion loads it, asked what it completes: options, the encodings
# after -e, the delimiters after -d, the servers this system accepts, also
# after --option=, .txt files for inputs (any file after --csv or -d) and
# .xlsx files after -o (with the folders on the way, in any letter case).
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
expect "utf-8/utf-16/utf-16le/utf-16be/windows-1258/windows-1252" harvelo-convert list.txt -e ""
# Quoted, as ; and | would end the command.
expect "\\,/\\;/\\|/tab" harvelo-convert -d ""
expect "--delimiter" harvelo-convert --del
# Only what this system accepts: installed programs are for Windows.
expect "harvelo" harvelo-convert --server h
expect "harvelo" harvelo-convert --server ""
expect "--verbose/--version" harvelo-convert --v
expect "vi-VN/en-US/de-DE/C" harvelo-convert --locale ""
expect "--locale=de-DE" harvelo-convert --locale=d
expect "-o/--output/-d/--delimiter/--csv/--split/-e/--encoding/--locale/--server/--cell-by-cell/-v/--verbose/-q/--quiet/-h/--help/--version" \
    harvelo-convert -
expect "folder/book.xlsx/BOOK2.XLSX" harvelo-convert list.txt -o ""
expect "folder/list.txt/OLD.TXT/with space.txt" harvelo-convert -q ""
expect "with space.txt" harvelo-convert wi
expect "" harvelo-convert notes
# Text of another kind: any file, as the help's own "--csv report.csv".
expect "notes.csv" harvelo-convert --csv notes
expect "notes.csv" harvelo-convert -d ';' notes
expect "notes.csv" harvelo-convert --delimiter=tab notes
expect "folder/book.xlsx/BOOK2.XLSX/list.txt/notes.csv/OLD.TXT/with space.txt" \
    harvelo-convert --csv ""
# --option=VALUE, as bash splits it at "=", and as one word where it does not.
expect "folder/book.xlsx/BOOK2.XLSX" harvelo-convert list.txt --output = ""
expect "book.xlsx" harvelo-convert list.txt --output = b
expect "folder/book.xlsx/BOOK2.XLSX" harvelo-convert list.txt --output =
expect "windows-1258/windows-1252" harvelo-convert --encoding = w
expect "--encoding=utf-8/--encoding=utf-16/--encoding=utf-16le/--encoding=utf-16be" harvelo-convert --encoding=u
expect "harvelo" harvelo-convert --server = ""
[ $status -eq 0 ] && echo "the completion offers options, their values, text files and workbooks"
exit $status

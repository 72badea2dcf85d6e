#!/usr/bin/env bash
# Makes the Debian package from a build folder, unpacks it into a scratch root
# and checks it as an installed system would see it: the files in place, the
# Depends read from the shared libraries, no path into the build folder, the
# manual pages and the bash completion, and
# the installed command's --version and one real conversion, read back by
# openpyxl.
#
# Usage: test-deb.sh BUILD_DIR VERSION TESTS_DIR
set -euo pipefail
build="$1" version="$2" tests="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Into a folder of its own, so the build folder gets no package and two runs
# do not share CPack's staging area.
if ! (cd "$build" && cpack -G DEB -B "$scratch/out") >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB failed in $build"
fi
deb="$scratch/out/harvelo_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(cd "$scratch/out" && ls ./*.deb)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = harvelo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
for name in Maintainer Section Description; do
    [ -n "$(field "$name")" ] || fail "the control file has no $name"
done
depends="$(field Depends)"
for lib in libqt5core5a libqt5gui5 libqt5widgets5; do
    grep -qw "$lib" <<<"$depends" || fail "Depends does not name $lib: $depends"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/harvelo usr/bin/harvelo-convert; do
    [ -x "$root/$file" ] || fail "$file is missing or not executable"
    if readelf -d "$root/$file" | grep -E 'RPATH|RUNPATH' > /dev/null; then
        fail "$file keeps a run path: $(readelf -d "$root/$file" | grep -E 'RPATH|RUNPATH')"
    fi
    if ldd "$root/$file" | grep -F "$build" > /dev/null; then
        fail "$file loads a library from the build folder"
    fi
done
[ -s "$root/usr/share/applications/harvelo.desktop" ] || fail "the desktop entry is missing"
# Each icon at its own size, as a launcher or a menu at 200 % asks for it.
for size in 16 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/harvelo.png"
    [ -s "$icon" ] || fail "the ${size} px icon is missing"
    measured="$(identify -format '%wx%h' "$icon")"
    [ "$measured" = "${size}x${size}" ] || fail "the ${size} px icon is $measured"
done
entry="$root/usr/share/applications/harvelo.desktop"
grep -qx 'Exec=harvelo' "$entry" || fail "the desktop entry does not start harvelo"
# A Vietnamese desktop shows the entry in Vietnamese; one main category, so
# that menus list it once.
grep -q '^Comment\[vi\]=.*[^ -~]' "$entry" || fail "the desktop entry has no Vietnamese comment"
grep -q '^Name\[vi\]=' "$entry" || fail "the desktop entry has no Vietnamese name"
main="$(sed -n 's/^Categories=//p' "$entry" | tr ';' '\n' |
    grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility')"
[ "$main" = 1 ] || fail "the desktop entry has $main main categories"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with the entry"
fi

# The manual pages where man looks for them, in English and for a Vietnamese
# user, and the bash completion where bash-completion loads it from.
completion="$root/usr/share/bash-completion/completions/harvelo-convert"
for file in usr/share/man/man1/harvelo-convert.1.gz usr/share/man/vi/man1/harvelo-convert.1.gz \
    usr/share/bash-completion/completions/harvelo-convert; do
    [ -s "$root/$file" ] || fail "$file is missing"
done
for case in "C NAME" "vi_VN.UTF-8 TÊN"; do
    read -r lang heading <<<"$case"
    page="$(LANGUAGE= LC_ALL= LANG="$lang" MANPATH="$root/usr/share/man" man --warnings harvelo-convert 2>&1)" ||
        fail "LANG=$lang man harvelo-convert failed: $page"
    grep -qx "$heading" <<<"$page" ||
        fail "LANG=$lang man harvelo-convert shows no $heading section: $(head -5 <<<"$page")"
done
bash -c 'source "$1" && complete -p harvelo-convert' _ "$completion" >/dev/null ||
    fail "the installed completion does not set up harvelo-convert"

convert="$root/usr/bin/harvelo-convert"
printed="$("$convert" --version)"
[ "$printed" = "harvelo-convert $version" ] ||
    fail "--version printed '$printed', not 'harvelo-convert $version'"

work="$scratch/work"
mkdir "$work"
cp "$tests/data/workbook/mixed.txt" "$work/list.txt"
(cd "$work" && "$convert" -q list.txt) || fail "the installed harvelo-convert did not convert list.txt"
[ -s "$work/list.xlsx" ] || fail "no list.xlsx beside list.txt"
# Every field in its cell (line k in row k + 1), read back by openpyxl after
# the schema check; and the number and the code with a leading zero typed so.
reader="$tests/support/readworkbook.py"
/usr/bin/python3 "$reader" compare "$work/list.txt" "$work/list.xlsx" >/dev/null ||
    fail "list.xlsx holds other cells than list.txt"
/usr/bin/python3 "$reader" cells "$work/list.xlsx" | /usr/bin/python3 -c '
import json, sys
cells = json.load(sys.stdin)["sheets"][0]["cells"]
sys.exit(cells["A2"]["type"] != "n" or cells["D2"]["type"] != "s")' ||
    fail "A2 should be the number 1 and D2 the text 0913008892"
echo "harvelo_${version} package: files, Depends ($depends) and a conversion by the installed command are right"

#!/usr/bin/env bash
# Wine runs under a UTF-8 locale that is installed: the caller's when it is
# one, otherwise C.UTF-8. Under a locale that is not installed Wine falls back
# to ASCII file names and a file named Привет.txt is not found.
# Usage: locale_test.sh BUILD_DIR (zelvan.exe in it; the Wine part needs its prefix)
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
failed=0 skipped=()
flag() { echo "FAIL: $*" >&2; failed=1; }
work=$(mktemp -d "$build/locale-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A locale name that is surely not installed here.
missing=en_US.UTF-8
[ "$(LC_ALL=$missing locale charmap 2>/dev/null)" = UTF-8 ] && missing=xx_XX.UTF-8

# The caller's environment, then what utf8_locale leaves: LANG LC_ALL LC_TIME.
# "LOCPATH" rows use an en_US.UTF-8 built for the test (an installed locale
# other than C).
cases=(
    "LANG=$missing|C.UTF-8 - -"
    "LANG=C.UTF-8 LC_ALL=$missing|C.UTF-8 - -"
    "LANG=C|C.UTF-8 - -"
    "LANG=POSIX|C.UTF-8 - -"
    "|C.UTF-8 - -"
    "LANG=C.utf8|C.utf8 - -"
    "LANG=C.UTF-8 LC_TIME=$missing|C.UTF-8 - -"
    "LOCPATH LANG=en_US.UTF-8|en_US.UTF-8 - -"
    "LOCPATH LANG=C.UTF-8 LC_ALL=en_US.UTF-8|C.UTF-8 en_US.UTF-8 -"
    "LOCPATH LANG=en_US.UTF-8 LC_TIME=C.UTF-8|en_US.UTF-8 - C.UTF-8"
    "LOCPATH LANG=en_US.ISO-8859-1|C.UTF-8 - -"
)
locpath=""
mkdir -p "$work/loc"
if localedef -i en_US -f UTF-8 "$work/loc/en_US.UTF-8" >/dev/null 2>&1 &&
   localedef -i en_US -f ISO-8859-1 "$work/loc/en_US.ISO-8859-1" >/dev/null 2>&1; then
    locpath="$work/loc"
fi
for c in "${cases[@]}"; do
    given=${c%%|*} want=${c#*|}
    if [ "${given%% *}" = LOCPATH ]; then
        [ -n "$locpath" ] || { skipped+=("$given: localedef could not build en_US here"); continue; }
        given="LOCPATH=$locpath ${given#LOCPATH}"
    fi
    # shellcheck disable=SC2086
    got=$(env -u LANG -u LC_ALL -u LC_CTYPE -u LC_TIME -u LOCPATH $given bash -c \
        '. "$1/scripts/locale.sh"; utf8_locale; echo "${LANG:--} ${LC_ALL:--} ${LC_TIME:--}"' _ "$root" 2>/dev/null)
    [ "$got" = "$want" ] || flag "$given: got '$got', expected '$want'"
done

# Through the tests' Wine runner, under a locale that is not installed: the
# command line stamps a file named in Cyrillic.
exe="$build/zelvan.exe"
if [ -f "$exe" ]; then
    mkdir -p "$work/app" "$work/data"
    cp "$exe" "$work/app/zelvan.exe"
    printf 'x' >"$work/data/Привет.txt"
    winpath="Z:${work//\//\\}\\data\\Привет.txt"
    printf '[Collection 1]\r\nzvName=Привет\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\nF1=%s\r\n' "$winpath" >"$work/app/zelvan.ini"
    rc=0
    env LANG=$missing LC_ALL=$missing TZ=Europe/Berlin ZELVAN_BUILD="$build" \
        "$root/cmake/wine-run.sh" "$work/app/zelvan.exe" /stamp 1 </dev/null >"$work/out" 2>&1 || rc=$?
    [ $rc = 0 ] || { flag "/stamp 1 under LANG=$missing ended with $rc:"; cat "$work/out" >&2; }
    want=$(TZ=Europe/Berlin date -d '2004-03-17 05:20' +%s)
    [ "$(stat -c %Y "$work/data/Привет.txt")" = "$want" ] || flag "Привет.txt was not stamped under LANG=$missing"
else
    skipped+=("the Wine part: no $exe")
fi

[ $failed = 0 ] || exit 1
if [ ${#skipped[@]} -gt 0 ]; then printf 'SKIPPED CHECK: %s\n' "${skipped[@]}"; exit 77; fi
echo PASSED

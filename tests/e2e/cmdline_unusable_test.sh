#!/usr/bin/env bash
# Entries the command line cannot use are named and fail the run: a Linux
# path or a relative one in a collection (the obvious guesses on Linux) is
# "not a Windows path" on standard error and exit code 1 for /stamp, its
# /dry-run and /check, while the collection's other files are stamped; a
# section that holds a collection's keys but is not named [Collection N] is
# named by /list and kept in the file byte for byte.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=Europe/Berlin
e2e_init "$@"

new_app_dir app
DATA="$RUN_DIR/data"
mkdir -p "$DATA"
printf 'one' >"$DATA/one.txt"
DATA_WIN=$(winpath "$DATA/one.txt")
printf '%s\r\n' "[Collection 3]" "zvName=Release" "zvDate=2004 3 17" "zvTime=5 20 0 0" "zvSetC=0" \
    "F1=/home/user/release/file01.txt" "F2=$DATA_WIN" "F3=release/file02.txt" \
    "[Collection 4]" "zvName=Linux only" "zvDate=2004 3 17" "zvTime=5 20 0 0" "F1=/home/user/release/file01.txt" \
    "[Collection 05]" "zvName=Five" "F1=$DATA_WIN" \
    "[Release notes]" "zvDate=2024 6 1" >"$INI"
cp "$INI" "$RUN_DIR/ini.before"
NAMED="not a Windows path: F1=/home/user/release/file01.txt
not a Windows path: F3=release/file02.txt"

zrun 1 /stamp 3 /dry-run
[ "$ERR" = "$NAMED" ] || fail "/stamp 3 /dry-run named: $ERR"

zrun 1 /stamp 3
[ "$ERR" = "$NAMED" ] || fail "/stamp 3 named: $ERR"
[ "$OUT" = "Stamped 1 of 3 files; 2 could not be changed" ] || fail "/stamp 3 said: $OUT"
[ "$(stat -c %Y "$DATA/one.txt")" = "$(date -d '2004-03-17 05:20' +%s)" ] || fail "one.txt was not stamped"
say "the Windows path is stamped; the two others are named and fail the run"

zrun 1 /check 3
[ "$ERR" = "$NAMED" ] || fail "/check 3 named: $ERR"

zrun 1 /stamp 4
[ "$ERR" = "not a Windows path: F1=/home/user/release/file01.txt" ] || fail "/stamp 4 named: $ERR"
[ "$OUT" = "Stamped 0 of 1 file; 1 could not be changed" ] || fail "/stamp 4 said: $OUT"

zrun 0 /list
[ "$(cut -f1,2 <<<"$OUT")" = "$(printf '3\tRelease\n4\tLinux only')" ] || fail "/list listed: $OUT"
[ "$ERR" = "not a collection: [Collection 05] (its section must be named [Collection 1] to [Collection 50])
not a collection: [Release notes] (its section must be named [Collection 1] to [Collection 50])" ] ||
    fail "/list named: $ERR"
cmp -s "$INI" "$RUN_DIR/ini.before" || fail "the settings file changed"
say "/list names the two sections that are no slot's and leaves the file as it is"

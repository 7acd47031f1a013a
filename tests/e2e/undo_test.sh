#!/usr/bin/env bash
# Restore points that hold in real use, through the real zelvan.exe from the
# shell: a collection stamped twice goes back to the times from before the
# first stamp (a file changed between the two keeps that change); a stamp the
# file system could not hold (ext4 keeps nothing before 1901-12-13) is undone;
# a file held open by another program that the stamp could not change counts
# as restored; /restore N works from the restore file alone; file time 0 is
# refused as a stamp and never reported as put back.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=Europe/Berlin
e2e_init "$@"

HOLD="$BUILD/zhold.exe"
[ -f "$HOLD" ] || fail "no helper at $HOLD (build the zhold target)"
new_app_dir app
RESTORE="$APP/zelvan.restore"
new_data_dir
reset_files() { reset_old_files; rm -f "$RESTORE"; }
write_settings() {
    {
        printf '[Collection 3]\r\nzvName=Release build\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\n'
        printf 'F1=%s\\app.exe\r\nF2=%s\\readme.txt\r\nF3=%s\\setup.ini\r\n' "$DATA_WIN" "$DATA_WIN" "$DATA_WIN"
    } >"$INI"
}
write_settings

expect_old_times() {
    [ "$(all_times)" = "$(old_times)" ] || fail "$1: the files do not have their old times:
$(all_times)"
}

# --- two stamps in a row, then one restore: the times before the first
reset_files
zrun 0 /stamp 3
zrun 0 /stamp 3
zrun 0 /restore 3
expect_out "Restored 3 of 3 files"
expect_old_times "/stamp, /stamp, /restore"
# ... with another time the second time, and one file changed in between:
# that file goes back to its change, the others to before the first stamp.
reset_files
zrun 0 /stamp 3
touch -d "2020-05-05 05:05:05.500000000" "$DATA/readme.txt"
zrun 0 /stamp 3 /at "2010-10-10 10:10"
zrun 0 /restore 3
[ "$(all_times)" = "${OLD[0]}
2020-05-05 05:05:05.500000000
${OLD[2]}" ] || fail "a file changed between two stamps: after the restore
$(all_times)"

# --- a stamp the file system keeps as another time is undone
reset_files
zrun 1 /stamp 3 /at "1850-06-01 12:00"
err_has "was stamped as"
[ "$(times "$DATA/app.exe")" != "${OLD[0]}" ] || fail "the stamp of 1850 left app.exe as it was"
zrun 0 /restore 3
expect_out "Restored 3 of 3 files"
expect_old_times "a stamp of 1850"

# --- a file held open by another program: refused by the stamp, and then
# counted as restored while still held, since it kept its old times
reset_files
coproc HOLDER { "$WINE_RUN" "$HOLD" "$DATA_WIN\\readme.txt" 2>&1; }
read -r -t 60 line <&"${HOLDER[0]}" || true
[ "${line%$'\r'}" = held ] || fail "zhold.exe did not hold the file: $line"
zrun 1 /stamp 3
err_has "Could not set date and time to $DATA_WIN\\readme.txt"
zrun 0 /restore 3
expect_out "Restored 3 of 3 files"
exec {HOLDER[1]}>&-
wait "$HOLDER_PID" 2>/dev/null
expect_old_times "a held file"

# --- /restore N needs only the restore file; a name needs the settings file
reset_files
zrun 0 /stamp 3
printf '[Collection 4]\r\nzvName=Other\r\n' >"$INI"
zrun 0 /restore 3
expect_out "Restored 3 of 3 files"
expect_old_times "/restore 3 without its section"
write_settings
zrun 0 /stamp 3
rm "$INI"
zrun 0 /restore 3
expect_old_times "/restore 3 without a settings file"
zrun 3 /restore "Release build"
err_has "the settings file"
zrun 3 /restore 5
err_has "collection 5 has no restore point"
write_settings

# --- file time 0 (1601-01-01 00:00:00 UTC, 01:00 in Berlin): SetFileTime
# takes it as "leave the time unchanged", so it is refused as a stamp, and a
# restore entry of it is never reported as put back
# (one second later is a stamp like any other; ext4 keeps it as 1901)
reset_files
zrun 1 /stamp 3 /at "1601-01-01 01:00:01"
zrun 0 /restore 3
expect_old_times "a stamp of 1601-01-01 00:00:01 UTC"
reset_files
zrun 2 /stamp 3 /at "1601-01-01 01:00"
err_has "file time 0"
expect_out ""
expect_old_times "a stamp of file time 0"
[ ! -e "$RESTORE" ] || fail "a stamp of file time 0 wrote a restore point"
stamped=$(date -d "2004-03-17 05:20" +%s)
touch -d "@$stamped" "$DATA/app.exe"
printf '[Collection 3]\r\nTaken=2004-03-17 04:20:00.0000000\r\nStamp=2004-03-17 04:20:00.0000000\r\nSetCreated=0\r\nFiles=1\r\nF1=1601-01-01 00:00:00.0000000|1601-01-01 00:00:00.0000000|%s\\app.exe\r\n' \
    "$DATA_WIN" >"$RESTORE"
zrun 1 /restore 3
err_has "Could not set date and time to $DATA_WIN\\app.exe"
[ "$(stat -c %Y "$DATA/app.exe")" = "$stamped" ] || fail "the entry of file time 0 changed app.exe"

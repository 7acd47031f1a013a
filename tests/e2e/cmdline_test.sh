#!/usr/bin/env bash
# The command line of the real program, run from the shell under Wine:
# /?, /list, /check, /stamp (with /at, /created, /nocreated, /dry-run) and
# /restore, each outcome with its text on standard output and standard error
# and its exit code: unknown slot, ambiguous name, bad command line, missing
# and unreadable settings file, missing, locked and read-only files (the
# read-only case as an unprivileged user). Also: output to a pipe, to a
# console (a pseudo-terminal) and through cmd.exe with %errorlevel%, and
# arguments that do not start with "/" opening the window as usual.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=Europe/Berlin
e2e_init "$@"

HOLD="$BUILD/zhold.exe" LAUNCH="$BUILD/zlaunch.exe"
[ -f "$HOLD" ] || fail "no helper at $HOLD (build the zhold target)"
[ -f "$LAUNCH" ] || fail "no helper at $LAUNCH (build the zlaunch target)"

new_app_dir app
new_data_dir
reset_old_files

# Slot 3: the three files, 17 March 2004 05:20, creation time on. Slot 7
# shares its name in other letter case; slot 9 lists a file that is gone.
write_settings() {
    {
        printf '[Collection 3]\r\nzvName=Release build\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n'
        printf 'F1=%s\\app.exe\r\nF2=%s\\readme.txt\r\nF3=%s\\setup.ini\r\n\r\n' "$DATA_WIN" "$DATA_WIN" "$DATA_WIN"
        printf '[Collection 7]\r\nzvName=RELEASE build\r\nzvDate=2010 1 2\r\nzvTime=23 59 58 0\r\nzvSetC=0\r\n\r\n'
        printf '[Collection 9]\r\nzvName=With a gap\r\nzvDate=2005 6 7\r\nzvTime=8 9 10 0\r\nzvSetC=0\r\n'
        printf 'F1=%s\\readme.txt\r\nF2=%s\\gone.txt\r\n' "$DATA_WIN" "$DATA_WIN"
    } >"$INI"
}
write_settings

STAMP_LOCAL="2004-03-17 05:20:00.000000000"

# --- help, list and bad command lines
zrun 0 /?
grep -q '^Usage:' <<<"$OUT" || fail "/? shows no usage text: $OUT"
grep -q 'zelvan.exe /restore <collection>' <<<"$OUT" || fail "/? does not name /restore"
expect_err ""
zrun 0 /HELP
grep -q '^Usage:' <<<"$OUT" || fail "/HELP shows no usage text"

zrun 0 /list
expect_out "3	Release build	3	2004-03-17 05:20:00	created
7	RELEASE build	0	2010-01-02 23:59:58	nocreated
9	With a gap	2	2005-06-07 08:09:10	nocreated"
expect_err ""

BAD_CASES=(
    "/stamp 4|unknown collection 4: slot 4 has never been saved"
    "/check 51|unknown collection \"51\""
    "/stamp Nothing|unknown collection \"Nothing\""
    "/stamp release build|more than one collection given"
    "/check|/check needs a collection"
    "/frobnicate 3|unknown command /frobnicate"
    "/stamp 3 /at 17.03.2004|/at needs a date and time"
    "/stamp 3 /created /nocreated|cannot both be given"
    "/restore 3 /dry-run|does not take the option /dry-run"
)
for c in "${BAD_CASES[@]}"; do
    read -ra args <<<"${c%%|*}"
    zrun 2 "${args[@]}"
    err_has "${c#*|}"
    err_has "Usage:"
    expect_out "" "${c%%|*}: "
done
zrun 2 /stamp "release BUILD"
err_has 'the name "release BUILD" belongs to more than one collection: slots 3 and 7'
err_has "Usage:"
[ "$(all_times)" = "$(old_times)" ] || fail "a bad command line changed file times"

# --- the settings file missing or unreadable
mv "$INI" "$INI.away"
zrun 3 /list
err_has "zelvan: the settings file $(winpath "$INI") does not exist"
mkdir "$INI"
zrun 3 /stamp 3
err_has "zelvan: the settings file $(winpath "$INI") cannot be read"
rmdir "$INI"; mv "$INI.away" "$INI"
# a saved date that is no date (edited by hand) is refused, not stamped
printf '\r\n[Collection 12]\r\nzvName=Bad date\r\nzvDate=2004 0 17\r\nzvTime=5 20 0 0\r\nF1=%s\\readme.txt\r\n' "$DATA_WIN" >>"$INI"
zrun 3 /stamp 12
expect_err "zelvan: the date and time saved for collection 12, 2004-00-17 05:20:00, is not a real date and time; give one with /at"
zrun 3 /check "bad date"
zrun 0 /check 12 /at "2002-02-02 13:30:15"
write_settings

# --- /check before any stamp: every file differs; a missing file
zrun 1 /check 3
expect_err "differs: $DATA_WIN\\app.exe (modified 2001-01-01 12:00:00, created 2001-01-01 12:00:00)
differs: $DATA_WIN\\readme.txt (modified 2002-02-02 13:30:15, created 2002-02-02 13:30:15)
differs: $DATA_WIN\\setup.ini (modified 2003-03-03 08:45:59, created 2003-03-03 08:45:59)"
expect_out "3 of 3 files differ from the stamp 2004-03-17 05:20:00"
zrun 1 /check "with A GAP" /at "2002-02-02 13:30:15"
expect_err "missing: $DATA_WIN\\gone.txt"
expect_out "0 of 2 files differ from the stamp 2002-02-02 13:30:15; 1 missing"

# --- output to a pipe and to a console
piped=$("$WINE_RUN" "$APP/zelvan.exe" /list </dev/null 2>/dev/null | tr -d '\r' | head -1)
[ "$piped" = "3	Release build	3	2004-03-17 05:20:00	created" ] || fail "/list into a pipe gave '$piped'"
if command -v script >/dev/null; then
    console=$(script -qec "'$WINE_RUN' '$APP/zelvan.exe' /check 7" /dev/null </dev/null | tr -d '\r')
    grep -q "All 0 files carry the stamp 2010-01-02 23:59:58" <<<"$console" ||
        fail "/check in a console showed: $console"
    say "text shown in a console (pseudo-terminal)"
    # Started from a console with no standard handles at all, as a shell
    # starts a window program: the program opens the console itself.
    console=$(script -qec "'$WINE_RUN' '$LAUNCH' '$APP_WIN' /list" /dev/null </dev/null | tr -d '\r')
    # (the console shows the tabs as blanks)
    grep -Eq "9[[:space:]]+With a gap[[:space:]]+2[[:space:]]+2005-06-07 08:09:10[[:space:]]+nocreated" <<<"$console" ||
        fail "/list without standard handles showed in the console: $console"
    say "text shown in the console of a program started without standard handles"
else
    skip_check "console output: script(1) is not installed"
fi

# With neither redirection nor a console the text is dropped; the exit
# code still tells.
rc=0; timeout 60 "$WINE_RUN" "$LAUNCH" "$APP_WIN" /stamp 4 </dev/null >/dev/null 2>&1 || rc=$?
[ $rc = 2 ] || fail "/stamp 4 without standard handles or console: exit code $rc, expected 2"

# --- arguments that do not start with "/" open the window
ZPID=""
"$WINE_RUN" "$APP/zelvan.exe" "$(winpath "$DATA/readme.txt")" </dev/null >>"$RUN_DIR/zelvan.log" 2>&1 &
ZPID=$!
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
count-entries IDC_COLLECTIONS 50
click IDCANCEL
wait-gone
EOF
expect_exit 0
say "a file argument opens the window"
[ "$(all_times)" = "$(old_times)" ] || fail "the runs so far changed file times"

# --- /stamp /dry-run changes nothing and says what would change
cp "$INI" "$RUN_DIR/settings.before"
zrun 0 /stamp 3 /dry-run
expect_out "would change: $DATA_WIN\\app.exe (modified 2001-01-01 12:00:00 -> 2004-03-17 05:20:00, created 2001-01-01 12:00:00 -> 2004-03-17 05:20:00)
would change: $DATA_WIN\\readme.txt (modified 2002-02-02 13:30:15 -> 2004-03-17 05:20:00, created 2002-02-02 13:30:15 -> 2004-03-17 05:20:00)
would change: $DATA_WIN\\setup.ini (modified 2003-03-03 08:45:59 -> 2004-03-17 05:20:00, created 2003-03-03 08:45:59 -> 2004-03-17 05:20:00)
Would stamp 3 of 3 files (dry run: nothing was changed)"
expect_err ""
[ "$(all_times)" = "$(old_times)" ] || fail "/dry-run changed file times"
[ ! -e "$APP/zelvan.restore" ] || fail "/dry-run wrote a restore point"

# --- /stamp: the saved date, time and option; the restore point first
zrun 0 /stamp 3
expect_out "Stamped 3 of 3 files"
expect_err ""
[ "$(all_times)" = "$(printf '%s\n' "$STAMP_LOCAL" "$STAMP_LOCAL" "$STAMP_LOCAL")" ] ||
    fail "after /stamp 3 the files' times are
$(all_times)"
grep -q '^\[Collection 3\]' "$APP/zelvan.restore" 2>/dev/null || fail "no restore point for collection 3 beside the settings file"
cmp -s "$INI" "$RUN_DIR/settings.before" || fail "/stamp changed the settings file"
say "the three files carry 17 March 2004 05:20 local"
zrun 0 /check 3
expect_out "All 3 files carry the stamp 2004-03-17 05:20:00"
expect_err ""
zrun 0 /stamp 3 /dry-run
expect_out "Would stamp 3 of 3 files (dry run: nothing was changed)"

# --- one second off the stamp, on a volume that keeps exact times: the
# 2-second leeway is FAT's alone
case $(stat -f -c %T "$DATA") in
msdos|vfat|fat|exfat) skip_check "one second off the stamp: $DATA is on a FAT volume" ;;
*)
    touch -d "2004-03-17 05:20:01" "$DATA/readme.txt"
    zrun 1 /check 3
    grep -q "^differs: $(sed 's/[\\.]/\\&/g' <<<"$DATA_WIN")\\\\readme\.txt (modified 2004-03-17 05:20:01" <<<"$ERR" ||
        fail "/check does not name the file a second off: $ERR"
    [ "$(wc -l <<<"$ERR")" = 1 ] || fail "/check names more than the file a second off: $ERR"
    zrun 0 /stamp 3 /dry-run
    grep -q "^would change: $(sed 's/[\\.]/\\&/g' <<<"$DATA_WIN")\\\\readme\.txt (modified 2004-03-17 05:20:01 -> 2004-03-17 05:20:00" <<<"$OUT" ||
        fail "/stamp /dry-run does not list the file a second off: $OUT"
    [ "$(grep -c '^would change: ' <<<"$OUT")" = 1 ] || fail "/stamp /dry-run lists more than the file a second off: $OUT"
    touch -d "$STAMP_LOCAL" "$DATA/readme.txt"
    ;;
esac

# --- /check after editing one file; /restore leaves that one alone
printf 'edited\n' >>"$DATA/readme.txt"
edited=$(times "$DATA/readme.txt")
zrun 1 /check 3
grep -q "^differs: $(sed 's/[\\.]/\\&/g' <<<"$DATA_WIN")\\\\readme\.txt (modified " <<<"$ERR" || fail "/check does not name the edited file: $ERR"
[ "$(wc -l <<<"$ERR")" = 1 ] || fail "/check names more than the edited file: $ERR"
expect_out "1 of 3 files differs from the stamp 2004-03-17 05:20:00"
zrun 1 /restore 3
expect_err "changed since the stamp; left as it is: $DATA_WIN\\readme.txt"
expect_out "Restored 2 of 3 files; 1 changed since the stamp, left as it is"
[ "$(all_times)" = "$(printf '%s\n' "${OLD[0]}" "$edited" "${OLD[2]}")" ] || fail "after /restore 3 the times are
$(all_times)"
say "/restore put back the old times to the 100 ns and left the edited file alone"
zrun 1 /restore 3
expect_out "Restored 2 of 3 files; 1 changed since the stamp, left as it is"
[ "$(all_times)" = "$(printf '%s\n' "${OLD[0]}" "$edited" "${OLD[2]}")" ] || fail "a second /restore changed times"
reset_old_files
zrun 3 /restore 7
err_has "zelvan: collection 7 has no restore point in $(winpath "$APP/zelvan.restore")"

# --- /at and /nocreated replace the saved stamp for one run, saving nothing
zrun 0 /stamp 3 /at 2010-05-06 07:08:09 /nocreated
expect_out "Stamped 3 of 3 files"
[ "$(times "$DATA/app.exe")" = "2010-05-06 07:08:09.000000000" ] || fail "/at: app.exe is $(times "$DATA/app.exe")"
cmp -s "$INI" "$RUN_DIR/settings.before" || fail "/at changed the settings file"
zrun 0 /check 3 /at "2010-05-06 07:08:09" /nocreated
zrun 1 /check 3
reset_old_files

# --- a locked file: reported, the others stamped
mkfifo "$RUN_DIR/hold.in"
"$WINE_RUN" "$HOLD" "$(winpath "$DATA/setup.ini")" <"$RUN_DIR/hold.in" >"$RUN_DIR/hold.out" 2>&1 &
HOLD_PID=$!
exec 3>"$RUN_DIR/hold.in"
for _ in $(seq 100); do grep -q held "$RUN_DIR/hold.out" && break; sleep 0.1; done
grep -q held "$RUN_DIR/hold.out" || fail "the helper could not hold setup.ini: $(cat "$RUN_DIR/hold.out")"
zrun 1 /stamp 3
expect_err "Could not set date and time to $DATA_WIN\\setup.ini"
expect_out "Stamped 2 of 3 files; 1 could not be changed"
zrun 1 /stamp 3 /dry-run
expect_err "Could not set date and time to $DATA_WIN\\setup.ini"
expect_out "Would stamp 2 of 3 files; 1 could not be changed (dry run: nothing was changed)"
# cmd.exe sees the exit code
out=$(cd "$APP" && timeout 60 "$WINE_RUN" cmd /c "zelvan.exe /stamp 3 & echo %errorlevel%" </dev/null 2>/dev/null | tr -d '\r')
[ "$(tail -1 <<<"$out")" = 1 ] || fail "cmd /c ... & echo %errorlevel% with a locked file printed: $out"
exec 3>&-
wait $HOLD_PID
[ "$(times "$DATA/setup.ini")" = "${OLD[2]}" ] || fail "the locked file's time changed: $(times "$DATA/setup.ini")"
say "a locked file is reported and keeps its time; the others are stamped"
out=$(cd "$APP" && timeout 60 "$WINE_RUN" cmd /c "zelvan.exe /stamp 3 & echo %errorlevel%" </dev/null 2>/dev/null | tr -d '\r')
[ "$out" = "Stamped 3 of 3 files
0" ] || fail "cmd /c \"zelvan.exe /stamp 3 & echo %errorlevel%\" printed: $out"
say "cmd.exe: the summary, then %errorlevel% 0"
reset_old_files

# --- a missing file
zrun 1 /stamp 9
expect_err "missing: $DATA_WIN\\gone.txt"
expect_out "Stamped 1 of 2 files; 1 missing"
reset_old_files

# --- a date the file system cannot hold: stamped, but reported
zrun_any /stamp 9 /at "1800-01-01 00:00" /nocreated
if [ "$ZRC" = 0 ] || [ "$(times "$DATA/readme.txt")" = "1800-01-01 00:00:00.000000000" ]; then
    skip_check "a date the file system cannot hold: this one keeps 1800-01-01"
else
    [ "$ZRC" = 1 ] || fail "/stamp /at 1800: exit code $ZRC, expected 1"
    grep -q "^$(sed 's/[\\.]/\\&/g' <<<"$DATA_WIN")\\\\readme\.txt was stamped as 19" <<<"$ERR" ||
        fail "/stamp /at 1800 does not say what readme.txt holds: $ERR"
    expect_out "Stamped 1 of 2 files; 1 holds another time than the one chosen; 1 missing"
    say "a date the file system cannot hold is reported with the time the file keeps ($(times "$DATA/readme.txt"))"
fi
reset_old_files

# --- a damaged entry of the restore file: refused by name, the rest restored
zrun 0 /stamp 3
sed -i 's/^F2=[^|]*|/F2=2002-02-31 99:99:99.0000000|/' "$APP/zelvan.restore"
zrun 1 /restore 3
grep -q "^damaged entry in $(sed 's/[\\.]/\\&/g' <<<"$(winpath "$APP/zelvan.restore")"): " <<<"$ERR" ||
    fail "/restore does not name the damaged entry: $ERR"
[[ "$OUT" == "Restored 2 of 2 files; the restore file is damaged in "* ]] || fail "/restore around a damaged entry: $OUT"
[ "$(all_times)" = "$(printf '%s\n' "${OLD[0]}" "$STAMP_LOCAL" "${OLD[2]}")" ] || fail "after restoring around a damaged entry:
$(all_times)"
say "a damaged entry is named and left alone, the others restored"
reset_old_files
rm -f "$APP/zelvan.restore"

# --- the restore file cannot be read or written
rm -f "$APP/zelvan.restore"; mkdir "$APP/zelvan.restore"
zrun 3 /stamp 3
err_has "zelvan: the restore point cannot be written to $(winpath "$APP/zelvan.restore"); nothing was stamped"
[ "$(all_times)" = "$(old_times)" ] || fail "files were stamped without a restore point"
zrun 3 /restore 3
err_has "zelvan: the restore file $(winpath "$APP/zelvan.restore") cannot be read"
rmdir "$APP/zelvan.restore"

# --- names in any script: the collection's name on the command line, the
# file's name in the output (UTF-8, the program's code page)
printf 'Cyrillic\n' >"$DATA/файл.txt"
touch -d "${OLD[0]}" "$DATA/файл.txt"
printf '\r\n[Collection 14]\r\nzvName=Größe\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\nF1=%s\\файл.txt\r\n' "$DATA_WIN" >>"$INI"
zrun 0 /stamp "größe" /dry-run
expect_out "would change: $DATA_WIN\\файл.txt (modified 2001-01-01 12:00:00 -> 2004-03-17 05:20:00)
Would stamp 1 of 1 file (dry run: nothing was changed)"
zrun 0 /stamp "GRÖßE"
[ "$(times "$DATA/файл.txt")" = "$STAMP_LOCAL" ] || fail "файл.txt was not stamped: $(times "$DATA/файл.txt")"
say "a collection named Größe stamps файл.txt"
write_settings

# --- the window and the command line give the same times on disk
reset_old_files
start_zelvan
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
select IDC_COLLECTIONS 2
text IDC_NAME "Release build"
count-rows IDC_FILE_LIST 3
click IDC_STAMP
answer-box "Tevo Zelvane message" "Set given date and time to the file(s) in selected collection?" yes yes,no
count-rows IDC_FILE_LIST 3
click IDCANCEL
wait-gone
EOF
expect_exit 0
point_window=$(ini_section "$APP/zelvan.restore" "Collection 3" | grep -v '^Taken=')
from_window=$(all_times; zdrive file-times "$DATA_WIN\\app.exe" ";" file-times "$DATA_WIN\\readme.txt" ";" file-times "$DATA_WIN\\setup.ini")
reset_old_files
zrun 0 /stamp 3
from_command=$(all_times; zdrive file-times "$DATA_WIN\\app.exe" ";" file-times "$DATA_WIN\\readme.txt" ";" file-times "$DATA_WIN\\setup.ini")
point_command=$(ini_section "$APP/zelvan.restore" "Collection 3" | grep -v '^Taken=')
[ "$from_window" = "$from_command" ] || fail "stamped from the window:
$from_window
--- from the command line:
$from_command"
say "the window and /stamp give the same times:"; sed 's/^/     /' <<<"$from_command"
# The restore points differ only in when they were taken.
[ -n "$point_window" ] && [ "$point_window" = "$point_command" ] || fail "restore point of the window stamp:
$point_window
--- of /stamp:
$point_command"
say "and the same restore point"

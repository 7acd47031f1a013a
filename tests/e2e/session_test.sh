#!/usr/bin/env bash
# A whole user session on the real program: collection 3 gets a name, 17
# March 2004 05:20 and three files picked in the open-file dialog; it is
# saved, stamped (with "Set Created date and time to same " ticked), sorted
# by size, one file is removed, the Information dialog is opened, and the
# window is closed with unsaved changes, answering Yes, No and Cancel in
# three runs. Checked from outside: the settings file's text, the files'
# times on disk and the exit code.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=Europe/Berlin
e2e_init "$@"

new_app_dir app
new_data_dir
printf '0123456789' >"$DATA/readme.txt"     # 10 bytes
printf 'ok' >"$DATA/setup.ini"               # 2 bytes
head -c 300 /dev/zero >"$DATA/app.exe"       # 300 bytes
touch -d '2001-01-01 12:00:00' "$DATA"/*

# The stamp is 05:20 local time under the time-zone rules of the stamped
# date itself, whatever the season of the run.
stamp_epoch=$(date -d '2004-03-17 05:20:00' +%s)

expect_section() {   # expect_section EXPECTED_TEXT WHAT
    local seen
    [ -f "$INI" ] || fail "$2: no settings file was written"
    seen=$(ini_section "$INI" "Collection 3")
    [ "$seen" = "$1" ] || fail "$2: the section is
$seen
--- expected:
$1"
    say "$2: settings file section as expected"
}

# --- run 1: the session, closed with Yes
start_zelvan
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
count-entries IDC_COLLECTIONS 50
select IDC_COLLECTIONS 2
text IDC_NAME "Collection 3"
enabled IDC_ADD 1
enabled IDC_SAVE 0
enabled IDC_STAMP 0
text IDC_SUMMARY "Files in collection: 0 file(s), with a total size of 0 bytes"
type IDC_NAME "Release build"
text IDC_NAME "Release build"
enabled IDC_SAVE 1
set-date IDC_DATE 2004 3 17
set-time IDC_TIME 5 20 0
date IDC_DATE 2004 3 17
time IDC_TIME 5 20 0
EOF
screenshot named
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
click IDC_ADD
EOF
screenshot add-files open-file-dialog
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
pick-files "$DATA_WIN" readme.txt setup.ini app.exe
count-rows IDC_FILE_LIST 3
names IDC_FILE_LIST readme.txt setup.ini app.exe
text IDC_SUMMARY "Files in collection: 3 file(s), with a total size of 312 bytes"
enabled IDC_STAMP 1
click IDC_SAVE
enabled IDC_SAVE 0
entry IDC_COLLECTIONS 2 "Release build"
selected-entry IDC_COLLECTIONS 2
EOF
expect_section "[Collection 3]
zvName=Release build
zvDate=2004 3 17
zvTime=5 20 0 0
zvSetC=1
F1=$DATA_WIN\\readme.txt
F2=$DATA_WIN\\setup.ini
F3=$DATA_WIN\\app.exe" "after Save changes"

zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
checked IDC_SET_CREATED 1
click IDC_STAMP
EOF
screenshot stamp "$QUESTION"
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
answer-box "$QUESTION" "Set given date and time to the file(s) in selected collection?" yes yes,no
count-rows IDC_FILE_LIST 3
selected-entry IDC_COLLECTIONS 2
text IDC_NAME "Release build"
enabled IDC_SAVE 0
EOF
rows=$(zdrive wait-window "$MAIN" ";" rows IDC_FILE_LIST) || exit 1
say "rows after stamping:"; echo "$rows" | sed 's/^/     /'
while IFS=$'\t' read -r name folder _ modified _; do
    [ "$folder" = "$DATA_WIN\\" ] || flag "row $name: folder '$folder', expected '$DATA_WIN\\'"
    # the user's short date, two blanks, the time without seconds (Wine 8
    # keeps the AM/PM marker of the en-US format even in 24-hour form)
    [[ "$modified" =~ 2004.*\ \ 0?5[:.]20([^0-9].*)?$ ]] && [[ "$modified" == *17* ]] \
        || flag "row $name: Modified '$modified' does not show 17 March 2004 05:20"
done <<<"$rows"
[ "$(echo "$rows" | cut -f3 | tr -d ' ' | tr '\n' ' ')" = "10 2 300 " ] \
    || flag "the Size column is not 10, 2, 300: $(echo "$rows" | cut -f3 | tr '\n' '|')"
[ $E2E_FAILED -eq 0 ] || exit 1

for f in readme.txt setup.ini app.exe; do
    seen=$(stat -c %Y "$DATA/$f")
    [ "$seen" = "$stamp_epoch" ] || fail "$f last written $(date -d @"$seen" '+%F %T %Z'), expected $(date -d @"$stamp_epoch" '+%F %T %Z') (17 March 2004 05:20 local)"
done
zdrive file-time "$DATA_WIN\\readme.txt" modified "2004-03-17 05:20:00" ";" \
       file-time "$DATA_WIN\\setup.ini" modified "2004-03-17 05:20:00" ";" \
       file-time "$DATA_WIN\\app.exe" modified "2004-03-17 05:20:00"
say "last-write times on disk are 17 March 2004 05:20 local"
# The creation times of this stamp: tests/e2e/creation_time_test.sh.

zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
# the first click on a header sorts descending
click-header IDC_FILE_LIST 2
names IDC_FILE_LIST app.exe readme.txt setup.ini
enabled IDC_SAVE 0
enabled IDC_REMOVE 0
click-row IDC_FILE_LIST 1
selected-rows IDC_FILE_LIST 1
enabled IDC_REMOVE 1
click IDC_REMOVE
count-rows IDC_FILE_LIST 2
names IDC_FILE_LIST app.exe setup.ini
enabled IDC_SAVE 1
text IDC_SUMMARY "Files in collection: 2 file(s), with a total size of 302 bytes"
click IDC_INFO
in "Information"
centered
enabled IDCANCEL 1
EOF
screenshot info "Information"
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
in "Information"
click IDCANCEL
wait-gone
in main
enabled IDC_INFO 1
count-rows IDC_FILE_LIST 2
EOF
screenshot files
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
click IDCANCEL
answer-box "$QUESTION" "Save recent changes?" yes yes,no,cancel
wait-gone
EOF
expect_exit 0
SAVED="[Collection 3]
zvName=Release build
zvDate=2004 3 17
zvTime=5 20 0 0
zvSetC=1
F1=$DATA_WIN\\app.exe
F2=$DATA_WIN\\setup.ini"
expect_section "$SAVED" "after Exit and Yes"
cp "$INI" "$RUN_DIR/saved.ini"

# --- run 2: the saved collection comes back; an edit is dropped with No
start_zelvan
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
entry IDC_COLLECTIONS 2 "Release build"
select IDC_COLLECTIONS 2
text IDC_NAME "Release build"
date IDC_DATE 2004 3 17
time IDC_TIME 5 20 0
checked IDC_SET_CREATED 1
names IDC_FILE_LIST app.exe setup.ini
enabled IDC_SAVE 0
click-row IDC_FILE_LIST 0
selected-rows IDC_FILE_LIST 0
key IDC_FILE_LIST delete
count-rows IDC_FILE_LIST 1
enabled IDC_SAVE 1
# Alt+X works like the Exit button
key IDC_FILE_LIST alt+x
answer-box "$QUESTION" "Save recent changes?" no yes,no,cancel
wait-gone
EOF
expect_exit 0
cmp -s "$INI" "$RUN_DIR/saved.ini" || fail "answering No changed the settings file"
say "No: the settings file is unchanged"

# --- run 3: Cancel keeps the window and the edits; Esc then closes
start_zelvan
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
select IDC_COLLECTIONS 2
text IDC_NAME "Release build"
type IDC_NAME "Renamed"
enabled IDC_SAVE 1
# another collection: the question has no Cancel
select IDC_COLLECTIONS 4
answer-box "$QUESTION" "Save recent changes?" no yes,no
text IDC_NAME "Collection 5"
enabled IDC_SAVE 0
type IDC_NAME "Other name"
enabled IDC_SAVE 1
close
answer-box "$QUESTION" "Save recent changes?" cancel yes,no,cancel
stays-open 500
text IDC_NAME "Other name"
enabled IDC_SAVE 1
key IDC_NAME escape
answer-box "$QUESTION" "Save recent changes?" no yes,no,cancel
wait-gone
EOF
expect_exit 0
cmp -s "$INI" "$RUN_DIR/saved.ini" || fail "Cancel and then No changed the settings file"
say "Cancel: the window stayed with its edits; Esc and No closed it, nothing saved"

# The program writes nothing but its settings file, the restore point of
# the stamp and the files' times.
[ "$(cd "$APP" && ls -A | tr '\n' ' ')" = "zelvan.exe zelvan.ini zelvan.restore " ] \
    || fail "the program folder holds $(cd "$APP" && ls -A | tr '\n' ' ')"
[ "$(cd "$DATA" && ls -A | tr '\n' ' ')" = "app.exe readme.txt setup.ini " ] \
    || fail "the data folder holds $(cd "$DATA" && ls -A | tr '\n' ' ')"

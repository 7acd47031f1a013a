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

MAIN="Quillet Zelvane 1.0"
QUESTION="Tevo Zelvane message"

new_app_dir app
INI="$APP/zelvan.ini"
DATA="$RUN_DIR/data"
mkdir -p "$DATA"
printf '0123456789' >"$DATA/readme.txt"     # 10 bytes
printf 'ok' >"$DATA/setup.ini"               # 2 bytes
head -c 300 /dev/zero >"$DATA/app.exe"       # 300 bytes
touch -d '2001-01-01 12:00:00' "$DATA"/*
DATA_WIN=$(winpath "$DATA")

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
count-entries 3154 50
select 3154 2
text 3184 "Collection 3"
enabled 3145 1
enabled 3147 0
enabled 3144 0
text 3135 "Files in collection: 0 file(s), with a total size of 0 bytes"
type 3184 "Release build"
text 3184 "Release build"
enabled 3147 1
set-date 3185 2004 3 17
set-time 3186 5 20 0
date 3185 2004 3 17
time 3186 5 20 0
click 3145
pick-files "$DATA_WIN" readme.txt setup.ini app.exe
count-rows 3174 3
names 3174 readme.txt setup.ini app.exe
text 3135 "Files in collection: 3 file(s), with a total size of 312 bytes"
enabled 3144 1
click 3147
enabled 3147 0
entry 3154 2 "Release build"
selected-entry 3154 2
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
checked 3153 1
click 3144
answer-box "$QUESTION" "Set given date and time to the file(s) in selected collection?" yes yes,no
count-rows 3174 3
selected-entry 3154 2
text 3184 "Release build"
enabled 3147 0
EOF
rows=$(zdrive wait-window "$MAIN" ";" rows 3174) || exit 1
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
kept=$(zdrive creation-kept "$DATA_WIN") || exit 1
if [ "$kept" = kept ]; then
    zdrive file-time "$DATA_WIN\\readme.txt" created "2004-03-17 05:20:00" ";" \
           file-time "$DATA_WIN\\setup.ini" created "2004-03-17 05:20:00" ";" \
           file-time "$DATA_WIN\\app.exe" created "2004-03-17 05:20:00"
    say "creation times on disk are 17 March 2004 05:20 local"
else
    skip_check "creation times: this file system under Wine does not keep a creation time apart from the last-write time (probe in $DATA_WIN)"
fi

zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
# the first click on a header sorts descending
click-header 3174 2
names 3174 app.exe readme.txt setup.ini
enabled 3147 0
enabled 3146 0
click-row 3174 1
selected-rows 3174 1
enabled 3146 1
click 3146
count-rows 3174 2
names 3174 app.exe setup.ini
enabled 3147 1
text 3135 "Files in collection: 2 file(s), with a total size of 302 bytes"
click 3148
in "Information"
centered
enabled 2 1
EOF
screenshot info "Information"
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
in "Information"
click 2
wait-gone
in main
enabled 3148 1
count-rows 3174 2
EOF
screenshot files
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
click 2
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
entry 3154 2 "Release build"
select 3154 2
text 3184 "Release build"
date 3185 2004 3 17
time 3186 5 20 0
checked 3153 1
names 3174 app.exe setup.ini
enabled 3147 0
click-row 3174 0
selected-rows 3174 0
key 3174 delete
count-rows 3174 1
enabled 3147 1
# Alt+X works like the Exit button
key 3174 alt+x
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
select 3154 2
text 3184 "Release build"
type 3184 "Renamed"
enabled 3147 1
# another collection: the question has no Cancel
select 3154 4
answer-box "$QUESTION" "Save recent changes?" no yes,no
text 3184 "Collection 5"
enabled 3147 0
type 3184 "Other name"
enabled 3147 1
close
answer-box "$QUESTION" "Save recent changes?" cancel yes,no,cancel
stays-open 500
text 3184 "Other name"
enabled 3147 1
key 3184 escape
answer-box "$QUESTION" "Save recent changes?" no yes,no,cancel
wait-gone
EOF
expect_exit 0
cmp -s "$INI" "$RUN_DIR/saved.ini" || fail "Cancel and then No changed the settings file"
say "Cancel: the window stayed with its edits; Esc and No closed it, nothing saved"

# The program writes nothing but its settings file and the files' times.
[ "$(cd "$APP" && ls -A | tr '\n' ' ')" = "zelvan.exe zelvan.ini " ] \
    || fail "the program folder holds $(cd "$APP" && ls -A | tr '\n' ' ')"
[ "$(cd "$DATA" && ls -A | tr '\n' ' ')" = "app.exe readme.txt setup.ini " ] \
    || fail "the data folder holds $(cd "$DATA" && ls -A | tr '\n' ' ')"

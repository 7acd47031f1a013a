#!/usr/bin/env bash
# The real program starts in a folder of its own, shows its window with the
# 50 collections, closes with the Exit button and exit code 0 and leaves the
# folder as it found it; with a settings file it lists the saved names.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

# --- first start: no settings file
new_app_dir first
start_zelvan
expected_entries=$(for n in $(seq 1 50); do echo "Collection $n"; done)
zdrive <<EOF
exe "$APP_WIN"
wait-window "Quillet Zelvane 1.0"
count-entries IDC_COLLECTIONS 50
entry IDC_COLLECTIONS 0 "Collection 1"
entry IDC_COLLECTIONS 49 "Collection 50"
selected-entry IDC_COLLECTIONS -1
# only the collection list, Information and Exit take input at first
enabled IDC_COLLECTIONS 1
enabled IDC_INFO 1
enabled IDCANCEL 1
enabled IDC_NAME 0
enabled IDC_DATE 0
enabled IDC_TIME 0
enabled IDC_TODAY 0
enabled IDC_NOW 0
enabled IDC_SET_CREATED 0
enabled IDC_STAMP 0
enabled IDC_ADD 0
enabled IDC_REMOVE 0
enabled IDC_SAVE 0
enabled IDC_FILE_LIST 0
checked IDC_SET_CREATED 1
text IDC_SUMMARY "Files in collection:"
text IDC_SET_CREATED "Set Created date and time to same "
text IDC_STAMP "Stam&p files"
text IDCANCEL "E&xit"
count-rows IDC_FILE_LIST 0
EOF
entries=$(zdrive wait-window "Quillet Zelvane 1.0" ";" entries IDC_COLLECTIONS) || exit 1
[ "$entries" = "$expected_entries" ] || fail "the collection list is not Collection 1 to Collection 50: $(echo "$entries" | head -3 | tr '\n' '|')..."
say "50 entries, Collection 1 to Collection 50"
screenshot main

zdrive wait-window "Quillet Zelvane 1.0" ";" click IDCANCEL ";" wait-gone
expect_exit 0
left=$(cd "$APP" && ls -A)
[ "$left" = "zelvan.exe" ] || fail "the program left files in its folder: ${left//$'\n'/ }"
say "no zelvan.ini written, nothing else in the folder"

# --- second start: names come from the settings file, trimmed; Esc closes
new_app_dir named
printf '[Collection 2]\r\nzvName=  Release build  \r\n[Collection 7]\r\nzvName=\r\n[Collection 51]\r\nzvName=Never shown\r\n' >"$APP/zelvan.ini"
cp "$APP/zelvan.ini" "$RUN_DIR/named.ini"
start_zelvan
zdrive <<EOF
exe "$APP_WIN"
wait-window "Quillet Zelvane 1.0"
count-entries IDC_COLLECTIONS 50
entry IDC_COLLECTIONS 0 "Collection 1"
entry IDC_COLLECTIONS 1 "Release build"
entry IDC_COLLECTIONS 6 "Collection 7"
entry IDC_COLLECTIONS 49 "Collection 50"
key IDC_COLLECTIONS escape
wait-gone
EOF
expect_exit 0
cmp -s "$APP/zelvan.ini" "$RUN_DIR/named.ini" || fail "closing without edits changed the settings file"
say "saved names listed trimmed; Esc closed without touching the settings file"

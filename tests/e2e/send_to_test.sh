#!/usr/bin/env bash
# Paths given on the command line, as Explorer's Send To or a drop on the
# program's icon gives them: a file, a folder tree and a path that does not
# exist. The window opens with the summary line saying how many items wait,
# the missing path is named in one box, the first collection picked gets the
# file and the whole tree as an unsaved edit, and a save writes them. Then
# "Add a folder..." of the file list's menu adds another tree through the
# real folder picker and the choices dialog. Screenshots for the README.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=Europe/Berlin
e2e_init "$@"

new_app_dir app
new_data_dir
mkdir -p "$DATA/release/bin" "$DATA/release/docs"
printf 'read me' >"$DATA/notes.txt"
printf 'exe' >"$DATA/release/app.exe"
printf 'dll' >"$DATA/release/bin/core.dll"
printf 'txt' >"$DATA/release/docs/readme.txt"
MISSING_WIN="$DATA_WIN\\no such file.txt"

"$WINE_RUN" "$APP/zelvan.exe" "$DATA_WIN\\notes.txt" "$DATA_WIN\\release" "$MISSING_WIN" \
    </dev/null >>"$RUN_DIR/zelvan.log" 2>&1 &
ZPID=$!

box=$(zdrive <<END
exe "$APP_WIN"
wait-window "$MAIN"
answer-box "$QUESTION" "Not found, so not added:" ok ok
text IDC_SUMMARY "2 item(s) waiting: pick a collection to add them"
count-rows IDC_FILE_LIST 0
enabled IDC_SAVE 0
END
) || exit 1
grep -qF "$MISSING_WIN" <<<"$box" || fail "the box does not name $MISSING_WIN: $box"
say "the missing path was named in one box; two items wait"
screenshot send-to

zdrive <<END
exe "$APP_WIN"
wait-window "$MAIN"
select IDC_COLLECTIONS 3
names IDC_FILE_LIST notes.txt release app.exe bin core.dll docs readme.txt
cell IDC_FILE_LIST 1 2 ""
text IDC_SUMMARY "Files in collection: 7 file(s), with a total size of 16 bytes"
enabled IDC_SAVE 1
no-box
END
screenshot dropped
zdrive <<END
exe "$APP_WIN"
wait-window "$MAIN"
click IDC_SAVE
enabled IDC_SAVE 0
END
section=$(ini_section "$INI" "Collection 4")
expected="F1=$DATA_WIN\\notes.txt
F2=$DATA_WIN\\release
F3=$DATA_WIN\\release\\app.exe
F4=$DATA_WIN\\release\\bin
F5=$DATA_WIN\\release\\bin\\core.dll
F6=$DATA_WIN\\release\\docs
F7=$DATA_WIN\\release\\docs\\readme.txt"
[ "$(grep '^F' <<<"$section")" = "$expected" ] || fail "the saved section is
$section
--- expected its files:
$expected"
say "the save wrote the file, then the tree's folders and files in their order"

# Add a folder: the menu key, down past the two restore items to it; the
# picker, then the choices dialog, each confirmed as it opens.
zdrive <<END
exe "$APP_WIN"
wait-window "$MAIN"
key IDC_FILE_LIST apps
sleep 300
key focus down
key focus down
key focus down
key focus enter
END
screenshot add-a-folder-picker "Choose a folder to add"
zdrive <<END
exe "$APP_WIN"
wait-window "$MAIN"
in "Choose a folder to add"
key focus down
sleep 300
click 1
END
screenshot add-a-folder "Add a folder"
zdrive <<END
exe "$APP_WIN"
wait-window "$MAIN"
in "Add a folder"
click 1
in main
no-box
END
# The picker opened in the program's folder, app; one step down is data,
# whose tree adds only the folder itself: the rest is listed already.
zdrive <<END
exe "$APP_WIN"
wait-window "$MAIN"
names IDC_FILE_LIST notes.txt release app.exe bin core.dll docs readme.txt data
END
say "Add a folder added the data folder, and nothing the list held already"

zdrive exe "$APP_WIN" ";" wait-window "$MAIN" ";" close ";" answer-box "$QUESTION" "Save recent changes?" no yes,no,cancel
expect_exit 0

#!/usr/bin/env bash
# The real program kept in a folder whose name no Western ANSI code page
# holds (Cyrillic, CJK, an emoji) finds its settings file there, lists what
# it holds and saves into it. The driver runs in the legacy code page and
# cannot name such a folder, so it addresses the main window by its caption
# alone (whole-program tests run one at a time).
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

new_app_dir "Андрей Tools 日本 😀"
[ -f "$APP/zelvan.exe" ] || fail "could not make the program folder (needs LANG=C.UTF-8)"
printf '[Collection 2]\r\nzvName=Found beside the program\r\n' >"$APP/zelvan.ini"
start_zelvan
zdrive <<EOF
wait-window "Quillet Zelvane 1.0"
count-entries IDC_COLLECTIONS 50
entry IDC_COLLECTIONS 1 "Found beside the program"
select IDC_COLLECTIONS 1
text IDC_NAME "Found beside the program"
type IDC_NAME "Saved beside the program"
text IDC_NAME "Saved beside the program"
click IDC_SAVE
enabled IDC_SAVE 0
click IDCANCEL
wait-gone
EOF
expect_exit 0
say "the settings file in the folder was found and read"
grep -q "zvName=Saved beside the program" "$APP/zelvan.ini" || fail "the save did not reach $APP/zelvan.ini: $(tr -d '\r' <"$APP/zelvan.ini" | tr '\n' '|')"
left=$(cd "$APP" && ls -A | sort | tr '\n' ' ')
[ "$left" = "zelvan.exe zelvan.ini " ] || fail "other files in the program's folder: $left"
say "the save wrote the settings file in the folder, nothing else"

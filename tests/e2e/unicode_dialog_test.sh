#!/usr/bin/env bash
# Names in any script through the real program's windows, typed and picked
# as a user would: the driver types a collection name in Cyrillic, CJK and
# an emoji into the name box and picks тест.txt, 日本語.txt and 😀.txt in
# the open-file dialog of a folder that also holds abcd.txt, ab.txt and
# xy.txt, the names a lost character would turn those into as patterns.
# Checked from outside: the rows shown and the settings file's text.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

NAME="Тест 日本 😀"
new_app_dir app
DATA="$RUN_DIR/names"
mkdir -p "$DATA"
for f in тест.txt 日本語.txt 😀.txt abcd.txt ab.txt xy.txt; do printf '%s' "$f" >"$DATA/$f"; done
[ -f "$DATA/😀.txt" ] || fail "could not make the files (needs LANG=C.UTF-8)"
DATA_WIN=$(winpath "$DATA")

start_zelvan
zdrive <<EOF
exe "$APP_WIN"
wait-window "$MAIN"
select IDC_COLLECTIONS 0
type IDC_NAME "$NAME"
text IDC_NAME "$NAME"
click IDC_ADD
pick-files "$DATA_WIN" "тест.txt" "日本語.txt" "😀.txt"
count-rows IDC_FILE_LIST 3
click IDC_SAVE
enabled IDC_SAVE 0
entry IDC_COLLECTIONS 0 "$NAME"
click IDCANCEL
wait-gone
EOF
expect_exit 0
say "the name was typed and three files picked in the open-file dialog"

[ -f "$INI" ] || fail "no settings file was written"
# The file holds more than ASCII now: it starts with a UTF-8 mark.
sed '1s/^\xEF\xBB\xBF//' "$INI" >"$RUN_DIR/unmarked.ini"
section=$(ini_section "$RUN_DIR/unmarked.ini" "Collection 1")
grep -qxF "zvName=$NAME" <<<"$section" || fail "the name was not saved as typed: $section"
for f in тест.txt 日本語.txt 😀.txt; do
    grep -qxF "=$DATA_WIN\\$f" <<<"$(sed 's/^F[1-3]//' <<<"$section")" || fail "$f was not saved: $section"
done
for f in abcd.txt ab.txt xy.txt; do
    ! grep -qF "$f" <<<"$section" || fail "$f, which the picked names would match as patterns, was added: $section"
done
[ "$(grep -c '^F' <<<"$section")" = 3 ] || fail "not exactly three files saved: $section"
say "the settings file holds the typed name and the three picked files, no other"

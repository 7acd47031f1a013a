#!/usr/bin/env bash
# The real program starts in a folder of its own, shows its window with the
# 50 collections, closes with the Exit button and exit code 0 and leaves the
# folder as it found it; with a settings file it lists the saved names. The
# exe itself is self-contained and exports the open-file dialog's hook.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

# --- the executable
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
if [ -z "$objdump" ]; then
    skip_check "imports and exports of the exe: no objdump for PE files installed"
else
    dump=$("$objdump" -p "$EXE") || fail "objdump cannot read $EXE"
    # DLLs that come with every Windows; anything else (libstdc++-6.dll,
    # libgcc_s_seh-1.dll, libwinpthread-1.dll, ...) would be missing there.
    system_dlls=" kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll shell32.dll ole32.dll oleaut32.dll
                  advapi32.dll msvcrt.dll shlwapi.dll version.dll uxtheme.dll ntdll.dll "
    imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '[:upper:]' '[:lower:]' | tr -d '\r')
    [ -n "$imports" ] || flag "the exe imports no DLL at all (objdump output not understood?)"
    for dll in $imports; do
        case "$system_dlls" in *" $dll "*) ;; *) flag "the exe imports $dll, which is not part of Windows" ;; esac
    done
    say "imports: ${imports//$'\n'/ }"
    if grep -Eq '^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]+OPENCOMMDLG_PROC$' <<<"$dump"; then
        say "exports OPENCOMMDLG_PROC by name"
    else
        flag "the exe does not export OPENCOMMDLG_PROC by name; its export table: $(sed -n '/Ordinal\/Name Pointer/,/^$/p' <<<"$dump" | tr '\n' ' ')"
    fi
fi

# --- first start: no settings file
new_app_dir first
start_zelvan
expected_entries=$(for n in $(seq 1 50); do echo "Collection $n"; done)
zdrive <<EOF
exe "$APP_WIN"
wait-window "Quillet Zelvane 1.0"
count-entries 3154 50
entry 3154 0 "Collection 1"
entry 3154 49 "Collection 50"
selected-entry 3154 -1
# only the collection list, Information and Exit take input at first
enabled 3154 1
enabled 3148 1
enabled 2 1
enabled 3184 0
enabled 3185 0
enabled 3186 0
enabled 3149 0
enabled 3150 0
enabled 3153 0
enabled 3144 0
enabled 3145 0
enabled 3146 0
enabled 3147 0
enabled 3174 0
checked 3153 1
text 3135 "Files in collection:"
text 3153 "Set Created date and time to same "
text 3144 "Stam&p files"
text 2 "E&xit"
count-rows 3174 0
EOF
entries=$(zdrive wait-window "Quillet Zelvane 1.0" ";" entries 3154) || exit 1
[ "$entries" = "$expected_entries" ] || fail "the collection list is not Collection 1 to Collection 50: $(echo "$entries" | head -3 | tr '\n' '|')..."
say "50 entries, Collection 1 to Collection 50"
screenshot main

zdrive wait-window "Quillet Zelvane 1.0" ";" click 2 ";" wait-gone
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
count-entries 3154 50
entry 3154 0 "Collection 1"
entry 3154 1 "Release build"
entry 3154 6 "Collection 7"
entry 3154 49 "Collection 50"
key 3154 escape
wait-gone
EOF
expect_exit 0
cmp -s "$APP/zelvan.ini" "$RUN_DIR/named.ini" || fail "closing without edits changed the settings file"
say "saved names listed trimmed; Esc closed without touching the settings file"

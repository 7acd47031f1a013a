#!/usr/bin/env bash
# The exe is self-contained: it imports only DLLs that come with Windows
# (no libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll, ...), and it
# exports the open-file dialog's hook by name.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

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

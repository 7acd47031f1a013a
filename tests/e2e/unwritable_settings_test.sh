#!/usr/bin/env bash
# A settings file that cannot be written, made so for real, one way after
# the other: an immutable file (chattr +i), a read-only folder (a read-only
# bind mount, or a read-only tmpfs), a full disk (a 64 KB tmpfs filled up)
# and a read-only file (chmod 444). For each, win_unwritable_test.exe runs
# with ZELVAN_UNWRITABLE_SETTINGS naming the file: Save, closing with Yes
# and the Yes before a load (another slot, the reload after stamping) must
# each show the failure once and keep the edits pending; here the file is
# then checked to be byte for byte what it was, with nothing left beside it.
# As root the kernel's refusals are used (Wine lets root write read-only
# files); the read-only file and a read-only folder (chmod 555) are tried as
# an unprivileged user as well (uid 65534 when run as root).
# Everything made here is undone on any exit (umount, chattr -i).
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

GTEST="$BUILD/win_unwritable_test.exe"
[ -f "$GTEST" ] || fail "no test program at $GTEST (build the win_unwritable_test target)"
UNPRIVILEGED_USER=${UNPRIVILEGED_USER:-nobody}

MOUNTS=() IMMUTABLE=() UNPRIV_BASE="" UNPRIV_MADE=0 RESULTS=()
cleanup() {
    local f i
    for f in "${IMMUTABLE[@]}"; do chattr -i "$f" 2>/dev/null; done
    for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do
        umount "${MOUNTS[i]}" 2>/dev/null || umount -l "${MOUNTS[i]}" 2>/dev/null ||
            echo "FAIL: could not unmount ${MOUNTS[i]}" >&2
    done
    if [ $UNPRIV_MADE = 1 ]; then
        as_unprivileged wineserver -k >/dev/null 2>&1
        local left _
        for _ in $(seq 100); do left=$(unprivileged_wine_pids); [ -z "$left" ] && break; sleep 0.1; done
        [ -z "$left" ] || kill -9 $left 2>/dev/null
        rm -rf "$UNPRIV_BASE"
    fi
}
trap 'rc=$?; cleanup; (exit $rc); e2e_exit' EXIT
trap 'exit 130' INT TERM HUP

# settings_text DATA_FILE_WINDOWS_PATH: slot 2 with one file to stamp, slot 5.
settings_text() {
    printf '[Collection 2]\r\nzvName=Second\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\nF1=%s\r\n\r\n' "$1"
    printf '[Collection 5]\r\nzvName=Fifth\r\nzvDate=2010 6 1\r\nzvTime=8 0 0 0\r\nzvSetC=1\r\n'
}

DATA="$RUN_DIR/data"
mkdir -p "$DATA"
echo "stamp me" >"$DATA/stampme.txt"
DATA_WIN=$(winpath "$DATA/stampme.txt")

record() { RESULTS+=("$1: $2"); say "$1: $2"; }
not_made() { skip_check "$1: $2"; RESULTS+=("$1: skipped ($2)"); }

# check_case NAME WHAT FOLDER [RUNNER]: runs the test program on
# FOLDER/zelvan.ini and checks the folder from outside afterwards.
check_case() {
    local name=$1 what=$2 folder=$3 runner=${4:-} ini="$3/zelvan.ini" log="$RUN_DIR/$1.log"
    local sum listing rc=0 passed failed skipped
    # A stamp may leave its restore point beside the settings file.
    sum=$(sha256sum <"$ini") listing=$(ls -A "$folder" | grep -vx zelvan.restore)
    # Another user runs the copy of the Wine wrapper beside its test program:
    # the checkout itself may be closed to it.
    local wine_run=$WINE_RUN
    [ -n "$runner" ] && wine_run=${UNPRIV_WINE_RUN:-$WINE_RUN}
    ZELVAN_UNWRITABLE_SETTINGS=$(winpath "$ini") ZELVAN_UNWRITABLE_CASE=$name \
        $runner timeout -k 5 60 "$wine_run" "$GTEST_RUN" </dev/null >"$log" 2>&1 || rc=$?
    sed -i 's/\r$//' "$log"    # the console's line ends
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log")
    failed=$(grep -cE '^\[  FAILED  \] .* \([0-9]+ ms\)$' "$log")
    skipped=$(grep -cE '^\[  SKIPPED \] .* \([0-9]+ ms\)$' "$log")
    local problems=()
    [ $rc -eq 0 ] || problems+=("test program exit code $rc")
    [ "${skipped:-0}" -eq 0 ] || problems+=("$skipped case(s) skipped")
    [ "$(sha256sum <"$ini")" = "$sum" ] || problems+=("the settings file changed")
    [ "$(ls -A "$folder" | grep -vx zelvan.restore)" = "$listing" ] || problems+=("files beside it changed: $(ls -A "$folder" | tr '\n' ' ')")
    if [ ${#problems[@]} -eq 0 ] && [ "${passed:-0}" -gt 0 ]; then
        record "$name ($what)" "passed (${passed} cases: Save, Exit/Esc/close box with Yes, other slot with Yes, reload after stamping with Yes, three tries in a row; file byte for byte, nothing left beside it)"
    else
        local IFS=';'
        flag "$name: ${problems[*]:-no case passed}; $failed case(s) failed, log $log"
        grep -E '^\[  FAILED  \] .*\(|Failure|Expected|Which is|  Actual' "$log" | head -20 >&2
        RESULTS+=("$name ($what): FAILED (${problems[*]:-}; $failed of $((${passed:-0} + failed)) cases failed)")
    fi
}
GTEST_RUN="$GTEST"

# --- root: the kernel refuses ---------------------------------------------------

case_immutable() {
    local dir="$RUN_DIR/immutable"
    mkdir -p "$dir" && settings_text "$DATA_WIN" >"$dir/zelvan.ini"
    if ! chattr +i "$dir/zelvan.ini" 2>/dev/null; then not_made immutable "chattr +i refused here"; return; fi
    IMMUTABLE+=("$dir/zelvan.ini")
    if (printf x >>"$dir/zelvan.ini") 2>/dev/null || mv "$dir/zelvan.ini" "$dir/moved" 2>/dev/null; then
        flag "immutable: the file can still be changed after chattr +i"; return
    fi
    check_case immutable "chattr +i on the settings file, folder writable" "$dir"
}

# A read-only bind mount of a folder holding the file, or else a tmpfs
# remounted read-only. Returns 1 when mount is refused.
case_readonly_folder() {
    local src="$RUN_DIR/rofolder-source" dir="$RUN_DIR/rofolder" how
    mkdir -p "$src" "$dir" && settings_text "$DATA_WIN" >"$src/zelvan.ini"
    if mount --bind "$src" "$dir" 2>/dev/null; then
        MOUNTS+=("$dir")
        mount -o remount,ro,bind "$dir" 2>/dev/null || { flag "readonly-folder: remount,ro,bind refused"; return 0; }
        how="read-only bind mount of the folder"
    elif mount -t tmpfs -o size=1m,mode=755 tmpfs "$dir" 2>/dev/null; then
        MOUNTS+=("$dir")
        settings_text "$DATA_WIN" >"$dir/zelvan.ini"
        mount -o remount,ro "$dir" 2>/dev/null || { flag "readonly-folder: remount,ro of the tmpfs refused"; return 0; }
        how="tmpfs remounted read-only"
    else
        return 1
    fi
    if touch "$dir/probe" 2>/dev/null; then rm -f "$dir/probe"; flag "readonly-folder: the folder is still writable"; return 0; fi
    check_case readonly-folder "$how" "$dir"
}

case_disk_full() {
    local dir="$RUN_DIR/full"
    mkdir -p "$dir"
    if ! mount -t tmpfs -o size=64k,mode=755 tmpfs "$dir" 2>/dev/null; then not_made disk-full "mount of a tmpfs refused"; return; fi
    MOUNTS+=("$dir")
    settings_text "$DATA_WIN" >"$dir/zelvan.ini"
    dd if=/dev/zero of="$dir/filler" bs=4k 2>/dev/null
    if (printf x >"$dir/probe") 2>/dev/null; then rm -f "$dir/probe"; flag "disk-full: the tmpfs still takes data"; return; fi
    rm -f "$dir/probe"
    check_case disk-full "64 KB tmpfs filled until no byte fits" "$dir"
}

# Wine reports the file read-only to every user, root included; only root's
# open for writing goes through.
case_readonly_file() {
    local dir="$RUN_DIR/rofile"
    mkdir -p "$dir" && settings_text "$DATA_WIN" >"$dir/zelvan.ini" && chmod 444 "$dir/zelvan.ini"
    check_case readonly-file "chmod 444 on the settings file, folder writable, run as $(id -un)" "$dir"
}

# --- an unprivileged user: a private prefix and copy of the test program -------

as_unprivileged() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid="$UNPRIVILEGED_USER" --regid="$(id -g "$UNPRIVILEGED_USER")" --clear-groups \
            env HOME="$UNPRIV_BASE/home" TMPDIR="$UNPRIV_BASE/home" WINEPREFIX="$UNPRIV_BASE/prefix" "$@"
    else
        "$@"
    fi
}

# The processes of the private prefix made below, and only those.
unprivileged_wine_pids() {
    local p
    for p in $(pgrep -u "$UNPRIVILEGED_USER"); do
        { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$UNPRIV_BASE/prefix" && echo "$p"
    done
}

prepare_unprivileged() {
    if [ "$(id -u)" != 0 ]; then
        UNPRIV_BASE="$RUN_DIR"; GTEST_RUN="$GTEST"; return 0
    fi
    id "$UNPRIVILEGED_USER" >/dev/null 2>&1 && command -v setpriv >/dev/null || return 1
    UNPRIV_BASE=$(mktemp -d /tmp/zelvan-unwritable.XXXXXX) || return 1
    UNPRIV_MADE=1
    mkdir -p "$UNPRIV_BASE/home" "$UNPRIV_BASE/data"
    cp "$GTEST" "$WINE_RUN" "$UNPRIV_BASE/"
    UNPRIV_WINE_RUN="$UNPRIV_BASE/$(basename "$WINE_RUN")"
    echo "stamp me" >"$UNPRIV_BASE/data/stampme.txt"
    chmod 755 "$UNPRIV_BASE"
    chown -R "$UNPRIVILEGED_USER" "$UNPRIV_BASE"
    GTEST_RUN="$UNPRIV_BASE/$(basename "$GTEST")"
    say "preparing a Wine prefix for $UNPRIVILEGED_USER in $UNPRIV_BASE"
    prepare_unprivileged_prefix
}

# A file and a folder made read-only by their modes, for a user who is not root.
unprivileged_cases() {
    local who=$1 base dir data
    base=$UNPRIV_BASE
    data=$(winpath "$base/data/stampme.txt")
    dir="$base/rofile-user"
    as_unprivileged mkdir -p "$dir"
    settings_text "$data" | as_unprivileged sh -c "cat >'$dir/zelvan.ini' && chmod 444 '$dir/zelvan.ini'"
    check_case readonly-file-user "chmod 444 on the settings file, run as $who" "$dir" as_unprivileged
    dir="$base/rofolder-user"
    as_unprivileged mkdir -p "$dir"
    settings_text "$data" | as_unprivileged sh -c "cat >'$dir/zelvan.ini' && chmod 555 '$dir'"
    check_case readonly-folder-user "chmod 555 on the folder, run as $who" "$dir" as_unprivileged
    as_unprivileged chmod 755 "$dir"
}

# ctest runs each part as a test of its own (E2E_PART), so a part that
# cannot be made here is skipped without hiding the others; by hand, with no
# part given, all three run.
# ctest parts: root mounts modes
part=${E2E_PART:-all}
is_root() { [ "$(id -u)" = 0 ]; }
case $part in root|all)
    if is_root; then case_immutable; case_readonly_file
    else not_made immutable "chattr +i needs root"; not_made readonly-file "a read-only file as root needs root"
    fi ;;
esac
case $part in mounts|all)
    if ! is_root; then not_made readonly-folder "mounting needs root"; not_made disk-full "mounting a tmpfs needs root"
    elif [ -n "${UNWRITABLE_NO_MOUNT:-}" ] || ! case_readonly_folder; then
        not_made readonly-folder "mount refused (the modes part makes a read-only folder another way)"
        not_made disk-full "mount refused"
    else case_disk_full
    fi ;;
esac
case $part in modes|all)
    if prepare_unprivileged; then unprivileged_cases "$(is_root && echo "$UNPRIVILEGED_USER" || id -un)"
    else not_made unprivileged "no user $UNPRIVILEGED_USER or no setpriv"
    fi ;;
esac

echo "--- outcomes"
printf '%s\n' "${RESULTS[@]}"
[ $E2E_FAILED -eq 0 ] || exit 1

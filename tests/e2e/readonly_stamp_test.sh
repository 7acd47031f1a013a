#!/usr/bin/env bash
# A read-only file among the files of a collection: stamping reports it and
# stamps the others, and the file keeps its attribute. Root opens read-only
# files for writing under Wine, so when run as root this runs the read-only
# cases of win_stamp_test.exe and win_stamp_faults_test.exe as the existing
# unprivileged user nobody (uid 65534) in a Wine prefix of its own, with
# Wine's null graphics driver (no display needed). Nothing is added to the
# system; the folder made for the user is removed at the end.
# (win_restore_test.exe: the same for Restore; win_folder_tree_test.exe: a
# folder of a tree added that this user cannot read, which root always can.)
# Usage: readonly_stamp_test.sh ZELVAN_EXE BUILD_DIR
# Exit codes: 0 passed, 1 failed, 77 skipped (no such user can be had here).
set -u
SKIP=77
build=$(cd "$2" && pwd)
programs=(win_stamp_test.exe win_stamp_faults_test.exe win_restore_test.exe win_folder_tree_test.exe)
# The cases of each program that need a user without root's rights.
filter_of() { case $1 in win_folder_tree_test.exe) echo '*Unreadable*' ;; *) echo '*ReadOnly*' ;; esac; }
uid=65534

for p in "${programs[@]}"; do [ -f "$build/$p" ] || { echo "missing $build/$p" >&2; exit 1; }; done

# Passed only when the case ran and passed: a skip inside it means the user
# could write to a read-only file after all.
judge() {
    local name=$1 log=$2 status=$3
    cat "$log"
    if [ "$status" -ne 0 ]; then echo "$name: the unprivileged case failed (exit $status)" >&2; return 1; fi
    if grep -q '\[  SKIPPED \]' "$log"; then echo "$name: the unprivileged case skipped itself: this user does what only root should do" >&2; return 1; fi
    grep -qE '\[  PASSED  \] [1-9][0-9]* tests?\.' "$log" || { echo "$name: the unprivileged case did not run" >&2; return 1; }
    echo "$name: the unprivileged case passed as uid $run_uid"
}

status=0 run_uid=$(id -u)
if [ "$(id -u)" != 0 ]; then
    # Already unprivileged: the build's own prefix and display will do.
    log=$(mktemp)
    for p in "${programs[@]}"; do
        bash "$(dirname "$0")/../../cmake/wine-run.sh" "$build/$p" --gtest_filter="$(filter_of "$p")" </dev/null >"$log" 2>&1
        judge "$p" "$log" $? || status=1
    done
    rm -f "$log"
    exit $status
fi

getent passwd $uid >/dev/null || { echo "no user with uid $uid here: skipped"; exit $SKIP; }
command -v setpriv >/dev/null || { echo "setpriv is missing: skipped"; exit $SKIP; }
gid=$(getent passwd $uid | cut -d: -f4) run_uid=$uid

# The user's own folder: the test programs (the build folder may be closed
# to it), its home and its Wine prefix, which Wine wants owned by the user.
home=$(mktemp -d /tmp/zelvan-readonly.XXXXXX)
chmod 700 "$home"
for p in "${programs[@]}"; do cp "$build/$p" "$home/"; done
chown -R $uid:$gid "$home"

as_user() {
    setpriv --reuid=$uid --regid="$gid" --clear-groups env -i HOME="$home" TMPDIR="$home" PATH="$PATH" LANG=C.UTF-8 \
        TZ="${TZ:-Europe/Berlin}" WINEPREFIX="$home/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

cleanup() {
    as_user wineserver -k >/dev/null 2>&1
    as_user wineserver -w >/dev/null 2>&1
    rm -rf "$home"
}
trap cleanup EXIT

# The new prefix finishes setting itself up before the test starts.
as_user wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >/dev/null 2>&1 ||
    { echo "cannot prepare a Wine prefix for uid $uid" >&2; exit 1; }
as_user wineserver -w
# A persistent server with detached output, as for every Wine test here.
as_user wineserver -p </dev/null >/dev/null 2>&1
as_user wine cmd /c exit </dev/null >/dev/null 2>&1

log="$home/log"
for p in "${programs[@]}"; do
    as_user wine "$home/$p" --gtest_filter="$(filter_of "$p")" </dev/null >"$log" 2>&1
    judge "$p" "$log" $? || status=1
done
exit $status

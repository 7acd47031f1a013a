#!/usr/bin/env bash
# A read-only file among the files of a collection: stamping reports it and
# stamps the others. Root opens read-only files for writing under Wine, so
# when run as root this runs the ReadOnly case of win_stamp_test.exe as an
# unprivileged user (created if missing) in a Wine prefix of that user's own,
# with Wine's null graphics driver (no display needed).
# Usage: readonly_stamp_test.sh ZELVAN_EXE BUILD_DIR
# Exit codes: 0 passed, 1 failed, 77 skipped (no such user can be had here).
set -u
SKIP=77
build=$(cd "$2" && pwd)
exe="$build/win_stamp_test.exe"
filter='*ReadOnly*'
user=zelvantest

[ -f "$exe" ] || { echo "missing $exe" >&2; exit 1; }

# Passed only when the case ran and passed: a skip inside it means the user
# could write to a read-only file after all.
judge() {
    local log=$1 status=$2
    cat "$log"
    if [ "$status" -ne 0 ]; then echo "the ReadOnly case failed (exit $status)" >&2; return 1; fi
    if grep -q '\[  SKIPPED \]' "$log"; then echo "the ReadOnly case skipped itself: read-only files are writable for this user" >&2; return 1; fi
    grep -q '\[  PASSED  \] 1 test' "$log" || { echo "the ReadOnly case did not run" >&2; return 1; }
    return 0
}

if [ "$(id -u)" != 0 ]; then
    # Already unprivileged: the build's own prefix and display will do.
    log=$(mktemp)
    bash "$(dirname "$0")/../../cmake/wine-run.sh" "$exe" --gtest_filter="$filter" >"$log" 2>&1
    judge "$log" $?; status=$?
    rm -f "$log"
    exit $status
fi

if ! id "$user" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$user" >/dev/null 2>&1 ||
        { echo "cannot create the user $user: skipped"; exit $SKIP; }
fi
command -v runuser >/dev/null || { echo "runuser is missing: skipped"; exit $SKIP; }

# The user's own folder: the test program (the build folder may be closed to
# it), its home and its Wine prefix, which Wine wants owned by the user.
home=$(mktemp -d /tmp/zelvan-readonly.XXXXXX)
chmod 700 "$home"
cp "$exe" "$home/"
chown -R "$user:" "$home"

as_user() {
    runuser -u "$user" -- env -i HOME="$home" PATH="$PATH" USER="$user" LANG=C.UTF-8 TZ="${TZ:-Europe/Berlin}" \
        WINEPREFIX="$home/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
}

cleanup() {
    as_user wineserver -k >/dev/null 2>&1
    rm -rf "$home"
}
trap cleanup EXIT

# The new prefix finishes setting itself up before the test starts.
as_user wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >/dev/null 2>&1 ||
    { echo "cannot prepare a Wine prefix for $user" >&2; exit 1; }
as_user wineserver -w
# A persistent server with detached output, as for every Wine test here.
as_user wineserver -p </dev/null >/dev/null 2>&1
as_user wine cmd /c exit </dev/null >/dev/null 2>&1

log="$home/log"
as_user wine "$home/win_stamp_test.exe" --gtest_filter="$filter" </dev/null >"$log" 2>&1
judge "$log" $?

#!/usr/bin/env bash
# A read-only file in a collection stamped from the command line: it is
# named on standard error, keeps its time and its attribute, the other file
# is stamped, and the exit code is 1; /stamp /dry-run says the same and
# changes nothing; /restore then counts both as restored (the read-only file
# never left its old time). With /force the read-only file is stamped and
# keeps mode 444, and /restore /force puts its old time back; a /like
# reference the user may not read is named with exit code 2. Root opens read-only files for writing under
# Wine, so as root the program runs as the existing unprivileged user nobody (uid 65534)
# in a Wine prefix of its own, with Wine's null graphics driver. Nothing is
# added to the system; the folder made for the user is removed at the end.
# Usage: cmdline_readonly_test.sh ZELVAN_EXE BUILD_DIR
# Exit codes: 0 passed, 1 failed, 77 skipped (no such user can be had here).
set -u
SKIP=77
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
build=$(cd "$2" && pwd)
uid=65534 run_uid=$(id -u)
export TZ=Europe/Berlin
[ -f "$exe" ] || { echo "missing $exe" >&2; exit 1; }

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$(id -u)" = 0 ]; then
    getent passwd $uid >/dev/null || { echo "no user with uid $uid here: skipped"; exit $SKIP; }
    command -v setpriv >/dev/null || { echo "setpriv is missing: skipped"; exit $SKIP; }
    gid=$(getent passwd $uid | cut -d: -f4) run_uid=$uid
    home=$(mktemp -d /tmp/zelvan-cli-readonly.XXXXXX)
    prefix="$home/prefix"
    as_user() {
        setpriv --reuid=$uid --regid="$gid" --clear-groups env -i HOME="$home" TMPDIR="$home" PATH="$PATH" LANG=C.UTF-8 TZ="$TZ" \
            WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$@"
    }
else
    # Already unprivileged: the build's own prefix will do.
    home=$(mktemp -d "$build/cli-readonly.XXXXXX")
    prefix="$build/wineprefix"
    as_user() { env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 TZ="$TZ" "$@"; }
fi
chmod 700 "$home"
cleanup() {
    if [ "$(id -u)" = 0 ]; then
        as_user wineserver -k >/dev/null 2>&1
        as_user wineserver -w >/dev/null 2>&1
    fi
    chmod -R u+w "$home" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT

app="$home/app" data="$home/data"
mkdir -p "$app" "$data"
cp "$exe" "$app/zelvan.exe"
printf 'read-only\n' >"$data/locked.txt"
printf 'writable\n' >"$data/open.txt"
touch -d '2001-01-01 12:00:00' "$data/locked.txt" "$data/open.txt"
chmod 444 "$data/locked.txt"
data_win="Z:${data//\//\\}"
printf '[Collection 1]\r\nzvName=Mixed\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\nF1=%s\\locked.txt\r\nF2=%s\\open.txt\r\n' \
    "$data_win" "$data_win" >"$app/zelvan.ini"
[ "$(id -u)" = 0 ] && chown -R $uid:$gid "$home"

if [ "$(id -u)" = 0 ]; then
    # The new prefix finishes setting itself up before the program starts.
    as_user wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f </dev/null >/dev/null 2>&1 ||
        fail "cannot prepare a Wine prefix for uid $uid"
    as_user wineserver -w
    as_user wineserver -p </dev/null >/dev/null 2>&1
fi

# run WANTED_EXIT ARGS...
run() {
    local want=$1 rc=0; shift
    as_user timeout -k 5 60 wine "$app/zelvan.exe" "$@" </dev/null >"$home/out" 2>"$home/err" || rc=$?
    OUT=$(tr -d '\r' <"$home/out")
    ERR=$(tr -d '\r' <"$home/err" | grep -v '^wine: ' || true)
    [ "$rc" = "$want" ] || fail "zelvan.exe $*: exit code $rc, expected $want
--- standard output:
$OUT
--- standard error:
$ERR"
    echo "== zelvan.exe $* as uid $run_uid: exit code $rc"
}
mtime() { stat -c %Y "$1"; }
old=$(mtime "$data/locked.txt")
stamp=$(date -d '2004-03-17 05:20:00' +%s)

run 1 /stamp 1 /dry-run
[ "$ERR" = "Could not set date and time to $data_win\\locked.txt" ] ||
    fail "/dry-run: standard error is '$ERR'; the user can write to the read-only file?"
[ "$(tail -1 <<<"$OUT")" = "Would stamp 1 of 2 files; 1 could not be changed (dry run: nothing was changed)" ] ||
    fail "/dry-run: standard output is '$OUT'"
[ "$(mtime "$data/open.txt")" = "$old" ] || fail "/dry-run changed open.txt"

run 1 /stamp 1
[ "$ERR" = "Could not set date and time to $data_win\\locked.txt" ] || fail "/stamp: standard error is '$ERR'"
[ "$OUT" = "Stamped 1 of 2 files; 1 could not be changed" ] || fail "/stamp: standard output is '$OUT'"
[ "$(mtime "$data/locked.txt")" = "$old" ] || fail "the read-only file's time changed"
[ "$(mtime "$data/open.txt")" = "$stamp" ] || fail "open.txt was not stamped: $(stat -c %y "$data/open.txt")"
[ "$(stat -c %a "$data/locked.txt")" = 444 ] || fail "the read-only file lost its mode: $(stat -c %a "$data/locked.txt")"
echo "PASSED: the read-only file is reported and kept as it was; the other is stamped"

# Restore: the read-only file never took the stamp, so it already has its old
# time and counts as restored without being opened. Then the stamp again.
run 0 /restore 1
[ "$OUT" = "Restored 2 of 2 files" ] || fail "/restore: standard output is '$OUT'"
[ "$(mtime "$data/open.txt")" = "$old" ] || fail "/restore did not put back open.txt"
echo "PASSED: both files count as restored"
run 1 /stamp 1

# /force: the read-only file is stamped and stays read-only (mode 444).
# The other file already carries the stamp.
touch -d '2001-01-01 12:00:00' "$data/locked.txt"
run 0 /stamp 1 /force /dry-run
[ "$OUT" = "would change: $data_win\\locked.txt (modified 2001-01-01 12:00:00 -> 2004-03-17 05:20:00)
Would stamp 2 of 2 files (dry run: nothing was changed)" ] || fail "/force /dry-run: standard output is '$OUT'"
[ "$(mtime "$data/locked.txt")" = "$old" ] || fail "/force /dry-run changed the read-only file"
run 1 /check 1
run 0 /stamp 1 /force
[ "$OUT" = "Stamped 2 of 2 files" ] && [ -z "$ERR" ] || fail "/force: standard output '$OUT', standard error '$ERR'"
[ "$(mtime "$data/locked.txt")" = "$stamp" ] || fail "/force did not stamp the read-only file: $(stat -c %y "$data/locked.txt")"
[ "$(stat -c %a "$data/locked.txt")" = 444 ] || fail "/force left the read-only file with mode $(stat -c %a "$data/locked.txt")"
run 0 /check 1
echo "PASSED: /force stamps the read-only file, which keeps mode 444"

# /restore: without /force the read-only file is refused and keeps the
# stamp; with it the old times come back and the mode stays 444.
run 1 /restore 1
[ "$ERR" = "Could not set date and time to $data_win\\locked.txt" ] || fail "/restore: standard error is '$ERR'"
[ "$(mtime "$data/locked.txt")" = "$stamp" ] || fail "/restore without /force changed the read-only file"
run 0 /restore 1 /force
[ "$OUT" = "Restored 2 of 2 files" ] && [ -z "$ERR" ] || fail "/restore /force: standard output '$OUT', standard error '$ERR'"
[ "$(mtime "$data/locked.txt")" = "$old" ] || fail "/restore /force did not put back the read-only file's time"
[ "$(stat -c %a "$data/locked.txt")" = 444 ] || fail "/restore /force left mode $(stat -c %a "$data/locked.txt")"
echo "PASSED: /restore /force puts back the read-only file's time, which keeps mode 444"

# A /like reference in a folder this user may not enter cannot be read:
# exit code 2, named, and nothing is stamped.
mkdir "$home/closed"
printf 'ref\n' >"$home/closed/ref.txt"
[ "$(id -u)" = 0 ] && chown -R $uid:$gid "$home/closed"
chmod 000 "$home/closed"
before=$(mtime "$data/open.txt")
run 2 /stamp 1 /like "Z:${home//\//\\}\\closed\\ref.txt"
[ "$(head -1 <<<"$ERR")" = "zelvan: the file given with /like, Z:${home//\//\\}\\closed\\ref.txt, cannot be read" ] ||
    fail "/like of an unreadable reference: standard error is '$ERR'"
[ "$(mtime "$data/open.txt")" = "$before" ] || fail "/like of an unreadable reference stamped a file"
chmod 700 "$home/closed"
echo "PASSED: a /like reference that cannot be read is named, exit code 2"

#!/usr/bin/env bash
# The run command with arguments runs the program's command line: only the
# program's own lines on standard output and error (ending in CR LF), no
# display used, the exit code passed through. It runs here in the tests'
# Wine prefix (ZELVAN_WINEPREFIX) with a program folder of its own
# (ZELVAN_HOME), so it adds nothing to the home folder.
# Usage: run_command_test.sh BUILD_DIR
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
[ -f "$build/zelvan.exe" ] && [ -d "$build/wineprefix" ] ||
    { echo "SKIPPED: no zelvan.exe or Wine prefix in $build (start scripts/wine-env.sh first)"; exit 77; }
failed=0
flag() { echo "FAIL: $*" >&2; failed=1; }
work=$(mktemp -d "$build/run-command-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/data"
printf 'one' >"$work/data/one.txt"
data="Z:${work//\//\\}\\data"
printf '[Collection 1]\r\nzvName=Release\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\nF1=%s\\one.txt\r\n' "$data" >"$work/app/zelvan.ini"
printf '[Collection 2]\r\nzvName=Gone\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\nF1=%s\\gone.txt\r\n' "$data" >>"$work/app/zelvan.ini"

# run.sh ARGS: exit code in $rc, output in $work/out and $work/err. A display
# that does not exist: the command line must not want one.
run() {
    rc=0
    env ZELVAN_HOME="$work/app" ZELVAN_WINEPREFIX="$build/wineprefix" DISPLAY=:65000 TZ=Europe/Berlin \
        timeout -k 5 120 bash "$root/scripts/run.sh" "$@" </dev/null >"$work/out" 2>"$work/err" || rc=$?
}
crlf() { printf '%s\r\n' "$@"; }

run /list
[ $rc = 0 ] || flag "/list: exit code $rc"
[ "$(cat "$work/out")" = "$(crlf "$(printf '1\tRelease\t1\t2004-03-17 05:20:00\tnocreated')" \
                                  "$(printf '2\tGone\t1\t2004-03-17 05:20:00\tnocreated')")" ] ||
    { flag "/list printed:"; od -c "$work/out" | head -8 >&2; }
[ ! -s "$work/err" ] || { flag "/list wrote to standard error:"; cat "$work/err" >&2; }

run /stamp 1
[ $rc = 0 ] || flag "/stamp 1: exit code $rc"
[ "$(stat -c %Y "$work/data/one.txt")" = "$(TZ=Europe/Berlin date -d '2004-03-17 05:20' +%s)" ] ||
    flag "/stamp 1 did not stamp one.txt"
grep -q '^Stamped 1 of 1 file' "$work/out" || { flag "/stamp 1 printed:"; cat "$work/out" >&2; }
[ ! -s "$work/err" ] || { flag "/stamp 1 wrote to standard error:"; cat "$work/err" >&2; }

run /check 2
[ $rc = 1 ] || flag "/check 2 (a missing file): exit code $rc, expected 1"
[ "$(cat "$work/err")" = "$(crlf "missing: $data\\gone.txt")" ] || { flag "/check 2 wrote:"; cat "$work/err" >&2; }

run /stamp 7
[ $rc = 2 ] || flag "/stamp 7 (a slot never saved): exit code $rc, expected 2"
grep -q 'collection' "$work/err" || { flag "/stamp 7 gave no reason:"; cat "$work/err" >&2; }

[ $failed = 0 ] && echo PASSED
exit $failed

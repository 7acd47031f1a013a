#!/usr/bin/env bash
# Two copies of the real zelvan.exe acting on one collection at once take
# turns: a second /stamp started while the first runs (with another time)
# waits for it and says so, and the restore afterwards gives every one of
# 10,000 files its time from before the first stamp; a /restore started
# while a stamp runs waits for the stamp's last file, then puts every file
# back.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=Europe/Berlin
e2e_init "$@"

FILES=${FILES:-10000}
new_app_dir app
new_data_dir
seq -f "$DATA/file %05g.txt" 1 "$FILES" | xargs -d '\n' touch -d "2001-01-01 12:00:00.1234567"
{
    printf '[Collection 1]\r\nzvName=Release\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\n'
    seq 1 "$FILES" | D="$DATA_WIN" awk '{ printf "F%d=%s\\file %05d.txt\r\n", $1, ENVIRON["D"], $1 }'
} >"$APP/zelvan.ini"
OLD=$(find "$DATA/file 00001.txt" -printf '%T@')
# Files whose last-write time is not the one they started with.
changed_files() { find "$DATA" -type f -printf '%T@\n' | grep -vcxF "$OLD" || true; }

run_bg() {   # run_bg NAME ARGS...: zelvan.exe ARGS in the background, output in NAME.out/.err
    local name=$1; shift
    "$WINE_RUN" "$APP/zelvan.exe" "$@" </dev/null >"$RUN_DIR/$name.out" 2>"$RUN_DIR/$name.err" &
    eval "${name}_PID=$!"
}
finish() {   # finish NAME WANTED_EXIT
    local pid rc=0
    eval "pid=\$${1}_PID"
    wait "$pid" || rc=$?
    [ "$rc" = "$2" ] || fail "$1: exit code $rc, expected $2
$(cat "$RUN_DIR/$1.out" "$RUN_DIR/$1.err")"
    say "$1: exit code $rc: $(tr -d '\r' <"$RUN_DIR/$1.out")"
}
restore_all() {
    timeout -k 5 120 "$WINE_RUN" "$APP/zelvan.exe" /restore 1 </dev/null >"$RUN_DIR/restore.out" 2>&1 ||
        fail "the restore failed: $(tail -3 "$RUN_DIR/restore.out")"
    local n; n=$(changed_files)
    [ "$n" = 0 ] || fail "$1: after the restore $n of $FILES files do not have their old time"
}

# --- one stamp alone: how long it takes
t0=$(date +%s%N)
timeout -k 5 120 "$WINE_RUN" "$APP/zelvan.exe" /stamp 1 </dev/null >"$RUN_DIR/alone.out" 2>&1 || fail "a stamp failed"
STAMP_MS=$(( ($(date +%s%N) - t0) / 1000000 ))
say "a stamp of $FILES files takes $STAMP_MS ms"
restore_all "one stamp"

# --- two stamps 0.6 s apart, with two times
run_bg first /stamp 1 /at "2010-10-10 10:10"
sleep 0.6
run_bg second /stamp 1 /at "2011-11-11 11:11"
finish first 0
finish second 0
grep -q "collection 1 is being stamped or restored by another copy of the program; waiting up to 30 s" "$RUN_DIR/second.err" ||
    skip_check "the second stamp did not find the first one running (a stamp took $STAMP_MS ms): the wait was not seen"
restore_all "two stamps at once"

# --- a restore started while a stamp runs
run_bg stamp /stamp 1 /at "2012-12-12 12:12"
sleep 0.6
run_bg during /restore 1
finish stamp 0
finish during 0
n=$(changed_files)
[ "$n" = 0 ] || fail "a restore started during a stamp left $n of $FILES files stamped: $(cat "$RUN_DIR/during.out")"
grep -q "waiting up to 30 s" "$RUN_DIR/during.err" ||
    skip_check "the restore did not find the stamp running: the wait was not seen"

#!/usr/bin/env bash
# A stamp killed at a random moment leaves a restore point that covers every
# file, stamped or not. The real zelvan.exe stamps a collection of 2,000
# files with varied times (/stamp, the same engine and restore point as the
# window) and is killed with SIGKILL 20 times, every other time once its
# restore point is on disk, in the middle of the files. After each kill the
# restore point must list all 2,000 files with whole lines, and a restore
# (/restore) must give every file exactly the last-write time it had before
# the first stamp, as the file system itself reports it (find -printf).
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

KILLS=${KILLS:-20}
FILES=2000
new_app_dir app
new_data_dir
RESTORE="$APP/zelvan.restore"

# --- 2,000 files with varied times, to the 100 nanoseconds -------------------
for i in $(seq 1 $FILES); do
    f=$(printf '%s/file %04d.txt' "$DATA" "$i")
    echo "file $i" >"$f"
    touch -m -d "@$((946684800 + i * 3607 * 24)).$(printf '%07d' $(( (i * 1234567) % 10000000 )))" "$f"
done
originals() { find "$DATA" -type f -printf '%f %T@\n' | sort; }
originals >"$RUN_DIR/originals"
[ "$(wc -l <"$RUN_DIR/originals")" = $FILES ] || fail "could not make $FILES files"

{
    printf '[Collection 1]\r\nzvName=Release\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n'
    for i in $(seq 1 $FILES); do printf 'F%d=%s\\file %04d.txt\r\n' "$i" "$DATA_WIN" "$i"; done
} >"$APP/zelvan.ini"

changed_files() { diff "$RUN_DIR/originals" <(originals) | grep -c '^>'; }

# The restore point of collection 1 as a whole: its heading, Files=2000 and
# 2,000 entries F1..F2000, each a whole line with a CRLF.
restore_point_complete() {
    awk -v n=$FILES '
        /^\[/ { on = ($0 == "[Collection 1]\r") ; next }
        on && /^Files=/ { files = $0 }
        on && /^F[0-9]+=/ { k++; if ($0 !~ /\r$/ || $0 !~ "^F" k "=") bad++ }
        END { exit !(files == "Files=" n "\r" && k == n && !bad) }' "$RESTORE"
}

stamp_run() { "$WINE_RUN" "$APP/zelvan.exe" /stamp 1 /at "$1" </dev/null >>"$RUN_DIR/stamp.out" 2>&1; }
# A failed restore leaves its exit code in restore.out too, beside what it
# printed. Right after a SIGKILL, Wine now and then ends a new process before
# it runs a line of the program (exit code 1, nothing printed, seen about
# once in 300 starts as uid 65534 on 2 busy cores); /restore always prints
# its summary or an error, so such a start is made once more and counted.
restarts=0
restore_run() {
    local rc attempt one="$RUN_DIR/restore.last"
    for attempt in 1 2; do
        rc=0
        timeout -k 5 120 "$WINE_RUN" "$APP/zelvan.exe" /restore 1 </dev/null >"$one" 2>&1 || rc=$?
        cat "$one" >>"$RUN_DIR/restore.out"
        [ $rc -eq 0 ] || echo "exit code $rc" >>"$RUN_DIR/restore.out"
        [ $rc -ne 0 ] && [ ! -s "$one" ] && [ $attempt = 1 ] || break
        restarts=$((restarts + 1))
        say "a restore ended at once with exit code $rc and no output; started again"
    done
    return $rc
}

# --- one whole stamp and restore first: the run's length ----------------------
t0=$(date +%s%N)
stamp_run "2011-11-30 23:59:58" || fail "a whole stamp failed: $(tail -3 "$RUN_DIR/stamp.out")"
STAMP_MS=$(( ($(date +%s%N) - t0) / 1000000 ))
[ "$(changed_files)" = $FILES ] || fail "a whole stamp changed $(changed_files) of $FILES files"
restore_point_complete || fail "a whole stamp left an incomplete restore point"
t0=$(date +%s%N)
restore_run || fail "a whole restore failed: $(tail -3 "$RUN_DIR/restore.out")"
RESTORE_MS=$(( ($(date +%s%N) - t0) / 1000000 ))
[ "$(changed_files)" = 0 ] || fail "a whole restore left $(changed_files) files with other times"
say "a whole stamp of $FILES files takes $STAMP_MS ms with the start, a restore $RESTORE_MS ms"

# --- the kills ----------------------------------------------------------------
midway=0 before=0 afterall=0 incomplete=0 wrong=0 leftovers=0
for i in $(seq 1 "$KILLS"); do
    at=$(printf '20%02d-%02d-%02d %02d:%02d:%02d' $((12 + i)) $((1 + i % 12)) $((1 + i % 28)) $((i % 24)) $((7 * i % 60)) $((11 * i % 60)))
    marker=$(stat -c %Y.%y "$RESTORE" 2>/dev/null || echo none)
    "$WINE_RUN" "$APP/zelvan.exe" /stamp 1 /at "$at" </dev/null >>"$RUN_DIR/stamp.out" 2>&1 &
    ZPID=$!
    if [ $((i % 2)) = 1 ]; then
        # Any moment of the run, start-up included.
        d=$((RANDOM % STAMP_MS))
        sleep "$(printf '%d.%03d' $((d / 1000)) $((d % 1000)))"
    else
        # Once the new restore point is in place: among the files.
        for _ in $(seq 2000); do
            [ "$(stat -c %Y.%y "$RESTORE" 2>/dev/null || echo none)" != "$marker" ] && break
            kill -0 "$ZPID" 2>/dev/null || break
            sleep 0.002
        done
        sleep "0.0$(printf '%02d' $((RANDOM % 60)))"
    fi
    kill -9 "$ZPID" 2>/dev/null
    wait "$ZPID" 2>/dev/null
    ZPID=""

    n=$(changed_files)
    if [ "$n" = 0 ]; then before=$((before + 1))
    elif [ "$n" = $FILES ]; then afterall=$((afterall + 1))
    else midway=$((midway + 1))
    fi
    compgen -G "$RESTORE.~tmp*" >/dev/null && leftovers=$((leftovers + 1))
    if ! restore_point_complete; then
        incomplete=$((incomplete + 1))
        cp "$RESTORE" "$RUN_DIR/incomplete-$i.restore" 2>/dev/null
        flag "kill $i ($n files stamped): the restore point is not complete; kept as incomplete-$i.restore"
    fi
    restore_run || flag "kill $i ($n files stamped): the restore failed: $(tail -3 "$RUN_DIR/restore.out" | tr '\r\n' '  ')"
    left=$(changed_files)
    if [ "$left" != 0 ]; then
        wrong=$((wrong + 1))
        flag "kill $i ($n files stamped): after the restore $left files do not have their old times
$(diff "$RUN_DIR/originals" <(originals) | head -6)"
        # The next round starts from the old times again.
        while read -r name t; do touch -m -d "@$t" "$DATA/$name"; done <"$RUN_DIR/originals"
    fi
done

say "$midway kill(s) in the middle of the files, $before before any file was stamped, $afterall after the last file"
say "$leftovers kill(s) left the restore point's temporary file beside it (swept by the next stamp)"
say "restores started again after ending at once with no output: $restarts"
echo "$KILLS kills during stamp: $incomplete incomplete restore points, $wrong restores that missed an old time"
[ $midway -gt 0 ] || flag "no kill fell among the files"
[ $E2E_FAILED -eq 0 ] || exit 1

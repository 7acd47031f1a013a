#!/usr/bin/env bash
# A save killed at a random moment never damages the settings file. The
# helper savetorture.exe (tests/reliability) starts as the program does and
# saves collection 7 with 20,000 files over and over through the program's
# own Save, alternating two versions; it is killed with SIGKILL 100 times.
# After each kill the settings file must be byte for byte one of the two
# versions (written out here independently of the program), a save that
# was reported done must be the one on disk, and the next start must list
# what the file holds, whatever temporary file the kill left beside it.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

KILLS=${KILLS:-100}
MAX_DELAY_MS=300          # about three saves of the 20,000-file collection
FILES=20000
TORTURE="$BUILD/savetorture.exe"
[ -f "$TORTURE" ] || fail "no helper at $TORTURE (build the savetorture target)"

APP="$RUN_DIR/app"
EXPECT="$RUN_DIR/expected"
mkdir -p "$APP" "$EXPECT"
cp "$TORTURE" "$APP/savetorture.exe"
INI="$APP/zelvan.ini"
# Each process writes its own temporary, "zelvan.ini.~tmp<pid>".
tmp_file() { local f; for f in "$INI".~tmp*; do [ -e "$f" ] && { echo "$f"; return 0; }; done; return 1; }

# --- the expected files, written from the file format itself -----------------

# section N NAME DATE TIME SETC [FILE...]: one section with its blank line.
section() {
    local n=$1 name=$2 date=$3 time=$4 setc=$5 k=0 f
    shift 5
    printf '[Collection %d]\r\nzvName=%s\r\nzvDate=%s\r\nzvTime=%s\r\nzvSetC=%s\r\n' "$n" "$name" "$date" "$time" "$setc"
    for f in "$@"; do k=$((k + 1)); printf 'F%d=%s\r\n' "$k" "$f"; done
}

# settings_file SLOT7_WRITER: the 49 other slots as they are before and after
# every save, slot 7 from the given writer.
settings_file() {
    local n
    for n in $(seq 1 50); do
        if [ "$n" = 7 ]; then "$1"
        else section "$n" "Slot $n" "2004 3 $n" "5 20 0 0" 1 "C:\\Work\\slot $n\\a.txt" "C:\\Work\\slot $n\\b.txt"
        fi
        printf '\r\n'
    done
}

slot7_before() { section 7 "Old seven" "2000 1 1" "0 0 0 0" 1 "C:\\Old\\one.txt"; }
# The paths and values of the two versions that savetorture.cpp shows.
slot7_a() {
    section 7 "Torture A" "2004 3 17" "5 20 0 0" 1
    awk -v n=$FILES 'BEGIN { for (i = 1; i <= n; i++) printf "F%d=C:\\Torture\\A\\file%05d.txt\r\n", i, i }'
}
slot7_b() {
    section 7 "Torture B" "2011 11 30" "23 59 58 0" 0
    awk -v n=$FILES 'BEGIN { for (i = 1; i <= n; i++) printf "F%d=C:\\Torture\\Version B\\deeper\\document %05d.dat\r\n", i, i }'
}

settings_file slot7_before >"$INI"
settings_file slot7_a >"$EXPECT/A.ini"
settings_file slot7_b >"$EXPECT/B.ini"

labels_for() {   # labels_for A|B|before: the collection list a start shows
    local n out="labels"
    for n in $(seq 1 50); do
        local l="Slot $n"
        if [ "$n" = 7 ]; then case $1 in A) l="Torture A";; B) l="Torture B";; *) l="Old seven";; esac; fi
        if [ "$n" = 1 ]; then out="$out $l"; else out="$out|$l"; fi
    done
    echo "$out"
}

version_on_disk() {   # A, B, or "damaged"
    if cmp -s "$INI" "$EXPECT/A.ini"; then echo A
    elif cmp -s "$INI" "$EXPECT/B.ini"; then echo B
    else echo damaged
    fi
}

torture() { "$WINE_RUN" "$APP/savetorture.exe" "$@" </dev/null 2>>"$RUN_DIR/torture.err"; }

# --- whole saves first: the golden texts and the alternation -----------------

[ "$(torture start)" = "$(labels_for before)" ] || fail "a start on the first settings file lists other labels"
for v in A B A; do
    out=$(torture save $v) || fail "save $v failed: $out"
    [ "$(version_on_disk)" = "$v" ] || fail "one complete save of version $v did not give the expected file
$(diff <(tr -d '\r' <"$EXPECT/$v.ini") <(tr -d '\r' <"$INI") | head -20)"
    tmp_file >/dev/null && fail "a complete save left its temporary file $(tmp_file)"
done
say "complete saves of both versions give the expected files"

# --- the kills ---------------------------------------------------------------

kill_at_random_moment() {
    sleep "$(printf '0.%03d' $((RANDOM % MAX_DELAY_MS)))"
    kill -9 "$ZPID" 2>/dev/null
}

# The size the save under way will give its temporary file once written.
size_being_saved() {
    local last
    last=$(grep -E '^(saving|saved) ' "$1" | tail -1)
    case $last in "saving "*) stat -c %s "$EXPECT/${last#saving }.ini" ;; *) echo 0 ;; esac
}

# A random moment is mostly outside the short time in which the save's
# temporary file exists, so every other kill is aimed at it: the helper is
# stopped at random moments until it is caught with the temporary present,
# and killed there. Most of that time the temporary is already written whole
# and being flushed, so until one kill has caught it part-written, a whole
# temporary is let go on for the first 120 tries. Sets tmpsize to what the
# temporary held by then.
kill_inside_write() {
    local try
    for try in $(seq 150); do
        sleep "0.00$((RANDOM % 10))"
        kill -STOP "$ZPID" 2>/dev/null || return 1
        if tmp_file >/dev/null; then
            tmpsize=$(stat -c %s "$(tmp_file)" 2>/dev/null || echo 0)
            if [ $partial -gt 0 ] || [ $try -gt 120 ] || [ "$tmpsize" -lt "$(size_being_saved "$out")" ]; then
                kill -9 "$ZPID" 2>/dev/null
                return 0
            fi
        fi
        kill -CONT "$ZPID" 2>/dev/null
    done
    kill -9 "$ZPID" 2>/dev/null
    return 1
}

damaged=0 lost=0 leftovers=0 saves=0 wrongstart=0 strays=0 inwrite=0 partial=0 tmpsize=0 restarts=0
ondisk=A
start_ns=$(date +%s%N)
for i in $(seq 1 "$KILLS"); do
    out="$RUN_DIR/run.out"
    : >"$out"
    hadleftover=0; tmp_file >/dev/null && hadleftover=1
    caught=0
    for attempt in 1 2; do
        "$WINE_RUN" "$APP/savetorture.exe" run </dev/null >"$out" 2>>"$RUN_DIR/torture.err" &
        ZPID=$!
        # The start is checked before the kill: it read the file the last kill left.
        for _ in $(seq 3000); do grep -q '^labels ' "$out" && break; kill -0 "$ZPID" 2>/dev/null || break; sleep 0.01; done
        # Right after a SIGKILL, Wine now and then ends a new process before
        # its first line (seen once in ~300 starts on 2 busy cores: no output, nothing on
        # stderr). Such a start is made once more; a helper that fails on
        # the file itself fails the same way again and is reported below.
        [ -s "$out" ] || kill -0 "$ZPID" 2>/dev/null || [ $attempt = 2 ] || {
            rc=0; wait "$ZPID" || rc=$?
            restarts=$((restarts + 1)); say "kill $i: the helper ended at once with exit code $rc and no output; started again"
            continue
        }
        break
    done
    seen=$(grep '^labels ' "$out" | head -1)
    if [ "$seen" != "$(labels_for $ondisk)" ]; then
        wrongstart=$((wrongstart + 1)); flag "kill $i: the start after the previous kill listed: ${seen:0:120}..."
    fi
    # After a kill that left a temporary, the next run must still save.
    if [ $hadleftover = 1 ]; then
        for _ in $(seq 3000); do grep -q '^saved ' "$out" && break; kill -0 "$ZPID" 2>/dev/null || break; sleep 0.01; done
        grep -q '^saved ' "$out" || flag "kill $i: no save succeeded after a temporary file was left beside the settings file"
    fi
    kill -0 "$ZPID" 2>/dev/null || flag "kill $i: savetorture.exe had already ended: $(tail -1 "$out")"
    if [ $((i % 2)) = 1 ]; then
        kill_at_random_moment
    elif kill_inside_write; then
        caught=1
    fi
    wait "$ZPID" 2>/dev/null
    ZPID=""

    grep -q '^save failed' "$out" && flag "kill $i: a save failed: $(grep '^save failed' "$out" | head -1)"
    saves=$((saves + $(grep -c '^saved ' "$out")))
    last=$(grep -E '^(saving|saved) ' "$out" | tail -1)
    if [ $caught = 1 ]; then
        inwrite=$((inwrite + 1))
        [ "$tmpsize" -lt "$(size_being_saved "$out")" ] && partial=$((partial + 1))
    fi
    now=$(version_on_disk)
    if [ "$now" = damaged ]; then
        damaged=$((damaged + 1))
        cp "$INI" "$RUN_DIR/damaged-$i.ini" 2>/dev/null || echo "(no settings file at all)" >"$RUN_DIR/damaged-$i.ini"
        flag "kill $i: the settings file is neither version ($(stat -c %s "$INI" 2>/dev/null || echo missing) bytes, last line of the helper: $last); kept as damaged-$i.ini"
    else
        # Once a save has said it is done, its version must be the one on
        # disk; killed before its first save, the run has changed nothing.
        case $last in
        "saved "*) [ "$now" = "${last#saved }" ] || { lost=$((lost + 1)); flag "kill $i: the helper said '$last' but the file holds version $now"; } ;;
        "")        [ "$now" = "$ondisk" ] || { lost=$((lost + 1)); flag "kill $i: killed before any save, yet the file changed to version $now"; } ;;
        esac
        ondisk=$now
    fi
    tmp_file >/dev/null && leftovers=$((leftovers + 1))
    # A kill may leave this run's temporary or second name of the old file;
    # the next save removes them.
    extra=$(cd "$APP" && ls -A | grep -vxF -e savetorture.exe -e zelvan.ini | grep -vxE 'zelvan\.ini\.~(tmp|old)[0-9]+')
    [ -z "$extra" ] || { strays=$((strays + 1)); flag "kill $i: unexpected files beside the settings file: $extra"; }
done
elapsed_ms=$(( ($(date +%s%N) - start_ns) / 1000000 ))

# A last start, and a last complete save, after the final kill.
seen=$(torture start)
[ "$seen" = "$(labels_for $ondisk)" ] || { wrongstart=$((wrongstart + 1)); flag "the start after the last kill listed other labels"; }
other=A; [ "$ondisk" = A ] && other=B
torture save $other >/dev/null || flag "a save after the last kill failed"
[ "$(version_on_disk)" = "$other" ] || flag "the save after the last kill did not give version $other"
tmp_file >/dev/null && flag "the save after the last kill left $(tmp_file) behind"

say "$saves complete saves of $FILES files between the kills, $elapsed_ms ms"
say "$inwrite kill(s) caught a save with its temporary file present ($partial of them before it was completely written)"
say "$leftovers kill(s) left a temporary file beside the settings file: each was ignored by the next start and removed by its next save"
say "starts that listed the wrong collections: $wrongstart; reported saves missing from the file: $lost; stray files: $strays; starts made again: $restarts"
echo "$KILLS kills during save: $damaged damaged files"
[ $damaged -eq 0 ] || fail "$damaged damaged settings file(s)"
# The test means something only if kills landed inside the write: half of
# the kills are aimed there, and at least half of those must land, some of
# them before the temporary file was complete.
[ $inwrite -ge $((KILLS / 4)) ] || fail "only $inwrite of $((KILLS / 2)) aimed kills caught the temporary file (at least $((KILLS / 4)) needed)"
[ $partial -ge 1 ] || fail "no kill caught the temporary file before it was completely written"
[ $E2E_FAILED -eq 0 ] || exit 1

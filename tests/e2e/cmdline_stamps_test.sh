#!/usr/bin/env bash
# Stamps for reproducible builds from the command line of the real program
# under Wine: /at @SECONDS gives the same instant on disk in New York and in
# Berlin, also inside their daylight-saving changes; /like takes a file's or
# a folder's last-write time to the 100 ns, a relative path from the folder
# the program was started in, a name in another script; /clamp leaves older
# and equal files alone and stamps newer and future ones, with /dry-run
# showing the same choice; bad forms end with exit code 2 and their reason,
# changing nothing; /check after each, and /restore after a clamped stamp.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=Europe/Berlin
e2e_init "$@"

new_app_dir app
new_data_dir
for f in a.txt b.txt older.txt equal.txt newer.txt future.txt; do printf '%s\n' "$f" >"$DATA/$f"; done
touch -d '2001-01-01 12:00:00.123456700' "$DATA/a.txt" "$DATA/b.txt"
# Slot 1: two files, a local stamp saved. Slot 2: one file of each kind
# against the stamp 2004-03-17 04:20:00 UTC.
{
    printf '[Collection 1]\r\nzvName=Release\r\nzvDate=2010 1 2\r\nzvTime=3 4 5 0\r\nzvSetC=1\r\n'
    printf 'F1=%s\\a.txt\r\nF2=%s\\b.txt\r\n\r\n' "$DATA_WIN" "$DATA_WIN"
    printf '[Collection 2]\r\nzvName=Clamped\r\nzvDate=2010 1 2\r\nzvTime=3 4 5 0\r\nzvSetC=1\r\n'
    printf 'F1=%s\\older.txt\r\nF2=%s\\equal.txt\r\nF3=%s\\newer.txt\r\nF4=%s\\future.txt\r\n' \
        "$DATA_WIN" "$DATA_WIN" "$DATA_WIN" "$DATA_WIN"
} >"$INI"
both() { times "$DATA/a.txt" "$DATA/b.txt"; }
twice() { printf '%s\n%s\n' "$1" "$1"; }
# The instant of SECONDS as stat shows it, in the zone of this script.
at() { date -d "@$1" '+%Y-%m-%d %H:%M:%S.000000000'; }
utc() { date -u -d "@$1" '+%Y-%m-%d %H:%M:%S UTC'; }

# --- /at @SECONDS: one instant, whatever the zone. Winter; New York's
# skipped hour (07:30 UTC is 03:30 there) and both 01:30s of its repeated
# hour; Berlin's skipped hour (01:15 UTC is 03:15) and both 02:30s of its
# repeated hour.
SECONDS_CASES=(1079497200 1615707000 1636263000 1636266600 1616894100 1635640200 1635643800)
for zone in America/New_York Europe/Berlin; do
    other=Europe/Berlin; [ $zone = Europe/Berlin ] && other=America/New_York
    for s in "${SECONDS_CASES[@]}"; do
        TZ=$zone zrun 0 /stamp 1 /at "@$s"
        expect_out "Stamped 2 of 2 files"
        expect_err ""
        [ "$(stat -c %Y "$DATA/a.txt") $(stat -c %Y "$DATA/b.txt")" = "$s $s" ] &&
            [ "$(both)" = "$(twice "$(at "$s")")" ] ||
            fail "/at @$s in $zone: the files hold
$(TZ=UTC both) UTC"
        TZ=$zone zrun 0 /check 1 /at "@$s"
        expect_out "All 2 files carry the stamp $(utc "$s")"
        TZ=$other zrun 0 /check 1 /at "@$s"
        TZ=$other zrun 1 /check 1 /at "@$((s + 1))"
    done
    say "in $zone every @SECONDS is that instant on disk: $(TZ=$zone date -d "@1615707000" '+%H:%M %Z') for @1615707000"
done
# The local form of the same instant takes the zone's rules, as it should.
TZ=America/New_York zrun 0 /stamp 1 /at "2021-03-14 03:30"
[ "$(stat -c %Y "$DATA/a.txt")" = 1615707000 ] || fail "/at \"2021-03-14 03:30\" in New York: $(TZ=UTC both) UTC"

# --- /like: a file's and a folder's last-write time, to the 100 ns
printf 'ref\n' >"$DATA/ref.txt"
touch -d '2003-03-03 08:45:59.123456700' "$DATA/ref.txt"
zrun 0 /stamp 1 /like "$(winpath "$DATA/ref.txt")"
expect_out "Stamped 2 of 2 files"
[ "$(both)" = "$(twice "2003-03-03 08:45:59.123456700")" ] || fail "/like ref.txt: the files hold
$(both)"
zrun 0 /check 1 /like "$(winpath "$DATA/ref.txt")"
expect_out "All 2 files carry the stamp 2003-03-03 07:45:59.1234567 UTC"
mkdir -p "$DATA/folder"
touch -d '1999-12-31 23:59:58.000000900' "$DATA/folder"
# relative to the folder the program is started in, not to its own
cd "$DATA"
zrun 0 /stamp 1 /like folder /nocreated
[ "$(both)" = "$(twice "1999-12-31 23:59:58.000000900")" ] || fail "/like folder: the files hold
$(both)"
zrun 0 /check 1 /like folder
expect_out "All 2 files carry the stamp 1999-12-31 22:59:58.0000009 UTC"
cd - >/dev/null
# a reference named in another script (the arguments are read wide)
printf 'ref\n' >"$DATA/эталон.txt"
touch -d '2005-05-05 05:05:05.000000500' "$DATA/эталон.txt"
zrun 0 /stamp 1 /like "$DATA_WIN\\эталон.txt"
[ "$(both)" = "$(twice "2005-05-05 05:05:05.000000500")" ] || fail "/like эталон.txt: the files hold
$(both)"
say "/like gives the reference's time to the 100 ns, from a file or a folder, by a relative path too"

# --- bad forms: exit code 2 with the reason, nothing changed
before=$(both)
BAD_CASES=(
    "/at @|zelvan: /at @SECONDS needs the seconds since 1970-01-01 00:00:00 UTC after the @"
    "/at @abc|zelvan: /at @SECONDS takes a whole number of seconds since 1970-01-01 00:00:00 UTC, not \"@abc\""
    "/at @-1|zelvan: /at @SECONDS cannot be before 1970-01-01 00:00:00 UTC: \"@-1\""
    "/at @99999999999999|zelvan: /at @99999999999999 is past the last time a file time holds, @910692730085 (30828-09-14 02:48:05 UTC)"
    "/like|zelvan: /like needs a file or folder whose last-write time is the stamp: /like FILE"
    "/like $DATA_WIN\\missing.txt|zelvan: the file given with /like, $DATA_WIN\\missing.txt, does not exist"
    "/like $DATA_WIN\\nofolder\\ref.txt|zelvan: the file given with /like, $DATA_WIN\\nofolder\\ref.txt, does not exist"
    "/at @5 /like $DATA_WIN\\ref.txt|zelvan: /at and /like cannot both be given"
)
for c in "${BAD_CASES[@]}"; do
    read -ra options <<<"${c%%|*}"
    for command in /stamp /check; do
        zrun 2 $command 1 "${options[@]}"
        [ "$(head -1 <<<"$ERR")" = "${c#*|}" ] || fail "$command 1 ${c%%|*}: standard error begins
$(head -1 <<<"$ERR")
--- expected:
${c#*|}"
        err_has "Usage:"
        expect_out ""
    done
done
[ "$(both)" = "$before" ] || fail "a bad form changed the files: $(both)"
zrun 0 /check 1 /like "$DATA_WIN\\эталон.txt"
say "each bad form is refused with its reason; the files keep their times"

# --- /clamp: older and equal stay, newer and future get the
# stamp; /dry-run shows the same; /check judges the same; /restore undoes it
S=1079497200
reset_clamped() {
    touch -d '@1000000000.5' "$DATA/older.txt"
    touch -d "@$S" "$DATA/equal.txt"
    touch -d "@$((S + 60)).0000001" "$DATA/newer.txt"
    touch -d '2090-01-01 00:00:00' "$DATA/future.txt"
}
clamped() { times "$DATA/older.txt" "$DATA/equal.txt" "$DATA/newer.txt" "$DATA/future.txt"; }
for option in /nocreated /created; do
    reset_clamped
    original=$(clamped)
    STAMPED=$(at $S)
    created=""
    [ $option = /created ] && created=yes
    zrun 0 /stamp 2 /at @$S /clamp $option /dry-run
    to=" -> $(at $S | cut -c1-19)"
    expect_out "would change: $DATA_WIN\\newer.txt (modified $(at $((S + 60)) | cut -c1-19)$to${created:+, created $(at $((S + 60)) | cut -c1-19)$to})
would change: $DATA_WIN\\future.txt (modified 2090-01-01 00:00:00$to${created:+, created 2090-01-01 00:00:00$to})
Would stamp 2 of 4 files; 2 already at or before the stamp (dry run: nothing was changed)"
    [ "$(clamped)" = "$original" ] || fail "/clamp /dry-run changed times"
    zrun 1 /check 2 /at @$S /clamp $option
    expect_out "2 of 4 files differ from the stamp $(utc $S)"
    zrun 0 /stamp 2 /at @$S /clamp $option
    expect_out "Stamped 2 of 4 files; 2 already at or before the stamp"
    expect_err ""
    [ "$(clamped)" = "$(sed -n 1,2p <<<"$original"; twice "$STAMPED")" ] || fail "after /clamp $option the files hold
$(clamped)"
    zrun 0 /check 2 /at @$S /clamp $option
    expect_out "All 4 files carry the stamp $(utc $S)"
    zrun 1 /check 2 /at @$S $option
    expect_out "1 of 4 files differs from the stamp $(utc $S)"
    zrun 0 /stamp 2 /at @$S /clamp $option /dry-run
    expect_out "Would stamp 0 of 4 files; 4 already at or before the stamp (dry run: nothing was changed)"
    zrun 0 /restore 2
    expect_out "Restored 4 of 4 files"
    [ "$(clamped)" = "$original" ] || fail "after /restore the clamped files hold
$(clamped)
--- expected:
$original"
    say "/clamp $option: older and equal kept, newer and future stamped, /restore puts back all to the 100 ns"
done

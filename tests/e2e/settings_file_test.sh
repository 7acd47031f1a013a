#!/usr/bin/env bash
# The settings file as users really keep it, saved through the program's own
# start-up and Save (the helper savetorture.exe of tests/reliability):
#  - a symbolic link to a file elsewhere, mode 600: the link stays a link,
#    the file it points to gets the save and keeps its mode;
#  - a hard link, mode 640: both names keep one file, with the new text;
#  - a program folder whose name has 255 characters (a settings path far
#    past 259): the whole path is read and written, no cut name appears;
#  - two copies saving different slots 1,000 times each at once: every
#    save reported done is on disk, none fails;
#  - a settings file that exists but cannot be read (mode 200, run as an
#    unprivileged user in a folder it may write): the save is refused and
#    the file is left byte for byte.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

TORTURE="$BUILD/savetorture.exe"
[ -f "$TORTURE" ] || fail "no helper at $TORTURE (build the savetorture target)"
RACE_SAVES=${RACE_SAVES:-1000}
UNPRIVILEGED_UID=65534

# The settings text a case starts from: slot 7 named NAME, slot 2 another.
settings_text() {
    printf '[Collection 2]\r\nzvName=Second\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\nF1=C:\\Work\\a.txt\r\n\r\n'
    printf '[Collection 7]\r\nzvName=%s\r\nzvDate=2000 1 1\r\nzvTime=0 0 0 0\r\nzvSetC=1\r\nF1=C:\\Old\\one.txt\r\n' "$1"
}

torture() { local dir=$1; shift; "$WINE_RUN" "$dir/savetorture.exe" "$@" </dev/null 2>>"$RUN_DIR/torture.err"; }
mode_of() { stat -c %a "$1"; }
# Nothing but the settings file (and the helper) in a folder after a save.
only_settings() { local extra; extra=$(cd "$1" && ls -A | grep -vxF -e savetorture.exe -e zelvan.ini -e "${2:-}"); [ -z "$extra" ] || flag "$3: left beside the settings file: $extra"; }
slot7_name() { ini_section "$1" "Collection 7" | sed -n 's/^zvName=//p'; }

# --- a symbolic link, mode 600 ---------------------------------------------------
app="$RUN_DIR/linked-app" shared="$RUN_DIR/shared"
mkdir -p "$app" "$shared"
cp "$TORTURE" "$app/"
settings_text "Linked seven" >"$shared/real.ini"
chmod 600 "$shared/real.ini"
ln -s ../shared/real.ini "$app/zelvan.ini"
torture "$app" start | grep -q '|Linked seven|' || flag "symlink: the start did not list the name the linked file holds"
out=$(torture "$app" save A) || flag "symlink: the save failed: $out"
[ -L "$app/zelvan.ini" ] || flag "symlink: zelvan.ini is no longer a symbolic link"
[ "$(readlink "$app/zelvan.ini")" = ../shared/real.ini ] || flag "symlink: the link points elsewhere now: $(readlink "$app/zelvan.ini")"
[ "$(slot7_name "$shared/real.ini")" = "Torture A" ] || flag "symlink: the file the link points to did not get the save"
[ "$(ini_section "$shared/real.ini" "Collection 2" | head -2 | tail -1)" = "zvName=Second" ] || flag "symlink: another slot was lost"
[ "$(mode_of "$shared/real.ini")" = 600 ] || flag "symlink: mode 600 became $(mode_of "$shared/real.ini")"
only_settings "$app" "" symlink
only_settings "$shared" real.ini symlink
say "symbolic link: still a link, the file it points to saved, mode 600 kept"

# --- a hard link, mode 640 ---------------------------------------------------------
app="$RUN_DIR/hardlinked-app" other="$RUN_DIR/other"
mkdir -p "$app" "$other"
cp "$TORTURE" "$app/"
settings_text "Hard seven" >"$app/zelvan.ini"
chmod 640 "$app/zelvan.ini"
ln "$app/zelvan.ini" "$other/copy.ini"
inode=$(stat -c %i "$app/zelvan.ini")
for v in B A; do out=$(torture "$app" save $v) || flag "hard link: save $v failed: $out"; done
[ "$(stat -c %i "$app/zelvan.ini")" = "$inode" ] && [ "$(stat -c %h "$app/zelvan.ini")" = 2 ] ||
    flag "hard link: the settings file is no longer the linked file (inode $(stat -c %i "$app/zelvan.ini"), $(stat -c %h "$app/zelvan.ini") link(s))"
cmp -s "$app/zelvan.ini" "$other/copy.ini" || flag "hard link: the other name shows another text"
[ "$(slot7_name "$other/copy.ini")" = "Torture A" ] || flag "hard link: the other name did not get the save"
[ "$(mode_of "$app/zelvan.ini")" = 640 ] || flag "hard link: mode 640 became $(mode_of "$app/zelvan.ini")"
only_settings "$app" "" "hard link"
say "hard link: one file under both names, saved twice, mode 640 kept"

# --- a program folder of 255 characters ------------------------------------------
deep="$RUN_DIR/long/$(printf 'd%.0s' $(seq 1 255))"
mkdir -p "$deep"
cp "$TORTURE" "$deep/"
settings_text "Deep seven" >"$deep/zelvan.ini"
winlen=$(winpath "$deep/zelvan.ini" | wc -c)
torture "$deep" start | grep -q '|Deep seven|' || flag "long folder: the start did not list the name the settings file holds"
out=$(torture "$deep" save B) || flag "long folder: the save failed: $out"
[ "$(slot7_name "$deep/zelvan.ini")" = "Torture B" ] || flag "long folder: the settings file did not get the save"
strays=$(find "$RUN_DIR/long" -name 'zelv*' ! -name zelvan.ini)
[ -z "$strays" ] || flag "long folder: a file with a cut name appeared: $strays"
only_settings "$deep" "" "long folder"
say "program folder of 255 characters (settings path of $((winlen - 1)) characters): read and saved whole"

# --- two copies saving at once -----------------------------------------------------
app="$RUN_DIR/race"
mkdir -p "$app"
cp "$TORTURE" "$app/"
settings_text "Race seven" >"$app/zelvan.ini"
start_ns=$(date +%s%N)
torture "$app" race 3 "$RACE_SAVES" >"$RUN_DIR/race3.out" & p3=$!
torture "$app" race 5 "$RACE_SAVES" >"$RUN_DIR/race5.out" & p5=$!
rc3=0 rc5=0; wait $p3 || rc3=$?; wait $p5 || rc5=$?
elapsed_ms=$(( ($(date +%s%N) - start_ns) / 1000000 ))
for n in 3 5; do
    line=$(tail -1 "$RUN_DIR/race$n.out")
    [ "$line" = "race $n: saved $RACE_SAVES, failed 0, lost 0" ] || flag "two copies: slot $n: ${line:-no result}"
    [ "$(ini_section "$app/zelvan.ini" "Collection $n" | sed -n 's/^zvName=//p')" = "Race $n save $RACE_SAVES" ] ||
        flag "two copies: the last save of slot $n is not on disk"
done
[ "$(slot7_name "$app/zelvan.ini")" = "Race seven" ] || flag "two copies: slot 7, saved by neither, changed"
only_settings "$app" "" "two copies"
say "two copies, $RACE_SAVES saves each of slots 3 and 5 at once: $(tail -1 "$RUN_DIR/race3.out"); $(tail -1 "$RUN_DIR/race5.out") ($elapsed_ms ms)"

# --- a settings file that cannot be read -------------------------------------------
# Another user runs a copy of the Wine wrapper beside its program: the
# checkout itself may be closed to it.
UNPRIV_BASE="" UNPRIV_MADE=0 UNPRIV_WINE_RUN=$WINE_RUN
as_unprivileged() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --reuid=$UNPRIVILEGED_UID --regid=$UNPRIVILEGED_UID --clear-groups \
            env HOME="$UNPRIV_BASE/home" TMPDIR="$UNPRIV_BASE/home" WINEPREFIX="$UNPRIV_BASE/prefix" "$@"
    else
        "$@"
    fi
}
cleanup() {
    [ $UNPRIV_MADE = 1 ] || return 0
    as_unprivileged wineserver -k >/dev/null 2>&1
    local left p _
    for _ in $(seq 100); do
        left=""
        for p in $(pgrep -u $UNPRIVILEGED_UID); do
            { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$UNPRIV_BASE/prefix" && left="$left $p"
        done
        [ -z "$left" ] && break; sleep 0.1
    done
    [ -z "$left" ] || kill -9 $left 2>/dev/null
    rm -rf "$UNPRIV_BASE"
}
trap 'rc=$?; cleanup; (exit $rc); e2e_exit' EXIT
trap 'exit 130' INT TERM HUP

unreadable_case() {
    local dir=$1 sum out rc=0
    sum=$(sha256sum <"$dir/zelvan.ini")
    out=$(as_unprivileged "$UNPRIV_WINE_RUN" "$dir/savetorture.exe" save A </dev/null 2>>"$RUN_DIR/torture.err") || rc=$?
    [ $rc -ne 0 ] && grep -q '^save failed A' <<<"$out" || flag "unreadable: the save was not refused (exit code $rc): $(tail -1 <<<"$out")"
    [ "$(sha256sum <"$dir/zelvan.ini")" = "$sum" ] || flag "unreadable: the settings file was overwritten"
    [ "$(mode_of "$dir/zelvan.ini")" = 200 ] || flag "unreadable: the mode changed to $(mode_of "$dir/zelvan.ini")"
    only_settings "$dir" "" unreadable
}

if [ "$(id -u)" != 0 ]; then
    dir="$RUN_DIR/unreadable"
    mkdir -p "$dir" && cp "$TORTURE" "$dir/" && settings_text "Hidden seven" >"$dir/zelvan.ini" && chmod 200 "$dir/zelvan.ini"
    unreadable_case "$dir"
    chmod 600 "$dir/zelvan.ini"
    say "unreadable settings file (mode 200, run as $(id -un)): the save refused, the file byte for byte"
elif ! command -v setpriv >/dev/null || ! id $UNPRIVILEGED_UID >/dev/null 2>&1; then
    skip_check "unreadable settings file: no setpriv or no user $UNPRIVILEGED_UID to run as"
    exit 77
else
    UNPRIV_BASE=$(mktemp -d /tmp/zelvan-settings.XXXXXX) || fail "no temporary folder"
    UNPRIV_MADE=1
    dir="$UNPRIV_BASE/unreadable"
    mkdir -p "$UNPRIV_BASE/home" "$dir"
    cp "$TORTURE" "$dir/"
    cp "$WINE_RUN" "$UNPRIV_BASE/"
    UNPRIV_WINE_RUN="$UNPRIV_BASE/$(basename "$WINE_RUN")"
    settings_text "Hidden seven" >"$dir/zelvan.ini"
    chmod 755 "$UNPRIV_BASE"
    chown -R $UNPRIVILEGED_UID:$UNPRIVILEGED_UID "$UNPRIV_BASE"
    chmod 200 "$dir/zelvan.ini"
    say "preparing a Wine prefix for uid $UNPRIVILEGED_UID in $UNPRIV_BASE"
    prepare_unprivileged_prefix
    as_unprivileged test -r "$dir/zelvan.ini" && fail "unreadable: uid $UNPRIVILEGED_UID can still read the mode-200 file"
    unreadable_case "$dir"
    say "unreadable settings file (mode 200, run as uid $UNPRIVILEGED_UID in a folder it may write): the save refused, the file byte for byte"
fi
[ $E2E_FAILED -eq 0 ] || exit 1

# Shared steps of the whole-program tests: the build's Wine prefix, display
# and persistent server, a private folder per run, starting and ending the
# real zelvan.exe, the driver zdrive.exe and screenshots.
# Usage from a test:  . lib.sh; e2e_init "$@"   (arguments: zelvan.exe, build folder)

set -u

E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_ROOT=$(cd "$E2E_HERE/../.." && pwd)
WINE_RUN="$E2E_ROOT/cmake/wine-run.sh"
. "$E2E_ROOT/scripts/window-picture.sh"
. "$E2E_ROOT/scripts/display.sh"
. "$E2E_ROOT/scripts/locale.sh"
ZPID=""            # Linux pid of the zelvan.exe this test started
E2E_FAILED=0
E2E_SKIPPED=()

say()  { echo "== $*"; }
fail() { echo "FAIL: $*" >&2; E2E_FAILED=1; exit 1; }
# A check that failed but lets the test go on to show the rest.
flag() { echo "FAIL: $*" >&2; E2E_FAILED=1; }
# A check that cannot be made here: reported, never counted as passed. A
# test with a skipped check ends with exit code 77, which ctest shows as
# skipped (SKIP_RETURN_CODE); a failure still fails it. A check that is
# often impossible here lives in a test of its own, so the rest still passes.
E2E_SKIP=77
skip_check() { echo "SKIPPED CHECK: $*"; E2E_SKIPPED+=("$*"); }

e2e_init() {
    [ $# -ge 2 ] || { echo "usage: $0 ZELVAN_EXE BUILD_DIR" >&2; exit 2; }
    EXE=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    BUILD=$(cd "$2" && pwd)
    export ZELVAN_BUILD="$BUILD"
    export WINEPREFIX="$BUILD/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    utf8_locale
    export TZ="${TZ:-Europe/Berlin}"
    ZDRIVE="$BUILD/zdrive.exe"
    [ -f "$EXE" ] || fail "no program at $EXE"
    [ -f "$ZDRIVE" ] || fail "no driver at $ZDRIVE (build the zdrive target)"
    e2e_environment
    RUN_DIR="$BUILD/e2e-runs/$(basename "$0" .sh)-$(date +%H%M%S)-$$"
    rm -rf "$RUN_DIR"; mkdir -p "$RUN_DIR"
    SHOTS="$BUILD/screenshots"; mkdir -p "$SHOTS"
    trap e2e_exit EXIT
    say "run folder $RUN_DIR"
}

# The build's display and its persistent wineserver are used as they are;
# they are prepared only when missing, and left running afterwards.
e2e_environment() {
    unset DISPLAY
    if recorded_display_alive "$BUILD"; then
        DISPLAY=$(cat "$BUILD/display")
    else
        bash "$E2E_ROOT/scripts/wine-env.sh" start "$BUILD" || fail "could not prepare Wine in $BUILD"
        DISPLAY=$(cat "$BUILD/display")
    fi
    export DISPLAY
    wineserver -p </dev/null >/dev/null 2>&1
}

# A Wine prefix of its own for a test's unprivileged user, made through the
# test's as_unprivileged (which sets HOME and WINEPREFIX) as
# scripts/wine-env.sh makes the build's: Wine manages no windows itself
# (without a window manager every closed window would cost ~2 s), and a
# persistent server runs with its output detached.
prepare_unprivileged_prefix() {
    as_unprivileged wineserver -p </dev/null >/dev/null 2>&1
    as_unprivileged wine cmd /c exit </dev/null >/dev/null 2>&1
    as_unprivileged wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
    as_unprivileged wineserver -w
    as_unprivileged wineserver -p </dev/null >/dev/null 2>&1
}

e2e_exit() {
    local rc=$?
    stop_zelvan
    if [ $rc -eq 0 ] && [ $E2E_FAILED -eq 0 ]; then
        rm -rf "$RUN_DIR"
        if [ ${#E2E_SKIPPED[@]} -gt 0 ]; then
            echo "SKIPPED: every check made passed, but ${#E2E_SKIPPED[@]} could not be made here:"
            printf '  - %s\n' "${E2E_SKIPPED[@]}"
            exit $E2E_SKIP
        fi
        echo "PASSED"
    else
        echo "the run folder is kept for a look: $RUN_DIR" >&2
        [ -s "$RUN_DIR/zelvan.log" ] && { echo "--- output of zelvan.exe:" >&2; tail -20 "$RUN_DIR/zelvan.log" >&2; }
        exit 1
    fi
}

# Windows form of a Linux path (the prefix maps Z: to /).
winpath() { local p; p=$(cd "$(dirname "$1")" && pwd)/$(basename "$1"); echo "Z:${p//\//\\}"; }

# The main window's title and the title of the program's message boxes.
MAIN="Quillet Zelvane 1.0"
QUESTION="Tevo Zelvane message"

# A fresh program folder: the exe alone, so its zelvan.ini ($INI) is private.
new_app_dir() {
    APP="$RUN_DIR/$1"
    mkdir -p "$APP"
    cp "$EXE" "$APP/zelvan.exe"
    APP_WIN=$(winpath "$APP/zelvan.exe")
    INI="$APP/zelvan.ini"
}

# A folder for a test's files, $DATA, and its Windows path, $DATA_WIN.
new_data_dir() {
    DATA="$RUN_DIR/data"
    mkdir -p "$DATA"
    DATA_WIN=$(winpath "$DATA")
}

# Three files in $DATA, named in FILES, with old times of their own in OLD (to
# the 100 ns Wine keeps). reset_old_files makes any that is missing and gives
# each its old time again; a file already there keeps its text.
reset_old_files() {
    local i
    OLD=("2001-01-01 12:00:00.123456700" "2002-02-02 13:30:15.000000000" "2003-03-03 08:45:59.999999900")
    FILES=(app.exe readme.txt setup.ini)
    for i in 0 1 2; do
        [ -f "$DATA/${FILES[i]}" ] || printf 'file %s\n' "$i" >"$DATA/${FILES[i]}"
        touch -d "${OLD[i]}" "$DATA/${FILES[i]}"
    done
}
all_times() { times "$DATA/app.exe" "$DATA/readme.txt" "$DATA/setup.ini"; }
old_times() { local i; for i in 0 1 2; do echo "${OLD[i]}"; done; }

start_zelvan() {
    [ -z "$ZPID" ] || fail "zelvan.exe is already running (pid $ZPID)"
    "$WINE_RUN" "$APP/zelvan.exe" </dev/null >>"$RUN_DIR/zelvan.log" 2>&1 &
    ZPID=$!
}

# Waits for the program to end and checks its exit code.
expect_exit() {
    local want=${1:-0} waited=0
    [ -n "$ZPID" ] || fail "zelvan.exe was not started"
    while kill -0 "$ZPID" 2>/dev/null; do
        [ $waited -ge 100 ] && fail "zelvan.exe (pid $ZPID) still running 10 s after its window closed"
        sleep 0.1; waited=$((waited + 1))
    done
    local rc=0
    wait "$ZPID" || rc=$?
    ZPID=""
    [ "$rc" = "$want" ] || fail "zelvan.exe ended with exit code $rc, expected $want"
    say "zelvan.exe ended with exit code $rc"
}

# Only the program this test started is ever stopped.
stop_zelvan() {
    [ -n "$ZPID" ] || return 0
    if kill -0 "$ZPID" 2>/dev/null; then
        kill "$ZPID" 2>/dev/null
        for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do kill -0 "$ZPID" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$ZPID" 2>/dev/null
    fi
    wait "$ZPID" 2>/dev/null
    ZPID=""
}

# zdrive [ARGS]: runs the driver (script on stdin unless ARGS are given);
# its output goes to stdout; any failed expectation fails the test.
zdrive() {
    # Every wait of the driver has its own timeout; this one only catches
    # a Wine that does not start at all.
    local rc=0
    timeout -k 5 120 "$WINE_RUN" "$ZDRIVE" "$@" || rc=$?
    [ $rc -ne 124 ] || fail "the driver did not finish within 120 s"
    [ $rc -eq 0 ] || fail "the driver reported a failure (exit code $rc)"
}

# screenshot NAME [CAPTION|open-file-dialog]: PNG of one window of the program into
# the build's screenshots folder.
screenshot() {
    local file="$SHOTS/$1.png" caption=${2:-} xid
    # A picture for the README, not a check.
    if ! command -v import >/dev/null 2>&1; then
        say "no screenshot $1.png: ImageMagick's import is not installed"; return 0
    fi
    local which=(wait-window "Quillet Zelvane 1.0" ";" idle ";" xid)
    # A window other than the main one is waited for first.
    case $caption in
    "") ;;
    open-file-dialog) which=(wait-window "Quillet Zelvane 1.0" ";" xid "$caption") ;;
    *) which=(wait-window "Quillet Zelvane 1.0" ";" in "$caption" ";" idle ";" xid "$caption") ;;
    esac
    [ -n "${APP_WIN:-}" ] && which=(exe "$APP_WIN" ";" "${which[@]}")
    xid=$(zdrive "${which[@]}") || exit 1
    window_picture "$xid" "$file" 2>>"$RUN_DIR/import.log" || fail "import could not take $file"
    say "screenshot $file"
}

# Text of one section of an INI file, without CRs and trailing empty lines.
ini_section() {
    tr -d '\r' <"$1" | awk -v want="[$2]" '
        /^\[/ { on = ($0 == want) }
        on { line[n++] = $0; if ($0 != "") last = n }
        END { for (i = 0; i < last; i++) print line[i] }'
}

# zelvan_cmd ARGS...: one run into out and err, its exit code in ZRC. Wine
# now and then ends a program before it runs (exit code 1, nothing printed,
# 0.04 s); the program itself always says why it fails, so such a run is
# started again, twice at most.
zelvan_cmd() {
    local try
    for try in 1 2 3; do
        ZRC=0
        timeout -k 5 60 "$WINE_RUN" "$APP/zelvan.exe" "$@" </dev/null >"$RUN_DIR/out" 2>"$RUN_DIR/err" || ZRC=$?
        [ "$ZRC" = 1 ] && [ ! -s "$RUN_DIR/out" ] && [ ! -s "$RUN_DIR/err" ] && [ $try -lt 3 ] || return 0
        say "zelvan.exe $*: ended with exit code 1 before printing anything; started again"
    done
}
# The command line of the program in $APP.
# zrun WANTED_EXIT ARGS...: runs zelvan.exe ARGS with standard output and
# standard error in files; OUT and ERR get their text without CRs. A run
# that does not end shows a box or a window waiting for someone.
zrun() {
    local want=$1 rc; shift
    zelvan_cmd "$@"; rc=$ZRC
    OUT=$(tr -d '\r' <"$RUN_DIR/out")
    # Wine's own loader notes are not the program's text.
    ERR=$(tr -d '\r' <"$RUN_DIR/err" | grep -v '^wine: ' || true)
    [ $rc -ne 124 ] || fail "zelvan.exe $*: did not end within 60 s"
    [ "$rc" = "$want" ] || fail "zelvan.exe $*: exit code $rc, expected $want
--- standard output:
$OUT
--- standard error:
$ERR"
    say "zelvan.exe $*: exit code $rc"
}
# zrun_any ARGS...: as zrun, whatever the exit code, which goes to ZRC.
zrun_any() {
    zelvan_cmd "$@"
    OUT=$(tr -d '\r' <"$RUN_DIR/out")
    ERR=$(tr -d '\r' <"$RUN_DIR/err" | grep -v '^wine: ' || true)
    [ $ZRC -ne 124 ] || fail "zelvan.exe $*: did not end within 60 s"
    say "zelvan.exe $*: exit code $ZRC"
}
expect_out() { [ "$OUT" = "$1" ] || fail "${2:-}standard output is
$OUT
--- expected:
$1"; }
expect_err() { [ "$ERR" = "$1" ] || fail "${2:-}standard error is
$ERR
--- expected:
$1"; }
err_has() { grep -qF -- "$1" <<<"$ERR" || fail "standard error lacks '$1':
$ERR"; }
# times FILE...: last-write times to the nanosecond, one a line.
times() { local f; for f in "$@"; do stat -c '%y' "$f" | cut -c1-29; done; }

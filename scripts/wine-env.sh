#!/usr/bin/env bash
# The tests' Wine environment of a build folder: its private prefix (Wine
# manages no windows there), a persistent wineserver with detached output
# (otherwise ctest waits ~2.5 s on every test for the server's inherited
# pipe), the Wine desktop, and a virtual display (Xvfb, scripts/display.sh)
# when none is given.
# Usage: scripts/wine-env.sh start|stop BUILD_DIR
# start reuses what already runs for the build folder (its display and its
# server). Each start is noted under the caller's process id; stop drops the
# caller's note and stops the Xvfb and the server that the environment
# started only when no other caller that started it still runs, so nested
# users (bench/run.sh calling bench/idle_cpu.sh, a test run beside a
# benchmark) never pull the environment from under each other.
set -u
cmd=${1:-}; [ $# -ge 2 ] || { echo "usage: $0 start|stop BUILD_DIR" >&2; exit 2; }
build=$(mkdir -p "$2" && cd "$2" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
. "$here/locale.sh"; utf8_locale
. "$here/wine-prefix.sh"
. "$here/display.sh"
users="$build/wine-env.users"

# Notes of callers that are still running; those of ended ones are dropped.
live_users() {
    local f
    for f in "$users"/*; do
        [ -e "$f" ] || continue
        if kill -0 "${f##*/}" 2>/dev/null; then echo "${f##*/}"; else rm -f "$f"; fi
    done
}

case "$cmd" in
start)
    mkdir -p "$users"; touch "$users/$PPID"
    use_display "$build" || exit 1
    export DISPLAY=$(cat "$build/display")
    new_prefix unmanaged
    if ! server_running; then
        wineserver -p </dev/null >/dev/null 2>&1
        wine cmd /c exit </dev/null >/dev/null 2>&1
    fi
    # The Wine desktop ends a few seconds after the last program with a
    # window; started again by a test, it holds that test's output pipe (and
    # ctest with it) while other tests keep it busy. One hidden window, kept
    # from here with its output detached, keeps it up for the whole run.
    if [ -f "$build/zdrive.exe" ]; then
        if [ ! -f "$build/desktop.pid" ] || ! kill -0 "$(cat "$build/desktop.pid")" 2>/dev/null; then
            setsid wine "$build/zdrive.exe" desktop keep </dev/null >/dev/null 2>&1 & echo $! > "$build/desktop.pid"
        fi
        wine "$build/zdrive.exe" desktop </dev/null >/dev/null 2>&1
    else
        setsid wine explorer.exe /desktop </dev/null >/dev/null 2>&1 &
        sleep 2
    fi
    ;;
stop)
    rm -f "$users/$PPID"
    others=$(live_users | tr '\n' ' ')
    if [ -n "$others" ]; then
        echo "wine-env: $build is still in use (process $others); left running"; exit 0
    fi
    wineserver -k >/dev/null 2>&1
    for _ in $(seq 50); do server_running || break; sleep 0.1; done
    remove_server_dir
    rm -f "$build/desktop.pid"
    stop_own_xvfb "$build"
    ;;
*) echo "usage: $0 start|stop BUILD_DIR" >&2; exit 2 ;;
esac

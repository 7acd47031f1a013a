#!/usr/bin/env bash
# Prepares the private Wine prefix of a build folder: prefix, a persistent
# wineserver with detached output (otherwise ctest waits ~2.5 s on every
# test for the server's inherited pipe), and a virtual display when none is
# given. Usage: scripts/wine-env.sh start|stop BUILD_DIR
set -u
cmd=$1; build=$(mkdir -p "$2" && cd "$2" && pwd)
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8

start_display() {
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        echo "$DISPLAY" > "$build/display"; return
    fi
    for n in $(seq 91 130); do
        [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
        echo $! > "$build/xvfb.pid"
        for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
        echo ":$n" > "$build/display"; export DISPLAY=":$n"; return
    done
    echo "no free display number for Xvfb" >&2; exit 1
}

case "$cmd" in
start)
    start_display
    export DISPLAY=$(cat "$build/display")
    first=0; [ -d "$WINEPREFIX" ] || first=1
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
    # The desktop process would otherwise be started by the first test that
    # shows a window and hold that test's output pipe (and ctest with it)
    # until the desktop goes away.
    start_desktop() { setsid wine explorer.exe /desktop </dev/null >/dev/null 2>&1 & }
    if [ $first = 1 ]; then
        # Without a window manager every hidden or closed top-level window
        # costs ~2 s unless Wine manages no windows itself.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
        wineserver -w
        wineserver -p </dev/null >/dev/null 2>&1
        wine cmd /c exit </dev/null >/dev/null 2>&1
    fi
    start_desktop
    ;;
stop)
    wineserver -k >/dev/null 2>&1
    if [ -f "$build/xvfb.pid" ]; then kill "$(cat "$build/xvfb.pid")" 2>/dev/null; rm -f "$build/xvfb.pid" "$build/display"; fi
    ;;
esac

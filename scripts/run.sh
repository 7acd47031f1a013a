#!/usr/bin/env bash
# Builds the program and starts it under Wine, the way a user keeps it:
#   - installs only what running needs (scripts/setup.sh run) and builds only
#     zelvan.exe (and zdrive.exe, which finds the window on a virtual display);
#   - copies zelvan.exe to a folder of its own outside the build tree,
#     ${XDG_DATA_HOME:-~/.local/share}/zelvan (ZELVAN_HOME overrides it), so
#     its zelvan.ini survives a clean rebuild;
#   - runs it in a Wine prefix of its own, ${XDG_CACHE_HOME:-~/.cache}/zelvan-wine,
#     with Wine's default window management (your ~/.wine is never touched);
#   - once the program exits, waits until Wine's server and the services it
#     started have stopped (and stops them if they linger).
# With no display it runs the program on a virtual one (Xvfb), says so,
# saves a screenshot of the window to build/win/screenshot.png and closes it.
# With a command (`run.sh /list`, `run.sh /stamp 3`: the first argument
# starts with "/", as the program itself tells them apart) it runs the
# program's command line instead: no window and no display, nothing on
# standard output or error but the program's own lines (they end in CR LF),
# and the program's exit code; 125 when the program could not be set up or
# built. Other arguments (paths) go to the window.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/win"
command_line=0
[ $# -gt 0 ] && [ "${1:0:1}" = / ] && command_line=1
if [ $command_line = 1 ]; then
    # The set-up and the build speak only when they fail.
    mkdir -p "$root/build"
    log="$root/build/run-setup.log"
    if ! { bash "$root/scripts/setup.sh" run && bash "$root/scripts/build.sh" run; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "run.sh: the program could not be set up or built (see above)" >&2
        exit 125
    fi
    rm -f "$log"
else
    bash "$root/scripts/setup.sh" run
    bash "$root/scripts/build.sh" run
fi
. "$root/scripts/wine-prefix.sh"
. "$root/scripts/window-picture.sh"
. "$root/scripts/display.sh"
. "$root/scripts/locale.sh"

app=${ZELVAN_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/zelvan}
mkdir -p "$app"
cmp -s "$build/zelvan.exe" "$app/zelvan.exe" || cp "$build/zelvan.exe" "$app/zelvan.exe"
[ $command_line = 1 ] || echo "Program folder: $app (zelvan.exe and its settings file zelvan.ini)"

# No Mono or Gecko install dialogs, no menu entries for the desktop.
export WINEPREFIX=${ZELVAN_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/zelvan-wine}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Names outside ASCII need a UTF-8 locale that is installed.
utf8_locale
[ -d "$WINEPREFIX" ] || echo "Creating the Wine prefix $WINEPREFIX (once, about 10 s)" >&2
new_prefix

# Wine's server lingers a few seconds after its last program and takes the
# services with it; it is stopped outright if it is still there after 20 s.
stop_wine() {
    timeout 20 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
    remove_server_dir
}

if [ $command_line = 1 ]; then
    # Wine's services start with the first process of a server and keep its
    # standard handles: started first with theirs detached, they do not hold
    # a pipe that reads the program's output open after the program ends.
    server_running || wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY wine "$app/zelvan.exe" "$@" || status=$?
    exit $status
fi

if display_answers "${DISPLAY:-}"; then
    status=0
    wine "$app/zelvan.exe" "$@" </dev/null || status=$?
    stop_wine
    exit $status
fi

# --- no display: a virtual one, a screenshot, and the program closed again
unset DISPLAY
xvfb_dir="$build/run-display.$$"
start_own_xvfb "$xvfb_dir" || { rmdir "$xvfb_dir" 2>/dev/null; exit 1; }
export DISPLAY=$(cat "$xvfb_dir/display")
shot="$build/screenshot.png"
echo "No display found: running on a virtual display (Xvfb $DISPLAY); a screenshot goes to $shot"
# Without a window manager nobody draws the frame of a managed window: for
# this run only, Wine draws it itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
cleanup() {
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f </dev/null >/dev/null 2>&1
    stop_wine
    stop_own_xvfb "$xvfb_dir"; rmdir "$xvfb_dir" 2>/dev/null
}
trap cleanup EXIT
wine "$app/zelvan.exe" "$@" </dev/null & pid=$!
drive() { wine "$build/zdrive.exe" exe "$(winepath -w "$app/zelvan.exe" 2>/dev/null)" ";" wait-window "Quillet Zelvane 1.0" ";" "$@"; }
xid=$(drive idle ";" xid)
window_picture "$xid" "$shot" && echo "Screenshot: $shot"
# Nobody can use a window on a virtual display: close it as the close box does.
echo "Closing the program."
drive close >/dev/null || kill $pid 2>/dev/null
wait $pid || true

#!/usr/bin/env bash
# Builds the program and starts it under Wine. With no display it runs on a
# virtual one, says so, and saves a screenshot to build/win/screenshot.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" win
build="$root/build/win"
export ZELVAN_KEEP_TZ=1
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    unset DISPLAY
    echo "No display found: running on a virtual display (Xvfb); a screenshot goes to $build/screenshot.png"
    bash "$root/scripts/wine-env.sh" start "$build"
    trap 'bash "$root/scripts/wine-env.sh" stop "$build"' EXIT
    export DISPLAY=$(cat "$build/display")
    "$root/cmake/wine-run.sh" "$build/zelvan.exe" & pid=$!
    drive() { "$root/cmake/wine-run.sh" "$build/zdrive.exe" wait-window "Quillet Zelvane 1.0" ";" "$@"; }
    drive idle >/dev/null
    import -window root "$build/screenshot.png" && echo "Screenshot: $build/screenshot.png"
    # Nobody can use a window on a virtual display: close it as the close box does.
    echo "Closing the program."
    drive close >/dev/null || kill $pid 2>/dev/null
    wait $pid || true
else
    bash "$root/scripts/wine-env.sh" start "$build"
    exec "$root/cmake/wine-run.sh" "$build/zelvan.exe"
fi

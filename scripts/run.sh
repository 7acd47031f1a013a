#!/usr/bin/env bash
# Builds the program and starts it under Wine. With no display it runs on a
# virtual one, says so, and saves a screenshot to build/win/screenshot.png.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" win
build="$root/build/win"
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    unset DISPLAY
    echo "No display found: running on a virtual display (Xvfb); a screenshot goes to $build/screenshot.png"
    bash "$root/scripts/wine-env.sh" start "$build"
    trap 'bash "$root/scripts/wine-env.sh" stop "$build"' EXIT
    export DISPLAY=$(cat "$build/display")
    "$root/cmake/wine-run.sh" "$build/zelvan.exe" & pid=$!
    sleep 4
    import -window root "$build/screenshot.png" && echo "Screenshot: $build/screenshot.png"
    wait $pid
else
    bash "$root/scripts/wine-env.sh" start "$build"
    exec "$root/cmake/wine-run.sh" "$build/zelvan.exe"
fi

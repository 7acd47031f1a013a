#!/usr/bin/env bash
# CPU time that the real zelvan.exe uses while its window sits idle for 10 s,
# read from the Linux side (/proc) for the Wine process of the program.
# Usage: bench/idle_cpu.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win}" && pwd)
bash "$root/scripts/wine-env.sh" start "$build"
trap 'bash "$root/scripts/wine-env.sh" stop "$build"' EXIT
dir=$(mktemp -d "$build/idle.XXXXXX")
cp "$build/zelvan.exe" "$dir/"
ZELVAN_BUILD="$build" "$root/cmake/wine-run.sh" "$dir/zelvan.exe" & launcher=$!
pid=
for _ in $(seq 100); do
    pid=$(pgrep -f "^$dir/zelvan.exe" | head -1)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || { echo "zelvan.exe did not start" >&2; exit 1; }
sleep 2   # start-up done
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks "$pid"); sleep 10; after=$(ticks "$pid")
echo "idle window, 10 s: $(( (after - before) * 1000 / hz )) ms of CPU time"
kill "$pid" 2>/dev/null || true
wait "$launcher" 2>/dev/null || true
rm -rf "$dir"

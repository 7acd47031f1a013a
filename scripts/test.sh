#!/usr/bin/env bash
# Builds everything and runs every test: the native core tests under the
# sanitizers, the fuzz corpus replay, and the Windows tests under Wine in a
# private prefix on a virtual display. Usage: scripts/test.sh [ctest args]
# The arguments go to ctest in each tree; a tree that has no test matching
# them is left out, so `scripts/test.sh -R FileRowTest` runs the Windows
# tests of that name alone. It fails only when no tree has a match.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" test
bash "$root/scripts/build.sh"
jobs=$(nproc)
bash "$root/scripts/wine-env.sh" start "$root/build/win"
trap 'bash "$root/scripts/wine-env.sh" stop "$root/build/win"' EXIT

# How many tests of a tree the arguments select (ctest -N lists, runs nothing).
selected() { ( cd "$1" && ctest -N "${@:2}" ) 2>/dev/null | sed -n 's/^Total Tests: //p'; }

status=0 ran=0
for tree in native win; do
    n=$(selected "$root/build/$tree" "$@")
    [ "${n:-0}" -gt 0 ] || { echo "build/$tree: no test matches; left out"; continue; }
    ran=1
    ( cd "$root/build/$tree" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@" ) || status=1
done
[ $ran = 1 ] || { echo "no test in build/native or build/win matches: $*" >&2; exit 1; }
exit $status

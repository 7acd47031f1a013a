#!/usr/bin/env bash
# Builds everything and runs every test: the native core tests under the
# sanitizers, the fuzz corpus replay, and the Windows tests under Wine in a
# private prefix on a virtual display. Usage: scripts/test.sh [ctest args]
# The arguments go to ctest in each tree; a tree that has no test matching
# them is left out, so `scripts/test.sh -R FileRowTest` runs the Windows
# tests of that name alone. It fails when no tree has a match. Without
# arguments every tree runs: a tree that cannot list its tests (a test
# program that fails under Wine while ctest asks it for its tests) must fail
# the run, never drop out of it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" test
bash "$root/scripts/build.sh"
jobs=$(nproc)
bash "$root/scripts/wine-env.sh" start "$root/build/win"
trap 'bash "$root/scripts/wine-env.sh" stop "$root/build/win"' EXIT

# Whether the arguments select no test of a tree (ctest -N lists, runs
# nothing); a listing that fails is not taken for "none".
selects_none() {
    local listing
    listing=$( cd "$1" && ctest -N "${@:2}" 2>/dev/null ) || return 1
    [ "$(sed -n 's/^Total Tests: //p' <<<"$listing")" = 0 ]
}

status=0 ran=0
for tree in native win; do
    if [ $# -gt 0 ] && selects_none "$root/build/$tree" "$@"; then
        echo "build/$tree: no test matches; left out"; continue
    fi
    ran=1
    ( cd "$root/build/$tree" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@" ) || status=1
done
[ $ran = 1 ] || { echo "no test in build/native or build/win matches: $*" >&2; exit 1; }
exit $status

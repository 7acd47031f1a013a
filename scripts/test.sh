#!/usr/bin/env bash
# Builds everything and runs every test: the native core tests under the
# sanitizers, the fuzz corpus replay, and the Windows tests under Wine in a
# private prefix on a virtual display. Usage: scripts/test.sh [ctest args]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
jobs=$(nproc)
status=0
( cd "$root/build/native" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@" ) || status=1
bash "$root/scripts/wine-env.sh" start "$root/build/win"
trap 'bash "$root/scripts/wine-env.sh" stop "$root/build/win"' EXIT
( cd "$root/build/win" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@" ) || status=1
exit $status

#!/usr/bin/env bash
# Runs every benchmark under Wine (and the idle CPU measurement of the real
# program) and prints the figures. Not part of the tests: speed is measured
# here, never asserted. Usage: bench/run.sh [BUILD_DIR]  (default build/win;
# build it first with scripts/build.sh win)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/win}" && pwd)
bash "$root/scripts/wine-env.sh" start "$build"
trap 'bash "$root/scripts/wine-env.sh" stop "$build"' EXIT
for exe in "$build"/*_bench.exe; do
    echo "== $(basename "$exe" .exe)"
    ZELVAN_BUILD="$build" "$root/cmake/wine-run.sh" "$exe"
done
echo "== idle_cpu"
bash "$root/bench/idle_cpu.sh" "$build"

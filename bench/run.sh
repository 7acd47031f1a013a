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
# The command line's files are made from the Linux side (see cmdline_bench.cpp).
files="$build/bench-files"
for n in 10000 100000; do
    mkdir -p "$files/$n"
    (cd "$files/$n" && seq -f 'file%.0f.dat' 0 $((n - 1)) | xargs touch)
done
for exe in "$build"/*_bench.exe; do
    echo "== $(basename "$exe" .exe)"
    args=()
    [ "$(basename "$exe")" = cmdline_bench.exe ] && args=(--in "Z:${files//\//\\}")
    ZELVAN_BUILD="$build" "$root/cmake/wine-run.sh" "$exe" "${args[@]}"
done
rm -rf "$files"
echo "== idle_cpu"
bash "$root/bench/idle_cpu.sh" "$build"

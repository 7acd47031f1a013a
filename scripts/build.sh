#!/usr/bin/env bash
# Configures and builds both trees: build/win (the Windows program and its
# tests, cross-compiled with mingw-w64) and build/native (the platform-free
# core under clang with AddressSanitizer and UBSan, plus the fuzz targets).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
gen=(); command -v ninja >/dev/null && gen=(-G Ninja)
what=${1:-all}
if [ "$what" = all ] || [ "$what" = win ]; then
    cmake -S "$root" -B "$root/build/win" "${gen[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/win" -j "$jobs"
fi
if [ "$what" = all ] || [ "$what" = native ]; then
    cmake -S "$root" -B "$root/build/native" "${gen[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$root/build/native" -j "$jobs"
fi

#!/usr/bin/env bash
# Configures and builds both trees: build/win (the Windows program and its
# tests, cross-compiled with mingw-w64) and build/native (the platform-free
# core under clang with AddressSanitizer and UBSan, plus the fuzz targets).
# Usage: build.sh [all|win|native|run]; `run` builds only what starting the
# program needs (zelvan.exe, and the window finder zdrive.exe) in build/win.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
gen=(); command -v ninja >/dev/null && gen=(-G Ninja)
what=${1:-all}
# ZELVAN_WERROR=1 (CI) builds with warnings as errors.
werror=-DZELVAN_WERROR=OFF; [ "${ZELVAN_WERROR:-0}" = 1 ] && werror=-DZELVAN_WERROR=ON
configure_win() {
    cmake -S "$root" -B "$root/build/win" "${gen[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
          -DCMAKE_BUILD_TYPE=Release "$werror" "$@" >/dev/null
}
case $what in
all|win|native|run) ;;
*) echo "usage: $0 [all|win|native|run]" >&2; exit 2 ;;
esac
if [ "$what" = run ]; then
    # A configured tree is only built (the build configures itself again when
    # its files changed), so the run command leaves a tree whose tests run
    # as it is; a first configuration leaves the tests out, so running needs
    # no GoogleTest.
    if [ ! -f "$root/build/win/build.ninja" ] && [ ! -f "$root/build/win/Makefile" ]; then
        if [ -f "$root/build/win/CMakeCache.txt" ]; then configure_win; else configure_win -DZELVAN_TESTS=OFF; fi
    fi
    cmake --build "$root/build/win" -j "$jobs" --target zelvan zdrive
fi
if [ "$what" = all ] || [ "$what" = win ]; then
    configure_win -DZELVAN_TESTS=ON
    cmake --build "$root/build/win" -j "$jobs"
fi
if [ "$what" = all ] || [ "$what" = native ]; then
    cmake -S "$root" -B "$root/build/native" "${gen[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
          -DCMAKE_BUILD_TYPE=RelWithDebInfo "$werror" >/dev/null
    cmake --build "$root/build/native" -j "$jobs"
fi

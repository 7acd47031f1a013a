#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (Debian packages only) and
# does nothing when everything is there already.
#   setup.sh run    what running the program needs: CMake, mingw-w64, Wine
#                   and its fonts, and for a machine without a display Xvfb
#                   and ImageMagick (the screenshot)
#   setup.sh [test] all of that, plus what the tests need: clang with its
#                   sanitizer runtimes and GoogleTest
#   setup.sh release  what running needs, plus zip and unzip (scripts/release.sh)
set -eu
mode=${1:-test}
run_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
              wine wine64 fonts-wine xvfb x11-utils imagemagick)
test_packages=(g++ clang libclang-rt-14-dev libgtest-dev googletest)
release_packages=(zip unzip)
case $mode in
run)  wanted=("${run_packages[@]}") ;;
test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
release) wanted=("${run_packages[@]}" "${release_packages[@]}") ;;
*)    echo "usage: $0 [run|test|release]" >&2; exit 2 ;;
esac

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in "${wanted[@]}"; do have "$p" || need+=("$p"); done
[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
    SUDO=()
elif command -v sudo >/dev/null 2>&1; then
    SUDO=(sudo)
else
    echo "These Debian packages are missing: ${need[*]}" >&2
    echo "Installing them needs root. As root, run:" >&2
    echo "  apt-get install --no-install-recommends ${need[*]}" >&2
    exit 1
fi
echo "Installing ${#need[@]} Debian package(s): ${need[*]}"
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"

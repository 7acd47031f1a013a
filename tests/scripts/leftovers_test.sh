#!/usr/bin/env bash
# What a run leaves in the home folder and the temporary folder: nothing.
# In a private /tmp (a mount namespace with a tmpfs on it) and with a fresh
# home folder, the steps that once left files there run as the test
# command runs them: a fresh Wine prefix, its server and desktop, a program
# run in it and the environment stopped again (scripts/wine-env.sh and
# cmake/wine-run.sh), and the build's delay-import libraries made by dlltool.
# Then whatever is left in either folder is listed, and fails the test.
# Usage: leftovers_test.sh BUILD_DIR (zelvan.exe and zdrive.exe in it)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
SKIP=77

if [ "${1:-}" != inside ]; then
    build=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)
    [ -f "$build/zelvan.exe" ] && [ -f "$build/zdrive.exe" ] || { echo "SKIPPED: no zelvan.exe or zdrive.exe in $build"; exit $SKIP; }
    case "$root/ $build/" in /tmp/* | *" /tmp/"*) echo "SKIPPED: the checkout is under /tmp, which this test hides"; exit $SKIP ;; esac
    if [ "$(id -u)" = 0 ]; then ns=(unshare -m); else ns=(unshare -r -m); fi
    "${ns[@]}" sh -c 'mount -t tmpfs tmpfs /tmp' 2>/dev/null || {
        echo "SKIPPED: no private mount namespace with its own /tmp can be made here (${ns[*]})"; exit $SKIP; }
    scratch=$(mktemp -d "$build/leftovers-test.XXXXXX")
    rc=0
    "${ns[@]}" bash "$0" inside "$build" "$scratch" || rc=$?
    rm -rf "$scratch"
    exit $rc
fi

# --- inside the private mount namespace, with a home folder of its own
build=$2 scratch=$3
mount -t tmpfs tmpfs /tmp || exit 1
export HOME="$scratch/home" TMPDIR=/tmp
unset DISPLAY XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
mkdir -p "$HOME"
failed=0
flag() { echo "FAIL: $*" >&2; failed=1; }

# The tests' Wine environment, made from nothing in a build folder of its own.
env_dir="$scratch/build"
mkdir -p "$env_dir"
cp "$build/zelvan.exe" "$build/zdrive.exe" "$env_dir/"
bash "$root/scripts/wine-env.sh" start "$env_dir" || flag "wine-env.sh start failed"
ZELVAN_BUILD="$env_dir" "$root/cmake/wine-run.sh" "$env_dir/zelvan.exe" /? </dev/null >"$scratch/out" 2>&1 ||
    flag "zelvan.exe /? in the new prefix failed: $(cat "$scratch/out")"
bash "$root/scripts/wine-env.sh" stop "$env_dir" >/dev/null || flag "wine-env.sh stop failed"

# The build's dlltool step, as the build runs it.
cmake -S "$root" -B "$scratch/cmake" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DZELVAN_TESTS=OFF >"$scratch/cmake.log" 2>&1 &&
    cmake --build "$scratch/cmake" --target shell32_delayed comdlg32_delayed >>"$scratch/cmake.log" 2>&1 ||
    { flag "the delay-import libraries could not be built:"; tail -20 "$scratch/cmake.log" >&2; }

# What is left. The X server's socket folder is the system's, made by the
# first X server of a machine, and empty once that server has ended.
left=$(cd "$HOME" && find . -mindepth 1 | sort)
[ -z "$left" ] || flag "left in the home folder:
$left"
left=$(cd /tmp && find . -mindepth 1 ! -path ./.X11-unix | sort)
[ -z "$left" ] || flag "left in the temporary folder:
$left"
[ -z "$(ls -A /tmp/.X11-unix 2>/dev/null)" ] || flag "left in /tmp/.X11-unix: $(ls -A /tmp/.X11-unix)"
[ $failed = 0 ] && echo PASSED
exit $failed

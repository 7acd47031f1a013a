#!/usr/bin/env bash
# The scripts never put their windows on an X display that is not theirs.
# As in a container with its own /tmp that shares the network namespace,
# another X server already holds the number the scripts would pick, its
# socket files out of sight (a private mount namespace with a tmpfs on
# /tmp) while its abstract socket still answers. The display the scripts
# then use must be an Xvfb they started; a display the user gives is used.
# Usage: display_test.sh   (needs unshare; skipped, exit 77, without it)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
SKIP=77

if [ "${1:-}" != inside ]; then
    case "$root/" in /tmp/*) echo "SKIPPED: the checkout is under /tmp, which this test hides"; exit $SKIP ;; esac
    if [ "$(id -u)" = 0 ]; then ns=(unshare -m); else ns=(unshare -r -m); fi
    "${ns[@]}" sh -c 'mount -t tmpfs tmpfs /tmp' 2>/dev/null || {
        echo "SKIPPED: no private mount namespace with its own /tmp can be made here (${ns[*]})"; exit $SKIP; }
    exec "${ns[@]}" bash "$0" inside
fi

# --- inside the private mount namespace
mount -t tmpfs tmpfs /tmp || exit 1
. "$root/scripts/display.sh"
failed=0
flag() { echo "FAIL: $*" >&2; failed=1; }
pids=()
cleanup() { local p; for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT
screen_of() { DISPLAY=$1 timeout 10 xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9x]*\) pixels.*/\1/p'; }

# The other server takes the lowest free number, the one Xvfb would pick for
# the scripts, with a screen of its own size to tell it apart.
mkfifo /tmp/fd
Xvfb -displayfd 3 -screen 0 640x480x8 -noreset -nolisten tcp 3>/tmp/fd </dev/null >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 other </tmp/fd || { echo "FAIL: the other X server did not start" >&2; exit 1; }
rm -f /tmp/fd "/tmp/.X11-unix/X$other" "/tmp/.X$other-lock"
[ "$(screen_of ":$other")" = 640x480 ] || {
    echo "SKIPPED: the other server does not answer through its abstract socket here"; exit $SKIP; }
# The first number the scripts once took whenever its files were missing.
Xvfb :91 -screen 0 640x480x8 -noreset -nolisten tcp </dev/null >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ "$(screen_of :91)" = 640x480 ] && break; sleep 0.1; done
rm -f /tmp/.X11-unix/X91 /tmp/.X91-lock
echo "other X servers: :$other and :91, their socket files removed from /tmp"

state=/tmp/state
mine=$(DISPLAY= bash "$root/scripts/display.sh" start "$state") || flag "display.sh start failed"
pid=$(cat "$state/xvfb.pid" 2>/dev/null); [ -n "$pid" ] && pids+=("$pid")
echo "the scripts' display: ${mine:-none}"
[ "$(screen_of "$mine")" = 1280x1024 ] || flag "display $mine is not the scripts' own Xvfb"
xvfb_running "$pid" || flag "no Xvfb of the scripts' own runs"

# A record left by an Xvfb that has ended, its number now the other server's:
# never used again.
bash "$root/scripts/display.sh" stop "$state"
echo ":$other" >"$state/display"; echo 999999 >"$state/xvfb.pid"
again=$(DISPLAY= bash "$root/scripts/display.sh" start "$state") || flag "display.sh start after a stale record failed"
pid=$(cat "$state/xvfb.pid" 2>/dev/null); [ -n "$pid" ] && pids+=("$pid")
[ "$again" != ":$other" ] && [ "$(screen_of "$again")" = 1280x1024 ] ||
    flag "a stale record led to display ${again:-none}"
bash "$root/scripts/display.sh" stop "$state"
! xvfb_running "$pid" || flag "stop left the scripts' Xvfb running"

# A display the user gives is the one used, and stop leaves it alone.
given=$(DISPLAY=":$other" bash "$root/scripts/display.sh" start "$state")
[ "$given" = ":$other" ] || flag "the display the user gave (:$other) was not used: ${given:-none}"
[ ! -f "$state/xvfb.pid" ] || flag "an Xvfb was started although the user gave a display"
bash "$root/scripts/display.sh" stop "$state"
[ "$(screen_of ":$other")" = 640x480 ] || flag "stop ended the user's display"

[ $failed = 0 ] && echo PASSED
exit $failed

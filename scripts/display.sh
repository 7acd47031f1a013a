# The scripts' X displays: the one the user gave when it answers, otherwise
# an Xvfb of their own. Sourced by scripts/wine-env.sh, scripts/run.sh and
# the end-to-end tests; run as `display.sh start|stop DIR` it does the same
# for a state folder DIR (the display's number in DIR/display, the Xvfb's
# process id in DIR/xvfb.pid).
#
# A display number is never guessed from the sockets in /tmp: in a container
# or chroot with its own /tmp the number may belong to another X server,
# whose abstract socket is shared while its files are not. Xvfb picks a free
# number itself (-displayfd), and the display is used only once the Xvfb
# that was started still runs and answers on it.

# xdpyinfo waits for ever on a server that accepts but never answers.
display_answers() { [ -n "${1:-}" ] && DISPLAY=$1 timeout 10 xdpyinfo >/dev/null 2>&1; }

# Whether process PID is an Xvfb that still runs (an ended one may wait as a
# zombie for a parent that never reaps it).
xvfb_running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    case $stat in *" (Xvfb) Z "*) return 1 ;; *" (Xvfb) "*) return 0 ;; esac
    return 1
}

# Whether DIR records a display that is still fit to use: an Xvfb of our own
# that still runs and answers, or (no Xvfb recorded) the display the user
# gave for DIR, still answering.
recorded_display_alive() {
    local dir=$1 pid
    [ -f "$dir/display" ] || return 1
    if [ -f "$dir/xvfb.pid" ]; then
        xvfb_running "$(cat "$dir/xvfb.pid")" || return 1
    fi
    display_answers "$(cat "$dir/display")"
}

# start_own_xvfb DIR: starts an Xvfb on a number it picks, waits until it
# answers (at most 10 s) and records it in DIR; fails, leaving nothing
# running, when it does not.
start_own_xvfb() {
    local dir=$1 fifo="$1/xvfb.displayfd" pid n=""
    mkdir -p "$dir"
    rm -f "$dir/display" "$dir/xvfb.pid" "$fifo"
    mkfifo "$fifo" || return 1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$fifo" </dev/null >/dev/null 2>&1 &
    pid=$!
    read -r -t 10 n <"$fifo" || true
    rm -f "$fifo"
    local tries=0
    while [ -n "$n" ] && kill -0 "$pid" 2>/dev/null && ! display_answers ":$n" && [ $tries -lt 50 ]; do
        sleep 0.1; tries=$((tries + 1))
    done
    if [ -z "$n" ] || ! kill -0 "$pid" 2>/dev/null || ! display_answers ":$n"; then
        kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
        echo "Xvfb could not start a display of its own" >&2
        return 1
    fi
    echo ":$n" >"$dir/display"
    echo "$pid" >"$dir/xvfb.pid"
}

# stop_own_xvfb DIR: ends the Xvfb recorded in DIR, if it is still ours.
stop_own_xvfb() {
    local dir=$1 pid
    if [ -f "$dir/xvfb.pid" ]; then
        pid=$(cat "$dir/xvfb.pid")
        if xvfb_running "$pid" && kill "$pid" 2>/dev/null; then
            local tries=0
            while xvfb_running "$pid" && [ $tries -lt 50 ]; do sleep 0.1; tries=$((tries + 1)); done
        fi
        rm -f "$dir/xvfb.pid" "$dir/display"
    fi
}

# use_display DIR: the display for DIR, in DIR/display. The caller's DISPLAY
# when it answers; else the one DIR records, while still fit; else a new Xvfb.
use_display() {
    local dir=$1
    if display_answers "${DISPLAY:-}"; then
        # An Xvfb started here before stays recorded, so that stop ends it.
        mkdir -p "$dir"; echo "$DISPLAY" >"$dir/display"
        return 0
    fi
    recorded_display_alive "$dir" && return 0
    start_own_xvfb "$dir"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -u
    [ $# -eq 2 ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
    case $1 in
    start) use_display "$2" && cat "$2/display" ;;
    stop)  stop_own_xvfb "$2" ;;
    *)     echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
    esac
fi

# window_picture XID FILE: a PNG of one X window. Wine puts a window's drawing
# on the X server a moment after the program has painted it, and on a busy
# machine the first picture can be the bare black window: it is taken again
# until it shows more than one colour (at most about 5 s).
window_picture() {
    local xid=$1 file=$2
    for _ in $(seq 25); do
        timeout 30 import -window "$xid" "$file" || return 1
        [ "$(identify -format '%k' "$file" 2>/dev/null)" != 1 ] && return 0
        sleep 0.2
    done
    echo "the picture of window $xid shows one colour only: $file" >&2
    return 0
}

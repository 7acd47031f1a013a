# Creating a private Wine prefix, shared by scripts/wine-env.sh (the tests'
# prefix in the build folder) and scripts/run.sh (the program's own prefix).
# Sourced; WINEPREFIX and the other WINE* variables are set by the caller.

# Wine draws the title bar's minimise, maximise and close buttons with the
# Marlett font; without it they read "0 1 r". Debian's fonts-wine holds the
# font, but Wine here does not look in its folder, so the prefix gets a copy.
WINE_FONT_DIR=/usr/share/wine/fonts
prefix_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    [ -f "$WINE_FONT_DIR/marlett.ttf" ] || { echo "note: $WINE_FONT_DIR/marlett.ttf is missing (Debian package fonts-wine): title-bar buttons will read \"0 1 r\"" >&2; return 0; }
    mkdir -p "$fonts"
    cmp -s "$WINE_FONT_DIR/marlett.ttf" "$fonts/marlett.ttf" || cp "$WINE_FONT_DIR/marlett.ttf" "$fonts/marlett.ttf"
}

# new_prefix [unmanaged]: creates the prefix once (~10 s), waits until Wine
# has finished setting it up, and puts the fonts in. "unmanaged" is for a
# display without a window manager (the tests' Xvfb): there every hidden or
# closed top-level window costs ~2 s unless Wine manages no windows itself.
new_prefix() {
    if [ ! -d "$WINEPREFIX" ]; then
        mkdir -p "$(dirname "$WINEPREFIX")"
        wine cmd /c exit </dev/null >/dev/null 2>&1 || { echo "Wine could not create the prefix $WINEPREFIX" >&2; return 1; }
        if [ "${1:-}" = unmanaged ]; then
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
        fi
        wineserver -w
    fi
    prefix_fonts
}

# The folder of the Wine server of $WINEPREFIX: Wine names it after the
# prefix's device and inode numbers, inside /tmp/.wine-<uid> (Wine's own
# builds) or inside a folder /tmp/wine-XXXXXX (Debian's, which names that
# folder in the prefix's file "wineserver"; /tmp is $TMPDIR when set).
server_dir() {
    local ids
    ids=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    if [ -f "$WINEPREFIX/wineserver" ]; then
        printf '%s/%s/%s' "${TMPDIR:-/tmp}" "$(cat "$WINEPREFIX/wineserver")" "$ids"
    else
        printf '/tmp/.wine-%s/%s' "$(id -u)" "$ids"
    fi
}
server_running() {
    local dir p
    [ -d "$WINEPREFIX" ] || return 1
    dir=$(server_dir)
    for p in $(pgrep -u "$(id -u)" wineserver); do
        [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$dir" ] && return 0
    done
    return 1
}

# Once the prefix's server has ended: its folder /tmp/wine-XXXXXX (Debian's
# Wine makes a new one for each server and leaves it behind) is removed.
remove_server_dir() {
    local name dir
    [ -f "$WINEPREFIX/wineserver" ] || return 0
    server_running && return 0
    name=$(cat "$WINEPREFIX/wineserver")
    case $name in wine-??????) ;; *) return 0 ;; esac
    dir="${TMPDIR:-/tmp}/$name"
    [ -d "$dir" ] && [ -O "$dir" ] && rm -rf "$dir"
    return 0
}

#!/usr/bin/env bash
# Runs one Windows program under Wine in the build's private prefix, never
# the user's ~/.wine. The prefix, server and display are prepared by
# scripts/wine-env.sh; settings made by the caller win.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${ZELVAN_BUILD:=$here/build/win}"
export WINEPREFIX="${WINEPREFIX:-$ZELVAN_BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
. "$here/scripts/locale.sh"; utf8_locale
# Tests pin the time zone unless the caller chose one.
export TZ="${TZ:-Europe/Berlin}"
if [ -z "${DISPLAY:-}" ] && [ -f "$ZELVAN_BUILD/display" ]; then
    DISPLAY=$(cat "$ZELVAN_BUILD/display"); export DISPLAY
fi
exec wine "$@"

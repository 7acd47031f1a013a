#!/usr/bin/env bash
# Runs one Windows program under Wine in the build's private prefix, never
# the user's ~/.wine. The prefix, server and display are prepared by
# scripts/wine-env.sh; settings made by the caller win.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
: "${ZELVAN_BUILD:=$here/build/win}"
export WINEPREFIX="${WINEPREFIX:-$ZELVAN_BUILD/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install dialogs, and no menu entries under the home folder.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
. "$here/scripts/locale.sh"; utf8_locale
# Tests pin the time zone unless the caller chose one.
export TZ="${TZ:-Europe/Berlin}"
# The build's display only while it is still the one recorded (its Xvfb
# alive, or the display given for the build answering): a number left by an
# Xvfb that has ended may be another X server's by now.
. "$here/scripts/display.sh"
if [ -z "${DISPLAY:-}" ] && recorded_display_alive "$ZELVAN_BUILD"; then
    DISPLAY=$(cat "$ZELVAN_BUILD/display"); export DISPLAY
fi
# A test program (one of GoogleTest's, which prints its first lines as soon
# as it runs) has been seen, now and then, to end at once with a failure and
# nothing printed, listing its tests before a run or running one: Wine ended
# it before it ran. Such a run is started again, twice at most, saying so;
# any other result stands. Other programs keep their own process, handles
# and exit code (exec), as the tests that kill or watch them expect.
case " $* " in
*" --gtest_"*)
    log=$(mktemp "$ZELVAN_BUILD/.wine-run.XXXXXX" 2>/dev/null || mktemp) || exec wine "$@"
    trap 'rm -f "$log"' EXIT
    for try in 1 2 3; do
        wine "$@" 2>&1 | tee "$log"
        rc=${PIPESTATUS[0]}
        { [ "$rc" != 0 ] && [ ! -s "$log" ] && [ $try -lt 3 ]; } || exit "$rc"
        echo "wine-run: $(basename "$1") ended with exit code $rc before printing anything; started again" >&2
        sleep 1
    done ;;
esac
exec wine "$@"

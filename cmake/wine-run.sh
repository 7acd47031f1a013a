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
# A test program asked for its list of tests (by ctest, before a run) has
# been seen to end with exit code 1 and nothing printed, as Wine sometimes
# ends a process before the program runs; the listing changes nothing, so it
# is asked again, and only a listing that fails three times fails the run.
case " $* " in
*" --gtest_list_tests "*)
    for try in 1 2 3; do
        out=$(wine "$@") && { printf '%s\n' "$out"; exit 0; }
        rc=$?
        [ -z "$out" ] || { printf '%s\n' "$out"; exit $rc; }
        sleep 1
    done
    exit $rc ;;
esac
exec wine "$@"

#!/usr/bin/env bash
# The real window at 96 and at 144 DPI. Under Wine the scale is the prefix's
# LogPixels, read by each program as it starts: the layout tests run at each
# DPI (every control at its dialog-unit rectangle for that DPI, each caption
# fitting its control, icons of that DPI's size, a change of DPI laid out
# again), and the program itself is shown at 144 DPI for the README's picture.
# The prefix is the other tests' too: ctest runs this one alone, and the
# prefix's own value is put back however the test ends.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "$@"

LAYOUT="$BUILD/win_layout_test.exe"
[ -f "$LAYOUT" ] || fail "no layout test program at $LAYOUT"
KEY='HKCU\Control Panel\Desktop'

reg_quiet() { "$WINE_RUN" reg "$@" </dev/null >/dev/null 2>&1; }
# The value as found: a number, or nothing when the prefix has none.
original=$("$WINE_RUN" reg query "$KEY" /v LogPixels </dev/null 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }')
put_back() {
    if [ -n "$original" ]; then reg_quiet add "$KEY" /v LogPixels /t REG_DWORD /d $((original)) /f
    else reg_quiet delete "$KEY" /v LogPixels /f
    fi
}
trap 'rc=$?; stop_zelvan; put_back; rm -rf "$WINEPREFIX/drive_c/Work"; (exit $rc); e2e_exit' EXIT

for dpi in 96 144; do
    reg_quiet add "$KEY" /v LogPixels /t REG_DWORD /d $dpi /f || fail "could not set LogPixels to $dpi"
    rc=0
    ZELVAN_EXPECT_DPI=$dpi timeout -k 5 120 "$WINE_RUN" "$LAYOUT" --gtest_filter='Layout.*' </dev/null \
        >"$RUN_DIR/layout-$dpi.log" 2>&1 || rc=$?
    if [ $rc -ne 0 ]; then
        grep -E 'Failure|Which is|actual|Expected|FAILED|control ' "$RUN_DIR/layout-$dpi.log" | head -40 >&2
        fail "the layout tests failed at $dpi DPI (exit code $rc; $RUN_DIR/layout-$dpi.log)"
    fi
    say "$dpi DPI: $(grep -c '^\[       OK \]' "$RUN_DIR/layout-$dpi.log") layout tests passed"
done

# The program at 144 DPI, a collection with files on show; the files sit on
# the prefix's drive C, so the picture shows the paths a Windows user has.
new_app_dir app
DATA="$WINEPREFIX/drive_c/Work/release"
rm -rf "$DATA"
mkdir -p "$DATA"
printf '0123456789' >"$DATA/readme.txt"
head -c 4096 /dev/zero >"$DATA/app.exe"
touch -d '2004-03-17 05:20:00' "$DATA"/*
printf '[Collection 1]\r\nzvName=Release build\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\nF1=%s\r\nF2=%s\r\n' \
    'C:\Work\release\readme.txt' 'C:\Work\release\app.exe' >"$APP/zelvan.ini"
start_zelvan
zdrive <<EOF
exe "$APP_WIN"
wait-window "Quillet Zelvane 1.0"
select IDC_COLLECTIONS 0
count-rows IDC_FILE_LIST 2
EOF
screenshot files-144dpi
zdrive wait-window "Quillet Zelvane 1.0" ";" click IDCANCEL ";" wait-gone
expect_exit 0

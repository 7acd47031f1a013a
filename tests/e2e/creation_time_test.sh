#!/usr/bin/env bash
# With "Set Created date and time to same " ticked, a stamp sets the
# creation time of every file as well, as read back from outside the
# program. File systems that keep no creation time of their own (ext4 under
# Wine reads it back as the last-write time) are probed first, and the test
# is then skipped: the in-process tests check the times the program passes
# to SetFileTime on any file system.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export TZ=Europe/Berlin
e2e_init "$@"

new_data_dir
printf 'one' >"$DATA/one.txt"
printf 'two' >"$DATA/two.txt"
if [ "$(zdrive creation-kept "$DATA_WIN")" != kept ]; then
    skip_check "creation times: this file system under Wine does not keep a creation time apart from the last-write time (probe in $DATA_WIN)"
    exit 0
fi

new_app_dir app
printf '[Collection 1]\r\nzvName=Created too\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\nF1=%s\\one.txt\r\nF2=%s\\two.txt\r\n' \
    "$DATA_WIN" "$DATA_WIN" >"$APP/zelvan.ini"
start_zelvan
zdrive <<END
exe "$APP_WIN"
wait-window "$MAIN"
select IDC_COLLECTIONS 0
count-rows IDC_FILE_LIST 2
checked IDC_SET_CREATED 1
click IDC_STAMP
answer-box "Tevo Zelvane message" "Set given date and time to the file(s) in selected collection?" yes yes,no
count-rows IDC_FILE_LIST 2
file-time "$DATA_WIN\\one.txt" created "2004-03-17 05:20:00"
file-time "$DATA_WIN\\two.txt" created "2004-03-17 05:20:00"
file-time "$DATA_WIN\\one.txt" modified "2004-03-17 05:20:00"
click IDCANCEL
wait-gone
END
expect_exit 0
say "creation and last-write times on disk are 17 March 2004 05:20 local"

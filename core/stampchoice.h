// Which of a file's two times a stamp sets (all of them, or with clamping
// only those after the stamp), and a stamp given as seconds since 1970 in
// UTC. Times are file-time ticks: 100 ns since 1601-01-01 00:00:00 UTC.
// Platform-free: no <windows.h>; the stamp engine and the command line use it.
#pragma once
#include <cstdint>
#include <string>

// 1970-01-01 00:00:00 UTC.
constexpr uint64_t UNIX_EPOCH_TICKS = 116444736000000000ull;
// The last whole second a file time holds (ticks up to 2^63 - 1):
// 30828-09-14 02:48:05 UTC.
constexpr uint64_t LAST_EPOCH_SECOND = 910692730085ull;

enum EpochRead {
    EPOCH_OK,
    EPOCH_EMPTY,        // nothing after the @
    EPOCH_NOT_WHOLE,    // anything but digits
    EPOCH_NEGATIVE,     // a minus sign and digits
    EPOCH_TOO_LATE,     // past LAST_EPOCH_SECOND
};
// The seconds of "/at @SECONDS" (the text after the @, blanks around it
// allowed) as the stamp in ticks.
EpochRead PARSE_EPOCH_SECONDS(const std::string &text, uint64_t &ticks);

struct TimesChosen {
    bool write, creation;
};
// Without clamping a stamp sets the last-write time, and the creation time
// with the option. With clamping each of the two is set only when the file's
// time is after the stamp: a time at or before it stays as it is.
TimesChosen CHOOSE_TIMES(uint64_t written, uint64_t created, uint64_t stamp, bool setCreated, bool clamp);

// "2004-03-17 04:20:00 UTC", or "2004-03-17 04:20:00.1234567 UTC" for a
// time between whole seconds.
std::string UTC_STAMP_TEXT(uint64_t ticks);

// The stamp engine: gives a list of files one local date and time as their
// last-write time (and on request their creation time), and tells its caller
// about each file through callbacks. It has no window and shows nothing: the
// main window turns its reports into message boxes, the command line into
// lines of text. Builds on the core only; includes nothing of the window side.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A local date and time as UTC under the time-zone rules of that date (the
// inverse of the row's modified-time text); nonzero on success.
int32_t LOCAL_STAMP_TO_FILETIME(const SYSTEMTIME &local, FILETIME &utc);

// File time 0 (1601-01-01 00:00:00 UTC) is what SetFileTime takes for
// "leave this time as it is": a stamp of it would change nothing and pass
// for done. The engine refuses such a stamp before anything is written, and
// its callers say so with this text.
bool STAMP_CAN_BE_SET(const FILETIME &stamp);
extern const char UNSETTABLE_STAMP_TEXT[];

// What became of one file.
enum StampOutcome {
    STAMP_SET,         // its times are the stamp
    STAMP_SET_OTHER,   // set, but its file system keeps another time (`held`)
    STAMP_MISSING,     // no such file (or a wildcard): skipped without a word
    STAMP_REFUSED,     // there, but it could not be opened or its times set
    STAMP_KEPT,        // clamped: its times are at or before the stamp, none was set
};

// How a run treats each file beyond setting the stamp.
struct StampRules {
    // Each of the two times is set only when it is after the stamp; a time
    // at or before it stays as it is.
    bool clamp = false;
    // A read-only file is stamped too: its read-only mark is taken off for
    // the stamp and put back at once, also when the stamp fails.
    bool force = false;
    // The caller has just found every path on disk (the command line reads
    // each folder first): the existence test waits for an open that fails.
    bool foundJustNow = false;
};

// A stored time within this of the stamp is the stamp: FAT keeps times in
// 2-second steps, the coarsest of the file systems a file can be stamped on.
constexpr uint64_t STAMP_TOLERANCE_TICKS = 2 * 10000000ull;

// One file: the existence test on the path without its surrounding blanks,
// an exclusive open, SetFileTime (the creation time only when setCreated is
// 1, the last-access time never), the times read back on the same handle,
// the close. `stamp` null stands for a stamp that could not be converted:
// a file that is there is then refused. `held` (when given) gets the time
// the file keeps when the outcome is STAMP_SET_OTHER: its last-write time,
// or its creation time when only that one differs. `markLeft` (when given)
// says whether a read-only mark taken off under `rules.force` could not be
// put back, whatever the outcome. `after` (when given) gets both times as
// read back, for STAMP_SET and STAMP_SET_OTHER; `after->read` says whether
// they could be read.
struct StampReadBack {
    bool read;
    FILETIME creation, write;
};
StampOutcome STAMP_ONE_FILE(const std::string &path, const FILETIME *stamp, int32_t setCreated,
                             FILETIME *held = nullptr, const StampRules &rules = StampRules(),
                             bool *markLeft = nullptr, StampReadBack *after = nullptr);

// The caller's side of a run; any member may be left empty.
struct StampCallbacks {
    // Once, before the first file is touched: the place for a restore point.
    // Returning false ends the run there with nothing changed.
    std::function<bool(const std::vector<std::string> &paths)> beforeFirst;
    // A file that is there but could not be changed, at once, in list order.
    // The caller may put another stamp into `local` for the files after it
    // (the main window reads its pickers again after its message box).
    std::function<void(size_t index, const std::string &path, SYSTEMTIME &local)> refused;
    // A file whose file system keeps another time than the stamp.
    std::function<void(size_t index, const std::string &path, const FILETIME &held)> setOther;
    // A read-only file whose mark could not be put back (StampRules::force).
    std::function<void(size_t index, const std::string &path)> markLeft;
    // The times a file holds right after its times were set (read back on
    // its handle), for a restore point to accept as the stamp's.
    std::function<void(size_t index, const StampReadBack &after)> readBack;
    // Files done so far out of all: a few times a second, and once at the end.
    std::function<void(size_t done, size_t total)> progress;
};

struct StampTotals {
    size_t set, setOther, missing, refused;
    bool started;   // false when beforeFirst stopped the run, or the stamp was refused
    size_t kept;    // STAMP_KEPT
    size_t markLeft;
    bool unsettable;   // the stamp was refused: STAMP_CAN_BE_SET said no
};

// Stamps every path in order with the local date and time `local` (taken as
// it is, milliseconds included) and the option; never stops early.
StampTotals STAMP_FILES(const std::vector<std::string> &paths, const SYSTEMTIME &local, int32_t setCreated,
                         const StampCallbacks &callbacks);
// Stamps every path in order with one instant `stamp` (UTC), under `rules`;
// never stops early. The stamp is fixed for the whole run.
StampTotals STAMP_FILES_AT(const std::vector<std::string> &paths, const FILETIME &stamp, int32_t setCreated,
                            const StampRules &rules, const StampCallbacks &callbacks);

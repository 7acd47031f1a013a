// The stamp engine: one local date and time as the last-write time (and on
// request the creation time) of every file of a list, each file checked by
// reading its times back, each outcome passed to the caller's callbacks.
#include "stamp.h"
#include "collection.h"
#include "localtime_win.h"
#include "restorefile.h"
#include "readonly.h"
#include "stampchoice.h"
#include "winhelp_win.h"
#include <cstring>

namespace {

constexpr DWORD PROGRESS_INTERVAL_MS = 150;

bool HOLDS(const FILETIME &stored, const FILETIME &stamp)
{
    uint64_t a = FILETIME_TICKS(stored), b = FILETIME_TICKS(stamp);
    return (a > b ? a - b : b - a) <= STAMP_TOLERANCE_TICKS;
}

} // namespace

// The zone as it is now, under its rules for the stamped date's own year
// (not this year's rules for every year), so that a stamp reads back in the
// rows with the hour that was chosen: the rows convert back the same way.
// The skipped and the repeated hour are settled by LOCAL_TO_UTC.
int32_t LOCAL_STAMP_TO_FILETIME(const SYSTEMTIME &local, FILETIME &utc)
{
    FORGET_TIME_ZONE();
    SYSTEMTIME universal = {};
    if (!LOCAL_TO_UTC(local, universal)) return 0;
    return SystemTimeToFileTime(&universal, &utc) ? 1 : 0;
}

namespace {

// Sets the chosen times on an open file and reads them back on the same
// handle. Clamping decides on the times read through this handle.
StampOutcome SET_TIMES_ON(HANDLE file, const FILETIME *stamp, bool creationToo, bool clamp, FILETIME *held,
                           StampReadBack *after)
{
    // A stamp that cannot be converted would leave the file as it was while
    // passing for a success: it is refused like a file that cannot be set.
    if (!stamp) return STAMP_REFUSED;
    TimesChosen chosen = { true, creationToo };
    FILETIME creation = {}, write = {};
    if (clamp) {
        if (!GetFileTime(file, &creation, nullptr, &write)) return STAMP_REFUSED;
        chosen = CHOOSE_TIMES(FILETIME_TICKS(write), FILETIME_TICKS(creation), FILETIME_TICKS(*stamp), creationToo,
                              true);
        if (!chosen.write && !chosen.creation) return STAMP_KEPT;
    }
    FILETIME unchanged = {0, 0};
    if (!SetFileTime(file, chosen.creation ? stamp : &unchanged, &unchanged, chosen.write ? stamp : &unchanged))
        return STAMP_REFUSED;
    // SetFileTime succeeds where the file system keeps another time (ext4
    // clamps years before 1902 and after 2446, FAT holds nothing before
    // 1980): what counts is what the file holds afterwards.
    if (!GetFileTime(file, &creation, nullptr, &write)) return STAMP_SET;
    if (after) *after = StampReadBack{true, creation, write};
    if (chosen.write && !HOLDS(write, *stamp)) {
        if (held) *held = write;
        return STAMP_SET_OTHER;
    }
    if (chosen.creation && !HOLDS(creation, *stamp)) {
        if (held) *held = creation;
        return STAMP_SET_OTHER;
    }
    return STAMP_SET;
}

// Whether a clamped stamp would leave the file as it is, judged without
// opening it, so that a read-only or busy file that keeps its times is not
// refused. The open judges again on its own handle.
bool CLAMP_KEEPS(const std::string &path, const FILETIME &stamp, bool creationToo)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    TimesChosen c = CHOOSE_TIMES(FILETIME_TICKS(data.ftLastWriteTime), FILETIME_TICKS(data.ftCreationTime),
                                  FILETIME_TICKS(stamp), creationToo, true);
    return !c.write && !c.creation;
}

// The run over the files. `local` (when given) is the local time the stamp
// came from: a refused callback may change it, and the stamp follows.
StampTotals RUN_FILES(const std::vector<std::string> &paths, SYSTEMTIME *local, FILETIME stamp, bool converted,
                       int32_t setCreated, const StampRules &rules, const StampCallbacks &callbacks)
{
    StampTotals totals = {};
    if (converted && !STAMP_CAN_BE_SET(stamp)) {
        totals.unsettable = true;
        return totals;
    }
    if (callbacks.beforeFirst && !callbacks.beforeFirst(paths)) return totals;
    totals.started = true;

    SYSTEMTIME unused = {};
    SYSTEMTIME &current = local ? *local : unused;
    ULONGLONG lastProgress = GetTickCount64();
    for (size_t i = 0; i < paths.size(); i++) {
        FILETIME held = {};
        bool markLeft = false;
        StampReadBack after = {};
        StampOutcome outcome = STAMP_ONE_FILE(paths[i], converted ? &stamp : nullptr, setCreated, &held, rules,
                                               &markLeft, &after);
        if (after.read && callbacks.readBack) callbacks.readBack(i, after);
        switch (outcome) {
        case STAMP_SET:     totals.set++;     break;
        case STAMP_MISSING: totals.missing++; break;
        case STAMP_KEPT:    totals.kept++;    break;
        case STAMP_SET_OTHER:
            totals.setOther++;
            if (callbacks.setOther) callbacks.setOther(i, paths[i], held);
            break;
        case STAMP_REFUSED:
            totals.refused++;
            if (callbacks.refused) {
                SYSTEMTIME before = current;
                callbacks.refused(i, paths[i], current);
                if (local && memcmp(&before, &current, sizeof current) != 0)
                    converted = LOCAL_STAMP_TO_FILETIME(current, stamp) != 0;
            }
            break;
        }
        if (markLeft) {
            totals.markLeft++;
            if (callbacks.markLeft) callbacks.markLeft(i, paths[i]);
        }
        if (callbacks.progress && GetTickCount64() - lastProgress >= PROGRESS_INTERVAL_MS) {
            callbacks.progress(i + 1, paths.size());
            lastProgress = GetTickCount64();
        }
    }
    if (callbacks.progress) callbacks.progress(paths.size(), paths.size());
    return totals;
}

} // namespace

constexpr char UNSETTABLE_STAMP_TEXT[] =
    "1601-01-01 00:00:00 UTC is file time 0, which Windows takes as \"leave the time as it is\": "
    "no file can be stamped with it; choose a later time";

bool STAMP_CAN_BE_SET(const FILETIME &stamp) { return SETTABLE_FILE_TIME(FILETIME_TICKS(stamp)); }

StampOutcome STAMP_ONE_FILE(const std::string &path, const FILETIME *stamp, int32_t setCreated, FILETIME *held,
                             const StampRules &rules, bool *markLeft, StampReadBack *after)
{
    if (markLeft) *markLeft = false;
    if (after) after->read = false;
    std::string trimmed = TRIM_BLANKS(path);
    // The test costs what a sixth of the stamp does; for paths just found it
    // only tells a file gone since from one that cannot be opened.
    bool testLater = rules.foundJustNow && trimmed == path && !trimmed.empty();
    if (!trimmed.empty() && !testLater && !FILE_IS_THERE(trimmed)) return STAMP_MISSING;
    bool creationToo = setCreated == 1;
    if (rules.clamp && stamp && CLAMP_KEEPS(path, *stamp, creationToo)) return STAMP_KEPT;

    ReadOnlyMark mark;
    HANDLE file = OPEN_FOR_TIMES(path, rules.force, mark);
    if (file == INVALID_HANDLE_VALUE) {
        if (markLeft) *markLeft = mark.notBack;
        return testLater && !FILE_IS_THERE(trimmed) ? STAMP_MISSING : STAMP_REFUSED;
    }
    StampOutcome outcome = SET_TIMES_ON(file, stamp, creationToo, rules.clamp, held, after);
    bool markBack = CLOSE_FOR_TIMES(file, path, mark);
    if (markLeft) *markLeft = !markBack;
    return outcome;
}

StampTotals STAMP_FILES(const std::vector<std::string> &paths, const SYSTEMTIME &local, int32_t setCreated,
                         const StampCallbacks &callbacks)
{
    SYSTEMTIME current = local;
    FILETIME stamp = {};
    bool converted = LOCAL_STAMP_TO_FILETIME(current, stamp) != 0;
    return RUN_FILES(paths, &current, stamp, converted, setCreated, StampRules(), callbacks);
}

StampTotals STAMP_FILES_AT(const std::vector<std::string> &paths, const FILETIME &stamp, int32_t setCreated,
                            const StampRules &rules, const StampCallbacks &callbacks)
{
    return RUN_FILES(paths, nullptr, stamp, true, setCreated, rules, callbacks);
}

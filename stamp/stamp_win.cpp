// The stamp engine: one local date and time as the last-write time (and on
// request the creation time) of every file of a list, each file checked by
// reading its times back, each outcome passed to the caller's callbacks.
#include "stamp.h"
#include "collection.h"
#include "localtime_win.h"
#include <cstring>

namespace {

enum { PROGRESS_INTERVAL_MS = 150 };

// The existence test looks at the whole path without its surrounding
// blanks, however long it is. A wildcard never names one file.
bool FILE_IS_THERE(const std::string &trimmed)
{
    if (trimmed.find_first_of("*?") != std::string::npos) return false;
    return GetFileAttributesA(trimmed.c_str()) != INVALID_FILE_ATTRIBUTES;
}

uint64_t TICKS(const FILETIME &t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; }

bool HOLDS(const FILETIME &stored, const FILETIME &stamp)
{
    uint64_t a = TICKS(stored), b = TICKS(stamp);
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

STAMP_OUTCOME STAMP_ONE_FILE(const std::string &path, const FILETIME *stamp, int32_t setCreated, FILETIME *held)
{
    std::string trimmed = TRIM_BLANKS(path);
    if (!trimmed.empty() && !FILE_IS_THERE(trimmed)) return STAMP_MISSING;

    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return STAMP_REFUSED;
    // A stamp that cannot be converted would leave the file as it was while
    // passing for a success: it is refused like a file that cannot be set.
    FILETIME unchanged = {0, 0};
    bool creationToo = setCreated == 1;
    if (!stamp || !SetFileTime(file, creationToo ? stamp : &unchanged, &unchanged, stamp)) {
        CloseHandle(file);
        return STAMP_REFUSED;
    }
    // SetFileTime succeeds where the file system keeps another time (ext4
    // clamps years before 1902 and after 2446, FAT holds nothing before
    // 1980): what counts is what the file holds afterwards.
    FILETIME creation = {}, write = {};
    STAMP_OUTCOME outcome = STAMP_SET;
    if (GetFileTime(file, &creation, nullptr, &write)) {
        if (!HOLDS(write, *stamp)) {
            outcome = STAMP_SET_OTHER;
            if (held) *held = write;
        } else if (creationToo && !HOLDS(creation, *stamp)) {
            outcome = STAMP_SET_OTHER;
            if (held) *held = creation;
        }
    }
    CloseHandle(file);
    return outcome;
}

STAMP_TOTALS STAMP_FILES(const std::vector<std::string> &paths, const SYSTEMTIME &local, int32_t setCreated,
                         const STAMP_CALLBACKS &callbacks)
{
    STAMP_TOTALS totals = {};
    if (callbacks.beforeFirst && !callbacks.beforeFirst(paths)) return totals;
    totals.started = true;

    SYSTEMTIME current = local;
    FILETIME stamp = {};
    bool converted = LOCAL_STAMP_TO_FILETIME(current, stamp) != 0;
    ULONGLONG lastProgress = GetTickCount64();
    for (size_t i = 0; i < paths.size(); i++) {
        FILETIME held = {};
        switch (STAMP_ONE_FILE(paths[i], converted ? &stamp : nullptr, setCreated, &held)) {
        case STAMP_SET:     totals.set++;     break;
        case STAMP_MISSING: totals.missing++; break;
        case STAMP_SET_OTHER:
            totals.setOther++;
            if (callbacks.setOther) callbacks.setOther(i, paths[i], held);
            break;
        case STAMP_REFUSED:
            totals.refused++;
            if (callbacks.refused) {
                SYSTEMTIME before = current;
                callbacks.refused(i, paths[i], current);
                if (memcmp(&before, &current, sizeof current) != 0)
                    converted = LOCAL_STAMP_TO_FILETIME(current, stamp) != 0;
            }
            break;
        }
        if (callbacks.progress && GetTickCount64() - lastProgress >= PROGRESS_INTERVAL_MS) {
            callbacks.progress(i + 1, paths.size());
            lastProgress = GetTickCount64();
        }
    }
    if (callbacks.progress) callbacks.progress(paths.size(), paths.size());
    return totals;
}

// Restore points and Restore with the platform's file calls: the times each
// file has just before a stamp, and putting them back through the same
// exclusive open and SetFileTime as stamping.
#include "restore.h"
#include "ini.h"
#include <cstring>
#include <map>

namespace {

uint64_t TICKS(const FILETIME &t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; }

FILETIME FILE_TIME(uint64_t ticks)
{
    FILETIME t;
    t.dwLowDateTime = (DWORD)ticks;
    t.dwHighDateTime = (DWORD)(ticks >> 32);
    return t;
}

// Stamping's existence test: the path without its surrounding blanks; a
// wildcard never names one file.
bool FILE_IS_THERE(const std::string &path)
{
    size_t a = path.find_first_not_of(' '), b = path.find_last_not_of(' ');
    if (a == std::string::npos) return true;   // an empty path fails at the open instead
    std::string trimmed = path.substr(a, b - a + 1);
    if (trimmed.find_first_of("*?") != std::string::npos) return false;
    return GetFileAttributesA(trimmed.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void TELL(const std::function<void(const RESTORE_EVENT &)> &report, RESTORE_OUTCOME outcome, const std::string &path,
          const std::string &detail = std::string())
{
    if (report) report(RESTORE_EVENT{outcome, path, detail});
}

// One entry: what it finds decides what it does. A last-write time that is
// neither the one before the stamp nor the stamp means newer work.
RESTORE_OUTCOME RESTORE_ONE(const RESTORE_ENTRY &e, const RESTORE_POINT &p, std::map<std::string, bool> &fatFolders)
{
    if (!FILE_IS_THERE(e.path)) return RESTORE_MISSING;
    HANDLE file = CreateFileA(e.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return RESTORE_REFUSED;
    FILETIME creation = {}, write = {};
    RESTORE_OUTCOME outcome;
    if (!GetFileTime(file, &creation, nullptr, &write)) {
        outcome = RESTORE_REFUSED;
    } else if (TICKS(write) == e.written) {
        outcome = RESTORE_ALREADY_OLD;
    } else {
        // The volume's kind is asked once per folder: the look-up costs
        // more than the restore of a file under Wine.
        std::string folder = e.path.substr(0, e.path.find_last_of('\\') + 1);
        auto known = fatFolders.find(folder);
        bool fat = known != fatFolders.end() ? known->second : (fatFolders[folder] = TWO_SECOND_TIMES(e.path));
        if (!MATCHES_STAMP(TICKS(write), p.stamp, fat)) {
            outcome = RESTORE_CHANGED;
        } else {
            FILETIME unchanged = {0, 0}, created = FILE_TIME(e.created), written = FILE_TIME(e.written);
            BOOL set = SetFileTime(file, p.setCreated == 1 ? &created : &unchanged, &unchanged, &written);
            outcome = set ? RESTORE_DONE : RESTORE_REFUSED;
        }
    }
    CloseHandle(file);
    return outcome;
}

std::string DAMAGE_TEXT(const RESTORE_DAMAGE &d)
{
    return d.line ? "line " + std::to_string(d.line) + ": " + d.what : d.what;
}

} // namespace

bool TWO_SECOND_TIMES(const std::string &path)
{
    char root[TEXT_BYTES] = "", system[MAX_PATH] = "";
    if (!GetVolumePathNameA(path.c_str(), root, sizeof root)) return false;
    if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH)) return false;
    // FAT12, FAT16 and FAT32 keep last-write times in 2-second steps; exFAT
    // and the rest keep finer ones.
    return strncmp(system, "FAT", 3) == 0;
}

int32_t WRITE_RESTORE_POINT(const std::string &restorePath, int32_t index, const std::vector<std::string> &paths,
                            const FILETIME &stamp, int32_t setCreated)
{
    // Read, change and replace under the lock the settings file uses (a lock
    // of this file's own name), so that copies of the program stamping at
    // once keep each other's restore points; holding it also sweeps what a
    // killed write left. A restore file that is there but cannot be read
    // would come back without the other collections' restore points: it is
    // not replaced.
    INI_LOCK lock = INI_LOCK_FILE(restorePath.c_str());
    std::string old;
    if (!lock || !RESTORE_FILE_LOAD(restorePath, old)) {
        INI_UNLOCK_FILE(lock);
        return 0;
    }
    RESTORE_POINT p{};
    p.slot = (index < 0 ? 0 : index) + 1;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    p.taken = TICKS(now);
    p.stamp = TICKS(stamp);
    p.setCreated = setCreated == 1 ? 1 : 0;
    p.entries.reserve(paths.size());
    for (const std::string &path : paths) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) continue;
        p.entries.push_back({path, TICKS(data.ftCreationTime), TICKS(data.ftLastWriteTime)});
    }
    int32_t saved = RESTORE_FILE_SAVE(restorePath, RESTORE_FILE_WITH(old, p));
    INI_UNLOCK_FILE(lock);
    return saved;
}

int32_t READ_RESTORE_POINT(const std::string &restorePath, int32_t index, RESTORE_READ &out)
{
    out = RESTORE_READ();
    std::string bytes;
    if (!RESTORE_FILE_LOAD(restorePath, bytes)) return 0;
    RESTORE_FIND(bytes, (index < 0 ? 0 : index) + 1, out);
    return 1;
}

int32_t RESTORE_COLLECTION_TIMES(const std::string &restorePath, int32_t index,
                                 const std::function<void(const RESTORE_EVENT &)> &report, RESTORE_TOTALS &totals)
{
    totals = RESTORE_TOTALS{};
    RESTORE_READ r;
    if (!READ_RESTORE_POINT(restorePath, index, r)) return RESTORE_UNREADABLE;
    if (!r.found) return RESTORE_NO_POINT;
    for (const RESTORE_DAMAGE &d : r.damage) {
        totals.damaged++;
        TELL(report, RESTORE_DAMAGED, std::string(), DAMAGE_TEXT(d));
    }
    // Without the stamp's own time, newer work cannot be told from the
    // stamp: nothing is touched.
    if (!r.headingOk) {
        for (const RESTORE_ENTRY &e : r.point.entries) {
            totals.damaged++;
            TELL(report, RESTORE_DAMAGED, e.path, "left alone: the restore point's heading cannot be read");
        }
        return RESTORE_SOME_LEFT;
    }
    std::map<std::string, bool> fatFolders;
    totals.entries = r.point.entries.size();
    for (const RESTORE_ENTRY &e : r.point.entries) {
        RESTORE_OUTCOME outcome = RESTORE_ONE(e, r.point, fatFolders);
        switch (outcome) {
        case RESTORE_DONE:        totals.done++;       break;
        case RESTORE_ALREADY_OLD: totals.alreadyOld++; break;
        case RESTORE_CHANGED:     totals.changed++;    break;
        case RESTORE_MISSING:     totals.missing++;    break;
        case RESTORE_REFUSED:     totals.refused++;    break;
        case RESTORE_DAMAGED:     totals.damaged++;    break;
        }
        TELL(report, outcome, e.path);
    }
    bool allBack = totals.done + totals.alreadyOld == totals.entries && totals.damaged == 0;
    return allBack ? RESTORE_ALL_BACK : RESTORE_SOME_LEFT;
}

// Restore points and Restore with the platform's file calls: the times each
// file has just before a stamp, and putting them back through the same
// exclusive open and SetFileTime as stamping.
#include "restore.h"
#include "filelist.h"
#include "ini.h"
#include "readonly.h"
#include "winhelp_win.h"
#include <cstring>
#include <map>

namespace {

void TELL(const std::function<void(const RestoreEvent &)> &report, RestoreOutcome outcome, const std::string &path,
          const std::string &detail = std::string())
{
    if (report) report(RestoreEvent{outcome, path, detail});
}

TimesSince SINCE(const RestorePoint &p, const RestoreEntry &e, const FILETIME &created, const FILETIME &written,
                  FatFolders &fatFolders)
{
    uint64_t c = FILETIME_TICKS(created), w = FILETIME_TICKS(written);
    TimesSince t = FILE_SINCE_STAMP(p, e, c, w, false);
    bool close = (t.written == TIME_CHANGED && MATCHES_STAMP(w, p.stamp, true)) ||
                (t.created == TIME_CHANGED && MATCHES_STAMP(c, p.stamp, true));
    // The volume is asked only for a time within 2 seconds of the stamp: the
    // look-up costs more than the restore of a file under Wine.
    return close && IS_TWO_SECOND_FOLDER(fatFolders, e.path) ? FILE_SINCE_STAMP(p, e, c, w, true) : t;
}

// Each of the two times on its own: a time the stamp left goes back, a time
// still old stays; a time that is neither means newer work, and the file is
// left as it is.
RestoreOutcome DECIDE(const TimesSince &t)
{
    if (t.written == TIME_CHANGED || t.created == TIME_CHANGED) return RESTORE_CHANGED;
    if (t.written == TIME_OLD && t.created == TIME_OLD) return RESTORE_ALREADY_OLD;
    return RESTORE_DONE;
}

// One entry: what it finds decides what it does. The times are read before
// the file is opened, so that a file which already holds its old times
// counts as restored although it cannot be opened (read-only, held by
// another program); they are read again on the handle before any is set.
RestoreOutcome RESTORE_ONE(const RestoreEntry &e, const RestorePoint &p, FatFolders &fatFolders, bool force,
                            bool &markLeft)
{
    markLeft = false;
    // A plain path is tested and read in one call: the look-up costs a sixth
    // of the restore of a file under Wine.
    WIN32_FILE_ATTRIBUTE_DATA data;
    bool plain = !e.path.empty() && e.path.front() != ' ' && e.path.back() != ' ' &&
                 e.path.find_first_of("*?") == std::string::npos;
    bool read = plain && GetFileAttributesExA(e.path.c_str(), GetFileExInfoStandard, &data);
    if (plain && !read) return RESTORE_MISSING;
    // An empty path fails at the open instead.
    bool blank = e.path.find_first_not_of(' ') == std::string::npos;
    if (!plain && !blank && !FILE_IS_THERE(e.path)) return RESTORE_MISSING;
    if (read || GetFileAttributesExA(e.path.c_str(), GetFileExInfoStandard, &data)) {
        RestoreOutcome seen = DECIDE(SINCE(p, e, data.ftCreationTime, data.ftLastWriteTime, fatFolders));
        if (seen != RESTORE_DONE) return seen;
    }
    ReadOnlyMark mark;
    HANDLE file = OPEN_FOR_TIMES(e.path, force, mark);
    if (file == INVALID_HANDLE_VALUE) {
        markLeft = mark.notBack;
        return RESTORE_REFUSED;
    }
    FILETIME creation = {}, write = {};
    RestoreOutcome outcome = RESTORE_REFUSED;
    if (GetFileTime(file, &creation, nullptr, &write)) {
        TimesSince t = SINCE(p, e, creation, write, fatFolders);
        outcome = DECIDE(t);
        bool setWrite = t.written == TIME_STAMPED, setCreation = t.created == TIME_STAMPED;
        // A time SetFileTime cannot set (0 there means "leave it as it is")
        // would pass for put back while the file keeps the stamp.
        if (outcome == RESTORE_DONE && ((setWrite && !SETTABLE_FILE_TIME(e.written)) ||
                                        (setCreation && !SETTABLE_FILE_TIME(e.created))))
            outcome = RESTORE_REFUSED;
        if (outcome == RESTORE_DONE) {
            FILETIME unchanged = {0, 0}, created = TICKS_TO_FILETIME(e.created), written = TICKS_TO_FILETIME(e.written);
            if (!SetFileTime(file, setCreation ? &created : &unchanged, &unchanged, setWrite ? &written : &unchanged))
                outcome = RESTORE_REFUSED;
        }
    }
    markLeft = !CLOSE_FOR_TIMES(file, e.path, mark);
    return outcome;
}

// The restore point a stamp of `paths` takes, given the collection's earlier
// one (null when it has none, or it cannot be read whole).
RestorePoint NEW_POINT(int32_t entry, const std::vector<std::string> &paths, const FILETIME &stamp,
                        int32_t setCreated, const RestorePoint *earlier, const std::vector<FileTimesNow> *timesNow)
{
    RestorePoint p{};
    p.slot = (entry < 0 ? 0 : entry) + 1;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    p.taken = FILETIME_TICKS(now);
    p.stamp = FILETIME_TICKS(stamp);
    p.setCreated = setCreated == 1 ? 1 : 0;
    p.entries.reserve(paths.size());
    std::map<std::string, size_t> earlierEntry;   // path -> entry of the earlier point
    if (earlier)
        for (size_t i = 0; i < earlier->entries.size(); i++) earlierEntry.emplace(earlier->entries[i].path, i);
    std::vector<bool> used(earlier ? earlier->entries.size() : 0);
    FatFolders fatFolders;
    for (size_t i = 0; i < paths.size(); i++) {
        const std::string &path = paths[i];
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (timesNow && i < timesNow->size()) {
            data.ftCreationTime = (*timesNow)[i].created;
            data.ftLastWriteTime = (*timesNow)[i].written;
        } else if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
            continue;
        }
        RestoreEntry fresh{path, FILETIME_TICKS(data.ftCreationTime), FILETIME_TICKS(data.ftLastWriteTime), false, 0, 0};
        auto found = earlierEntry.find(path);
        if (found == earlierEntry.end() || used[found->second]) {
            p.entries.push_back(fresh);
            continue;
        }
        used[found->second] = true;
        const RestoreEntry &kept = earlier->entries[found->second];
        if (!LEFT_AS_STAMPED(SINCE(*earlier, kept, data.ftCreationTime, data.ftLastWriteTime, fatFolders))) {
            p.entries.push_back(fresh);
            continue;
        }
        // What the earlier stamp left stands as "stamped" until this stamp
        // has read its own times back: a file it never reaches keeps them.
        p.entries.push_back({path, kept.created, kept.written, true, fresh.created, fresh.written});
        if (earlier->setCreated == 1) p.setCreated = 1;
    }
    // The earlier point's files this stamp does not list keep their entries
    // while they hold what it left, so that they can still go back.
    for (size_t i = 0; earlier && i < earlier->entries.size(); i++) {
        const RestoreEntry &e = earlier->entries[i];
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (used[i] || earlierEntry[e.path] != i || !GetFileAttributesExA(e.path.c_str(), GetFileExInfoStandard, &data))
            continue;
        if (!LEFT_AS_STAMPED(SINCE(*earlier, e, data.ftCreationTime, data.ftLastWriteTime, fatFolders))) continue;
        p.entries.push_back({e.path, e.created, e.written, true, FILETIME_TICKS(data.ftCreationTime), FILETIME_TICKS(data.ftLastWriteTime)});
        if (earlier->setCreated == 1) p.setCreated = 1;
    }
    return p;
}

std::string DAMAGE_TEXT(const RestoreDamage &d)
{
    return d.line ? "line " + std::to_string(d.line) + ": " + d.what : d.what;
}

} // namespace

bool IS_TWO_SECOND_VOLUME(const std::string &path)
{
    char root[TEXT_BYTES] = "", system[MAX_PATH] = "";
    if (!GetVolumePathNameA(path.c_str(), root, sizeof root)) return false;
    if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH)) return false;
    // FAT12, FAT16 and FAT32 keep last-write times in 2-second steps; exFAT
    // and the rest keep finer ones.
    return strncmp(system, "FAT", 3) == 0;
}

bool IS_TWO_SECOND_FOLDER(FatFolders &fatFolders, const std::string &path)
{
    std::string folder, name;
    SPLIT_AT_LAST_BACKSLASH(path, folder, name);
    auto known = fatFolders.find(folder);
    return known != fatFolders.end() ? known->second : (fatFolders[folder] = IS_TWO_SECOND_VOLUME(path));
}

namespace {

// Read, change and replace under the lock the settings file uses (a lock of
// this file's own name), so that copies of the program stamping at once keep
// each other's restore points; holding it also sweeps what a killed write
// left. A restore file that is there but cannot be read would come back
// without the other collections' restore points: it is not replaced.
// `change` gives the new text, or false to leave the file as it is.
int32_t CHANGE_RESTORE_FILE(const std::string &restorePath,
                            const std::function<bool(const std::string &old, std::string &text)> &change)
{
    IniLock lock = INI_LOCK_FILE(restorePath.c_str());
    std::string old, text;
    int32_t saved = lock && RESTORE_FILE_LOAD(restorePath, old) && change(old, text) &&
                    RESTORE_FILE_SAVE(restorePath, text);
    INI_UNLOCK_FILE(lock);
    return saved;
}

} // namespace

int32_t WRITE_RESTORE_POINT(const std::string &restorePath, int32_t entry, const std::vector<std::string> &paths,
                            const FILETIME &stamp, int32_t setCreated, RestorePoint *taken,
                            const std::vector<FileTimesNow> *timesNow)
{
    RestorePoint p;
    int32_t saved = CHANGE_RESTORE_FILE(restorePath, [&](const std::string &old, std::string &text) {
        // An earlier restore point counts only when it reads whole: a
        // damaged one cannot say which times its stamp left.
        RestoreRead earlier;
        RESTORE_FIND(old, (entry < 0 ? 0 : entry) + 1, earlier);
        bool whole = earlier.found && earlier.headingOk && earlier.damage.empty();
        p = NEW_POINT(entry, paths, stamp, setCreated, whole ? &earlier.point : nullptr, timesNow);
        text = RESTORE_FILE_WITH(old, p);
        return true;
    });
    if (saved && taken) *taken = std::move(p);
    return saved;
}

int32_t RECORD_TIMES_AFTER_STAMP(const std::string &restorePath, RestorePoint &taken,
                                 const std::vector<std::string> &paths, const std::vector<StampReadBack> &after)
{
    std::map<std::string, size_t> last;   // a path listed twice was stamped twice: its last times count
    for (size_t i = 0; i < paths.size() && i < after.size(); i++)
        if (after[i].read) last[paths[i]] = i;
    for (RestoreEntry &e : taken.entries) {
        auto found = last.find(e.path);
        if (found == last.end()) continue;
        e.hasAfter = true;
        e.createdAfter = FILETIME_TICKS(after[found->second].creation);
        e.writtenAfter = FILETIME_TICKS(after[found->second].write);
    }
    return CHANGE_RESTORE_FILE(restorePath, [&](const std::string &old, std::string &text) {
        RestoreRead now;
        RESTORE_FIND(old, taken.slot, now);
        if (!now.found || now.point.taken != taken.taken) return false;
        text = RESTORE_FILE_WITH(old, taken);
        return true;
    });
}

CollectionLock LOCK_COLLECTION(const std::string &restorePath, int32_t entry, uint32_t waitMs,
                                const std::function<void()> &waiting)
{
    std::string part = "collection-" + std::to_string((entry < 0 ? 0 : entry) + 1);
    return INI_LOCK_PART(restorePath.c_str(), part.c_str(), waitMs, waiting);
}

void UNLOCK_COLLECTION(CollectionLock lock) { INI_UNLOCK_FILE(lock); }

int32_t READ_RESTORE_POINT(const std::string &restorePath, int32_t entry, RestoreRead &out)
{
    out = RestoreRead();
    std::string bytes;
    if (!RESTORE_FILE_LOAD(restorePath, bytes)) return 0;
    RESTORE_FIND(bytes, (entry < 0 ? 0 : entry) + 1, out);
    return 1;
}

int32_t RESTORE_COLLECTION_TIMES(const std::string &restorePath, int32_t entry,
                                 const std::function<void(const RestoreEvent &)> &report, RestoreTotals &totals,
                                 bool force)
{
    totals = RestoreTotals{};
    RestoreRead r;
    if (!READ_RESTORE_POINT(restorePath, entry, r)) return RESTORE_UNREADABLE;
    if (!r.found) return RESTORE_NO_POINT;
    for (const RestoreDamage &d : r.damage) {
        totals.damaged++;
        TELL(report, RESTORE_DAMAGED, std::string(), DAMAGE_TEXT(d));
    }
    // Without the stamp's own time, newer work cannot be told from the
    // stamp: nothing is touched.
    if (!r.headingOk) {
        for (const RestoreEntry &e : r.point.entries) {
            totals.damaged++;
            TELL(report, RESTORE_DAMAGED, e.path, "left alone: the restore point's heading cannot be read");
        }
        return RESTORE_SOME_LEFT;
    }
    FatFolders fatFolders;
    totals.entries = r.point.entries.size();
    for (const RestoreEntry &e : r.point.entries) {
        bool markLeft = false;
        RestoreOutcome outcome = RESTORE_ONE(e, r.point, fatFolders, force, markLeft);
        switch (outcome) {
        case RESTORE_DONE:        totals.done++;       break;
        case RESTORE_ALREADY_OLD: totals.alreadyOld++; break;
        case RESTORE_CHANGED:     totals.changed++;    break;
        case RESTORE_MISSING:     totals.missing++;    break;
        case RESTORE_REFUSED:     totals.refused++;    break;
        case RESTORE_DAMAGED:     totals.damaged++;    break;
        }
        if (markLeft) totals.markLeft++;
        if (report) report(RestoreEvent{outcome, e.path, std::string(), markLeft});
    }
    bool allBack = totals.done + totals.alreadyOld == totals.entries && totals.damaged == 0 && totals.markLeft == 0;
    return allBack ? RESTORE_ALL_BACK : RESTORE_SOME_LEFT;
}

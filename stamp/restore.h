// Restore points and Restore, without any window: a restore point is taken
// just before a stamp touches its first file; Restore puts back the times a
// collection's files had before its last stamp, leaving alone every file
// changed since, and tells its caller about each file through a callback
// (the main window turns the reports into message boxes, the command line
// into lines of text). The restore file's text: core/restorefile.h.
#pragma once
#include <windows.h>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "ini.h"
#include "restorefile.h"
#include "stamp.h"

// Takes the restore point of the collection at list entry `entry` (0-based)
// for a stamp of `paths` with `stamp` (UTC): the creation and last-write times each
// file has now, written into the restore file in one step. A file that is not
// there is left out (the stamp skips it too). Stamps that follow one another
// keep the times from before the first of them: where the collection has a
// restore point already, a file that still holds what that stamp left keeps
// its entry, and so does a file of that restore point this stamp does not
// list. 1 on success; 0 when the restore file could not be read or written,
// and then it is as it was. `taken` (when given) gets the point written, for
// RECORD_TIMES_AFTER_STAMP.
// `timesNow` (when given) holds each path's creation and last-write times
// as the caller has just read them (the command line's one read per
// folder), in place of a look-up of every file here.
struct FileTimesNow {
    FILETIME created, written;
};
int32_t WRITE_RESTORE_POINT(const std::string &restorePath, int32_t entry, const std::vector<std::string> &paths,
                            const FILETIME &stamp, int32_t setCreated, RestorePoint *taken = nullptr,
                            const std::vector<FileTimesNow> *timesNow = nullptr);

// Once the stamp has ended: the times each file held right after it
// (`after[i]` for paths[i] of the stamp; a file whose times were not set has
// `read` false) join its restore point `taken`, which is written again in
// one step. 0 when it could not be written, or when the restore file now
// holds another restore point of the collection.
int32_t RECORD_TIMES_AFTER_STAMP(const std::string &restorePath, RestorePoint &taken,
                                 const std::vector<std::string> &paths, const std::vector<StampReadBack> &after);

// One stamp or restore of a collection at a time, across copies of the
// program (windows and command lines): held from the restore point to the
// last file of a stamp (its times after it recorded), from the first file
// to the last of a restore. Waits up to waitMs (INI_WAIT_FOREVER: no
// limit); `waiting` (may be empty) is called when the lock is not free at
// once, and then about every 50 ms while the wait goes on. Null when it was
// not had in time.
typedef void *CollectionLock;
CollectionLock LOCK_COLLECTION(const std::string &restorePath, int32_t entry, uint32_t waitMs,
                                const std::function<void()> &waiting);
void UNLOCK_COLLECTION(CollectionLock lock);

// Reads the restore point of list entry `entry`; 0 when the restore file is
// there but cannot be read (out then says nothing was found).
int32_t READ_RESTORE_POINT(const std::string &restorePath, int32_t entry, RestoreRead &out);

// What became of one entry of the restore point.
enum RestoreOutcome {
    RESTORE_DONE,          // its times before the stamp are back
    RESTORE_ALREADY_OLD,   // it already had them: counts as restored
    RESTORE_CHANGED,       // changed since the stamp: left as it is
    RESTORE_MISSING,       // no such file any more
    RESTORE_REFUSED,       // there, but it could not be opened or its times set
    RESTORE_DAMAGED,       // an entry of the restore file that cannot be read
};

struct RestoreEvent {
    RestoreOutcome outcome;
    std::string path;      // empty for RESTORE_DAMAGED
    std::string detail;    // RESTORE_DAMAGED: "line 12: F7 was left alone: ..."
    bool markLeft = false; // a read-only mark taken off (force) could not be put back
};

struct RestoreTotals {
    size_t entries;        // files the restore point lists (readable entries)
    size_t done, alreadyOld, changed, missing, refused, damaged;
    size_t markLeft;
};

// The results of RESTORE_COLLECTION_TIMES.
enum RestoreResult {
    RESTORE_ALL_BACK = 0,      // every file has its old times
    RESTORE_SOME_LEFT = 1,     // some were changed since, missing, refused or damaged
    RESTORE_NO_POINT = 2,      // the collection has no restore point
    RESTORE_UNREADABLE = 3,    // the restore file cannot be read
};

// Restores the collection at list entry `entry` (0-based) from the restore
// file: for each entry in order, the same exclusive open and SetFileTime as stamping, the creation
// time only where the stamp set it. `report` (may be empty) hears of every
// entry and every damaged line, at once; nothing is shown. Restoring twice
// changes nothing the second time. With `force` a read-only file is
// restored as a forced stamp stamps it: its mark off for the open, put back
// at once.
int32_t RESTORE_COLLECTION_TIMES(const std::string &restorePath, int32_t entry,
                                 const std::function<void(const RestoreEvent &)> &report, RestoreTotals &totals,
                                 bool force = false);

// Whether the file system holding path keeps times in 2-second steps (FAT).
bool IS_TWO_SECOND_VOLUME(const std::string &path);
// The same, asked once per folder of a loop over files: the answers so far
// are kept by folder.
typedef std::map<std::string, bool> FatFolders;
bool IS_TWO_SECOND_FOLDER(FatFolders &fatFolders, const std::string &path);

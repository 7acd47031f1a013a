// The restore file: for each collection, the times its files had just before
// its last stamp, as readable text beside the settings file. This module
// writes and reads that text, and loads and saves the file through the
// settings engine's whole-file calls. Platform-free: no <windows.h>.
//
// The text, one section per collection that was stamped (CRLF line ends):
//   [Collection 3]
//   Taken=2026-12-24 09:50:12.3456789      when the stamp started
//   Stamp=2004-03-17 04:20:00.0000000      the last-write time it sets
//   SetCreated=1                           1: it sets the creation time too
//   Files=2
//   F1=2004-01-02 03:04:05.0000000|2004-01-02 03:04:05.0000000|C:\Work\app.exe
//   F2=...                                 created | last written | path
// Once the stamp has ended, a file line also holds the two times the file
// kept right after it, before the path (F1=created|last written|created
// after|last written after|path); a line without them, as a stamp that
// did not end or an older copy of the program left it, still reads.
// Every time is UTC, to the 100 nanoseconds, and stands for the exact 64-bit
// file time (ticks of 100 ns since 1601-01-01).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "collection.h"   // SLOT_COUNT

struct RestoreEntry {
    std::string path;
    uint64_t created, written;   // before the stamp
    // The times the file held right after the stamp, as read back: the file
    // system may keep another time than the one set (ext4 before 1902, FAT
    // before 1980).
    bool hasAfter = false;
    uint64_t createdAfter = 0, writtenAfter = 0;
};

struct RestorePoint {
    int slot;                    // 1..50
    uint64_t taken;              // when the stamp started
    uint64_t stamp;              // the last-write (and creation) time it sets
    int setCreated;              // 1 when it sets the creation time, else 0
    std::vector<RestoreEntry> entries;
};

// A line of a collection's section that could not be used; line counts
// from 1 in the whole file.
struct RestoreDamage {
    size_t line;
    std::string what;
};

struct RestoreRead {
    bool found = false;          // the file has a section for the slot
    bool headingOk = false;      // Taken, Stamp, SetCreated and Files read well
    size_t declared = 0;         // the Files value
    RestorePoint point{};       // the entries that read well, in file order
    std::vector<RestoreDamage> damage;
};

// "2004-03-17 04:20:00.0000000" (a five-digit year past 9999); every 64-bit
// value has a text and reads back as itself.
std::string TICKS_TEXT(uint64_t ticks);
// Reads exactly that form; false for anything else (bad digits, a month 13,
// 30 February, a value past the 64-bit range).
bool PARSE_TICKS(std::string_view text, uint64_t &ticks);

// The section of one restore point, heading line first, ending in a blank line.
std::string RESTORE_SECTION_TEXT(const RestorePoint &p);
// The restore file after saving p: p's section takes the place of the slot's
// old one (a second section of that slot goes), every other byte of `old`
// stays as it was; a new file starts with a short note on the format.
std::string RESTORE_FILE_WITH(const std::string &old, const RestorePoint &p);
// Finds and reads the slot's section of a restore file's bytes.
void RESTORE_FIND(const std::string &bytes, int slot, RestoreRead &out);

// The restore file beside a settings file: same folder, "zelvan.restore".
std::string RESTORE_FILE_PATH(const std::string &settingsPath);

// Stamps set whole seconds: a time matches a stamp when it falls in the
// same second, or, on a file system that keeps 2-second times, within 2
// seconds of it either way.
bool MATCHES_STAMP(uint64_t time, uint64_t stamp, bool twoSecondSteps);

// What one time of a file says since a restore point was taken: it is still
// the time from before the stamp, or one the stamp left (exactly the time
// read back right after it, or the stamp as MATCHES_STAMP compares), or
// another one: newer work.
enum TimeSince { TIME_OLD, TIME_STAMPED, TIME_CHANGED };
TimeSince TIME_SINCE_STAMP(uint64_t now, uint64_t before, bool hasAfter, uint64_t after, uint64_t stamp,
                            bool twoSecondSteps);
// Both times of a file as the restore point `p` sees them; the creation
// time counts only where p set it (TIME_OLD otherwise).
struct TimesSince {
    TimeSince created, written;
};
TimesSince FILE_SINCE_STAMP(const RestorePoint &p, const RestoreEntry &e, uint64_t createdNow, uint64_t writtenNow,
                             bool twoSecondSteps);
// Whether a file whose times say `t` still holds what the stamp left, so
// that a stamp made again keeps its entry from before the first one.
bool LEFT_AS_STAMPED(const TimesSince &t);
// Whether SetFileTime can set this time: 0 stands for "leave it as it is"
// there, and values from 2^63 on are no file time.
bool SETTABLE_FILE_TIME(uint64_t ticks);

// Reading and writing the restore file, through the same whole-file calls
// as the settings file (so it is written the same way: a temporary file of
// this process beside it, flushed, put in place in one step, links and
// permissions kept). A missing file reads as empty and returns 1; 0 when the
// file is there but cannot be read.
int RESTORE_FILE_LOAD(const std::string &path, std::string &bytes);
// 1 on success, 0 with the old file left as it was.
int RESTORE_FILE_SAVE(const std::string &path, const std::string &bytes);

// For the stamping tests: file times set and read back through the platform,
// the arguments of every SetFileTime call (an import-table hook),
// the probe for a file system that keeps creation times, settings text for a
// slot of given files, files held open by this process or by a child, and
// the stamp's message texts.
#pragma once
#include "harness.h"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FILE_TIMES {
    FILETIME creation, access, write;
};

FILETIME UTC_FILETIME(int year, int month, int day, int hour, int minute, int second = 0);
uint64_t TICKS(const FILETIME &t);
// The instant of a UTC date and time, in ticks of 100 ns.
uint64_t UTC_TICKS(const SYSTEMTIME &utc);
// A local time as the rows' modified field shows it, from the platform's own
// formats: the user's short date, two blanks, the 24-hour time without seconds.
std::string MODIFIED_TEXT(const SYSTEMTIME &local);
// The local date and time of a file time, by the zone's rules for that date.
SYSTEMTIME LOCAL_OF(const FILETIME &t);
// "2004-03-17 05:20:00.000", for messages.
std::string SHOW_TIME(const SYSTEMTIME &t);
std::string SHOW_TIME(const FILETIME &t);

// GetFileTime through a handle that shares everything and asks for
// attributes only, so reading changes nothing.
FILE_TIMES READ_TIMES(const std::string &path);
// The last-write time as the directory entry gives it (FindFirstFileA).
FILETIME FOUND_WRITE_TIME(const std::string &path);
void SET_TIMES(const std::string &path, const FILE_TIMES &t);
// A file with the given times; returns its path.
std::string MAKE_STAMPED_FILE(const std::string &folder, const std::string &name, const FILE_TIMES &t);

// Whether SetFileTime's creation time survives on this folder's file system
// (under Wine on ext4 it reads back as the last-write time).
bool CREATION_TIME_KEPT(const std::string &folder);
// The last-write time this folder's file system keeps when asked for t: a
// plain SetFileTime read back on a probe file (ext4 keeps 1900 as 1901).
FILETIME KEPT_WRITE_TIME(const std::string &folder, const FILETIME &t);
// Whether this process may open a read-only file for writing (root under Wine).
bool READ_ONLY_IS_WRITABLE(const std::string &folder);

// A settings file whose slot 1 holds the given paths as F1, F2, ... and the
// given stamp ("2004 3 17", "5 20 0 0", "1").
std::string SLOT_SETTINGS(const std::vector<std::string> &paths, const char *date = "2004 3 17",
                          const char *time = "5 20 0 0", const char *setCreated = "1");

// The pickers and the check box set as a program would, without the change
// notifications a user's edit sends (so nothing counts as an unsaved edit).
void SET_STAMP_QUIETLY(const SYSTEMTIME &date, const SYSTEMTIME &time);
void SET_CHECK_QUIETLY(int state);

// A file held open without any sharing until released.
struct HELD_FILE {
    HANDLE handle = INVALID_HANDLE_VALUE;    // when held by this process
    HANDLE process = nullptr, release = nullptr;   // when held by a child
};
HELD_FILE HOLD_HERE(const std::string &path);
// Open for reading by this process, sharing everything with others: an
// exclusive open must still fail.
HELD_FILE HOLD_SHARING_HERE(const std::string &path);
// Starts a copy of this program that only holds the file (see
// HOLD_FILE_FOR_PARENT) and returns once it has it open.
HELD_FILE HOLD_IN_CHILD(const std::string &path);
void RELEASE(HELD_FILE &held);
// Called before main in every test program: in a copy started by
// HOLD_IN_CHILD it holds the file and ends the process when told.
int HOLD_FILE_FOR_PARENT();


// The stamp's texts, and the boxes seen as "caption | text" lines in order
// (" (unanswered)" for a box no answer was queued for).
extern const char CONFIRM[];
extern const char ACTIVE[];
std::string BOX(const std::string &caption, const std::string &text);
std::string FAILURE_BOX(const std::string &path);
std::vector<std::string> BOXES_SEEN();

// SetFileTime's arguments as every call in this program passed them, so the
// times asked for can be checked on any file system (ext4 under Wine keeps
// no creation time). A time passed as NULL or as a zero FILETIME leaves that
// time unchanged; both read here as `given` false.
struct SET_FILE_TIME_CALL {
    bool creationGiven, accessGiven, writeGiven;
    FILETIME creation, access, write;
    BOOL result;
};
extern std::vector<SET_FILE_TIME_CALL> g_setFileTimeCalls;
// Milliseconds each watched call waits first: a stamp that lasts long enough
// to be watched on any machine.
extern DWORD g_setFileTimeDelayMs;
// Puts a recording hook into this program's import table entry for
// SetFileTime (once) and empties the record; false when the program does not
// import SetFileTime by name, and nothing is recorded then.
bool WATCH_SET_FILE_TIME();
// The slot of `function` in `module`'s import table (null when it imports
// no function of that name): a test puts a hook of its own there.
void **IMPORT_SLOT(HMODULE module, const char *function);

// Times every test file starts with, far from any stamp used here.
extern const FILE_TIMES OLD;

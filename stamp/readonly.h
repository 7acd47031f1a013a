// Opening a file to set its times, exclusively (read and write, shared with
// nobody), and on request a read-only file too: its read-only mark is taken
// off for the open and put back as soon as the handle is closed, also when
// the open fails. Builds on the platform only.
#pragma once
#include <windows.h>
#include <string>

struct ReadOnlyMark {
    DWORD attributes;   // to put back when the mark was taken off; else 0
    bool notBack;       // the open failed and the mark could not be put back
};

// The exclusive open of a file or folder: shared with nobody, for reading
// and writing unless `access` says otherwise. A folder opens only with
// FILE_FLAG_BACKUP_SEMANTICS (its own times; its contents stay untouched),
// which is asked for only where the plain open fails on a folder.
HANDLE OPEN_EXCLUSIVE(const std::string &path, DWORD access = GENERIC_READ | GENERIC_WRITE);
// The exclusive open; with `force`, a read-only file's mark comes off first.
// INVALID_HANDLE_VALUE when it cannot be opened; the mark is then put back
// at once (`notBack` says when that failed).
HANDLE OPEN_FOR_TIMES(const std::string &path, bool force, ReadOnlyMark &mark);
// Closes the handle and puts the mark back; false when the file does not
// carry its old attributes again.
bool CLOSE_FOR_TIMES(HANDLE file, const std::string &path, const ReadOnlyMark &mark);

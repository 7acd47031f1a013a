/*
 * Sets, reads and formats file times for the stamping tests, records the SetFileTime calls made
 * through this module's import table, and keeps files open so that a stamp meets a sharing
 * conflict. The recorder swaps one import slot for a function that notes the arguments, calls the
 * real one and notes its result. SET_TIMES calls SetFileTime from the same module, so once the
 * hook is in, the helpers' own calls are recorded and delayed too; calling WATCH_SET_FILE_TIME
 * again after preparing files empties the record. A file held in a child process is coordinated by
 * two named events, whose names travel in environment variables.
 */
#include "stamp_support.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

std::vector<SET_FILE_TIME_CALL> g_setFileTimeCalls;
DWORD g_setFileTimeDelayMs;

namespace {

// Constant-initialized, so they are already usable when HOLD_FILE_FOR_PARENT runs before main.
const char HOLD_PATH[] = "ZELVAN_HOLD_PATH";
const char HOLD_READY[] = "ZELVAN_HOLD_READY";
const char HOLD_RELEASE[] = "ZELVAN_HOLD_RELEASE";
// The parent waits up to 20 s for the child to get ready or to exit. The child gives up its hold
// after 120 s by itself, so it does not linger if the parent never signals.
enum { CHILD_WAIT_MS = 20000, HOLD_LIMIT_MS = 120000 };

// Event names are visible to other processes: the process id keeps test programs running side by
// side apart, the counter keeps calls within one apart, as in zelvan_ready_1234_1 and then
// zelvan_release_1234_2.
std::string UNIQUE_NAME(const char *what)
{
    static int counter;
    char name[96];
    snprintf(name, sizeof name, "zelvan_%s_%lu_%d", what, (unsigned long)GetCurrentProcessId(), ++counter);
    return name;
}

typedef BOOL(WINAPI *SET_FILE_TIME_FN)(HANDLE, const FILETIME *, const FILETIME *, const FILETIME *);
SET_FILE_TIME_FN g_realSetFileTime;

// Copies the time while the caller's pointer is valid; null is kept as zero, so the record never
// holds a dangling pointer.
bool GIVEN(const FILETIME *t, FILETIME &kept)
{
    kept = t ? *t : FILETIME{0, 0};
    return t && (t->dwLowDateTime || t->dwHighDateTime);
}

BOOL WINAPI RECORDING_SET_FILE_TIME(HANDLE file, const FILETIME *creation, const FILETIME *access, const FILETIME *write)
{
    // Sleeps before the real call, so the file's times are still the old ones during the delay.
    if (g_setFileTimeDelayMs) Sleep(g_setFileTimeDelayMs);
    SET_FILE_TIME_CALL call = {};
    call.creationGiven = GIVEN(creation, call.creation);
    call.accessGiven = GIVEN(access, call.access);
    call.writeGiven = GIVEN(write, call.write);
    call.result = g_realSetFileTime(file, creation, access, write);
    g_setFileTimeCalls.push_back(call);
    return call.result;
}

} // namespace

// The import table of this program's own module: every call the program
// (and the engine linked into it) makes to SetFileTime goes through the one
// slot found here.
void **IMPORT_SLOT(HMODULE module, const char *function)
{
    // A loaded module's handle is its base address, and the offsets in its headers are relative to
    // that.
    BYTE *base = (BYTE *)module;
    IMAGE_NT_HEADERS *nt = (IMAGE_NT_HEADERS *)(base + ((IMAGE_DOS_HEADER *)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return nullptr;
    for (IMAGE_IMPORT_DESCRIPTOR *d = (IMAGE_IMPORT_DESCRIPTOR *)(base + dir.VirtualAddress); d->Name; d++) {
        // Two parallel arrays: the loader overwrites FirstThunk with function addresses, while
        // OriginalFirstThunk still leads to the names. Both pointers advance together, so the
        // matching name's index gives the slot to patch.
        IMAGE_THUNK_DATA *names = (IMAGE_THUNK_DATA *)(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        IMAGE_THUNK_DATA *slots = (IMAGE_THUNK_DATA *)(base + d->FirstThunk);
        for (; names->u1.AddressOfData; names++, slots++) {
            // An import by ordinal has no name to compare; its value is a number, not an offset to
            // follow.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            IMAGE_IMPORT_BY_NAME *byName = (IMAGE_IMPORT_BY_NAME *)(base + names->u1.AddressOfData);
            if (strcmp((const char *)byName->Name, function) == 0) return (void **)&slots->u1.Function;
        }
    }
    return nullptr;
}

bool WATCH_SET_FILE_TIME()
{
    g_setFileTimeCalls.clear();
    // A non-null pointer also means the hook is installed. Reading the slot a second time would
    // save the hook as the real function, and it would then call itself without end.
    if (g_realSetFileTime) return true;
    void **slot = IMPORT_SLOT(GetModuleHandleA(nullptr), "SetFileTime");
    if (!slot) return false;
    DWORD was = 0;
    // The import table may be read-only once loaded, so the page is made writable for the swap and
    // its former protection put back afterwards.
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return false;
    g_realSetFileTime = (SET_FILE_TIME_FN)*slot;
    *slot = (void *)RECORDING_SET_FILE_TIME;
    VirtualProtect(slot, sizeof *slot, was, &was);
    return true;
}

FILETIME UTC_FILETIME(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME s = MAKE_TIME(year, month, day, hour, minute, second);
    FILETIME f = {};
    SystemTimeToFileTime(&s, &f);
    return f;
}

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
// High 1 and low 5 give 4294967301.
uint64_t TICKS(const FILETIME &t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; }

uint64_t UTC_TICKS(const SYSTEMTIME &utc)
{
    FILETIME f = {};
    SystemTimeToFileTime(&utc, &f);
    return TICKS(f);
}

std::string MODIFIED_TEXT(const SYSTEMTIME &local)
{
    char d[64] = "", h[64] = "";
    GetDateFormatA(0, DATE_SHORTDATE, &local, nullptr, d, sizeof d);
    GetTimeFormatA(0, TIME_NOSECONDS | TIME_FORCE24HOURFORMAT, &local, nullptr, h, sizeof h);
    return std::string(d) + "  " + h;
}

SYSTEMTIME LOCAL_OF(const FILETIME &t)
{
    SYSTEMTIME utc = {}, local = {};
    FileTimeToSystemTime(&t, &utc);
    // The null zone means the current one. Daylight saving is decided by the date being converted,
    // so a July time read in January still gets the summer offset.
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return local;
}

std::string SHOW_TIME(const SYSTEMTIME &t)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
             t.wSecond, t.wMilliseconds);
    return buf;
}

std::string SHOW_TIME(const FILETIME &t)
{
    SYSTEMTIME s = {};
    FileTimeToSystemTime(&t, &s);
    return SHOW_TIME(s) + " UTC";
}

FILE_TIMES READ_TIMES(const std::string &path)
{
    FILE_TIMES t = {};
    // Backup semantics lets the same call open a folder as well as a file.
    HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
    // A failed open is reported as a test failure and all three times come back zero; the test
    // itself goes on.
    if (h == INVALID_HANDLE_VALUE) return t;
    EXPECT_TRUE(GetFileTime(h, &t.creation, &t.access, &t.write)) << path;
    CloseHandle(h);
    return t;
}

FILETIME FOUND_WRITE_TIME(const std::string &path)
{
    WIN32_FIND_DATAA found = {};
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    EXPECT_NE(search, INVALID_HANDLE_VALUE) << path;
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
    return found.ftLastWriteTime;
}

void SET_TIMES(const std::string &path, const FILE_TIMES &t)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // Read-only is taken off only while the times are set, then the full original attributes are
    // restored. A zero time in t leaves that time of the file unchanged.
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetFileTime(h, &t.creation, &t.access, &t.write)) << path;
    CloseHandle(h);
    if (readOnly) SetFileAttributesA(path.c_str(), attributes);
}

std::string MAKE_STAMPED_FILE(const std::string &folder, const std::string &name, const FILE_TIMES &t)
{
    std::string path = folder + name;
    // The content goes in first, because writing it afterwards would move the last-write time. The
    // folder must end in a backslash, as the name is simply appended.
    WRITE_BYTES(path, "stamp me");
    SET_TIMES(path, t);
    return path;
}

bool CREATION_TIME_KEPT(const std::string &folder)
{
    // Three different times, so a file system that answers with the write time in place of the
    // creation time cannot pass by coincidence.
    FILE_TIMES wanted = {UTC_FILETIME(2001, 2, 3, 4, 5, 6), UTC_FILETIME(2002, 3, 4, 5, 6, 7),
                         UTC_FILETIME(2003, 4, 5, 6, 7, 8)};
    std::string path = MAKE_STAMPED_FILE(folder, "creation_probe.tmp", wanted);
    FILE_TIMES seen = READ_TIMES(path);
    DeleteFileA(path.c_str());
    return TICKS(seen.creation) == TICKS(wanted.creation);
}

FILETIME KEPT_WRITE_TIME(const std::string &folder, const FILETIME &t)
{
    std::string path = MAKE_STAMPED_FILE(folder, "write_probe.tmp", {t, t, t});
    FILETIME kept = READ_TIMES(path).write;
    DeleteFileA(path.c_str());
    return kept;
}

bool READ_ONLY_IS_WRITABLE(const std::string &folder)
{
    std::string path = folder + "readonly_probe.tmp";
    WRITE_BYTES(path, "probe");
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // Tries a real open instead of judging by attributes or user. Read-only is cleared afterwards
    // because DeleteFileA refuses a read-only file.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    bool writable = h != INVALID_HANDLE_VALUE;
    if (writable) CloseHandle(h);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return writable;
}

std::string SLOT_SETTINGS(const std::vector<std::string> &paths, const char *date, const char *time,
                          const char *setCreated)
{
    std::string text = "[Collection 1]\r\nzvName=Stamped\r\n";
    text += std::string("zvDate=") + date + "\r\nzvTime=" + time + "\r\nzvSetC=" + setCreated + "\r\n";
    // Keys count from 1 while the vector counts from 0: paths[0] becomes F1.
    for (size_t i = 0; i < paths.size(); i++) text += "F" + std::to_string(i + 1) + "=" + paths[i] + "\r\n";
    return text;
}

void SET_STAMP_QUIETLY(const SYSTEMTIME &date, const SYSTEMTIME &time)
{
    EXPECT_TRUE(SendMessageA(ITEM(IDC_DATE), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&date));
    EXPECT_TRUE(SendMessageA(ITEM(IDC_TIME), DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&time));
}

void SET_CHECK_QUIETLY(int state) { SendMessageA(ITEM(IDC_SET_CREATED), BM_SETCHECK, (WPARAM)state, 0); }

HELD_FILE HOLD_HERE(const std::string &path)
{
    HELD_FILE held;
    // Share mode 0 makes later opens for reading or writing fail until RELEASE. HELD_FILE has no
    // destructor, so the caller must release it.
    held.handle = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(held.handle, INVALID_HANDLE_VALUE) << path;
    return held;
}

HELD_FILE HOLD_SHARING_HERE(const std::string &path)
{
    HELD_FILE held;
    held.handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(held.handle, INVALID_HANDLE_VALUE) << path;
    return held;
}

HELD_FILE HOLD_IN_CHILD(const std::string &path)
{
    HELD_FILE held;
    std::string readyName = UNIQUE_NAME("ready"), releaseName = UNIQUE_NAME("release");
    // Both events exist before the child starts, so it can open them by name. They are
    // manual-reset and stay signalled even if set before the other side waits.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
    held.release = CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str());
    SetEnvironmentVariableA(HOLD_PATH, path.c_str());
    SetEnvironmentVariableA(HOLD_READY, readyName.c_str());
    SetEnvironmentVariableA(HOLD_RELEASE, releaseName.c_str());
    PROCESS_INFORMATION pi;
    bool started = START_SELF(pi);
    // The child received its own copy of the environment at start. Clearing the variables here
    // keeps copies started later from holding the file too.
    SetEnvironmentVariableA(HOLD_PATH, nullptr);
    SetEnvironmentVariableA(HOLD_READY, nullptr);
    SetEnvironmentVariableA(HOLD_RELEASE, nullptr);
    EXPECT_TRUE(started) << "child could not start: " << GetLastError();
    if (started) {
        CloseHandle(pi.hThread);
        held.process = pi.hProcess;
        // Waiting on the process as well makes a child that exits early fail the test at once
        // instead of after the full timeout.
        HANDLE either[2] = {ready, pi.hProcess};
        EXPECT_EQ(WaitForMultipleObjects(2, either, FALSE, CHILD_WAIT_MS), WAIT_OBJECT_0)
            << "the child did not get hold of " << path;
    }
    CloseHandle(ready);
    return held;
}

void RELEASE(HELD_FILE &held)
{
    // Members are reset as they are closed, so a second call finds nothing to do.
    if (held.handle != INVALID_HANDLE_VALUE) CloseHandle(held.handle);
    held.handle = INVALID_HANDLE_VALUE;
    if (held.process) {
        SetEvent(held.release);
        // Waits for the child to end, not just for the signal to be sent, so its handle on the
        // file is normally gone when this returns.
        WaitForSingleObject(held.process, CHILD_WAIT_MS);
        CloseHandle(held.process);
        held.process = nullptr;
    }
    if (held.release) CloseHandle(held.release);
    held.release = nullptr;
}

int HOLD_FILE_FOR_PARENT()
{
    char path[MAX_PATH] = "", readyName[96] = "", releaseName[96] = "";
    // In an ordinary run the variable is absent and the program goes on to its tests. Past this
    // point the function never returns: it exits with 2 if the file cannot be opened, 3 if an
    // event cannot, and 0 after holding it.
    if (!GetEnvironmentVariableA(HOLD_PATH, path, sizeof path)) return 0;
    GetEnvironmentVariableA(HOLD_READY, readyName, sizeof readyName);
    GetEnvironmentVariableA(HOLD_RELEASE, releaseName, sizeof releaseName);
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) ExitProcess(2);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName);
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, releaseName);
    if (!ready || !release) ExitProcess(3);
    // Signalled only once the file is open, since the parent takes this as proof of the hold.
    SetEvent(ready);
    WaitForSingleObject(release, HOLD_LIMIT_MS);
    CloseHandle(file);
    ExitProcess(0);
}

// The header's extern declarations give these constants external linkage; a namespace-scope const
// would otherwise be private to this file.
const char CONFIRM[] = "Set given date and time to the file(s) in selected collection?";
const char ACTIVE[] = "File is active!";
// Computed during start-up by a function call, so other files' static initializers cannot rely on
// it being filled yet.
const FILE_TIMES OLD = {UTC_FILETIME(2001, 2, 3, 4, 5, 6), UTC_FILETIME(2002, 3, 4, 5, 6, 7),
                        UTC_FILETIME(2003, 4, 5, 6, 7, 8)};

std::string BOX(const std::string &caption, const std::string &text) { return caption + " | " + text; }
std::string FAILURE_BOX(const std::string &path) { return BOX(ACTIVE, "Could not set date and time to " + path); }

// Reads the harness's record without emptying it, so boxes from earlier steps appear again on the
// next call.
std::vector<std::string> BOXES_SEEN()
{
    std::vector<std::string> seen;
    for (const SEEN_BOX &b : g_boxesSeen) seen.push_back(BOX(b.caption, b.text) + (b.expected ? "" : " (unanswered)"));
    return seen;
}

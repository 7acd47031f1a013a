// Loading and saving the settings file with the platform's file calls. A
// save never leaves a half-written settings file: the text goes to a
// temporary file of this process beside the file, is flushed to the disk,
// and then replaces the old file in one step. The file a link points to is
// the one saved, and it keeps its links, attributes and permissions. Paths
// of any length are used whole (the \\?\ form past the old 260-character
// limit). Copies of the program on one machine take turns through a named
// lock.
#include "ini.h"
#include "winhelp_win.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <windows.h>
#include <aclapi.h>

namespace {

typedef std::wstring WidePath;

constexpr DWORD LOCK_WAIT_MS = 30000;
constexpr size_t SHORT_PATH = 240;

WidePath WIDE(const char *s) { return WIDE_TEXT(CP_ACP, s ? s : ""); }

// The path as the wide calls take it: long full paths in the \\?\ form,
// which has no length limit (room is left for the temporary's suffix).
WidePath WIDE_PATH(const char *path)
{
    WidePath w = WIDE(path);
    if (w.size() < SHORT_PATH || w.compare(0, 4, L"\\\\?\\") == 0) return w;
    if (w.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + w.substr(2);
    if (w.size() > 2 && w[1] == L':' && w[2] == L'\\') return L"\\\\?\\" + w;
    return w;
}

// The file itself when path is a symbolic link or passes through a link or
// junction: saving there keeps the link, and the file it points to is the
// one written. A path that does not exist (yet) stays as it is.
WidePath TARGET_PATH(const char *path)
{
    WidePath w = WIDE_PATH(path);
    HANDLE h = CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return w;
    WidePath final(32768, L'\0');
    DWORD n = GetFinalPathNameByHandleW(h, &final[0], (DWORD)final.size(), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(h);
    if (n == 0 || n >= final.size()) return w;
    final.resize(n);
    return final;
}

std::wstring PROCESS_SUFFIX() { return std::to_wstring(GetCurrentProcessId()); }

BOOL WRITE_ALL(HANDLE h, const std::string &s)
{
    size_t done = 0;
    while (done < s.size()) {
        DWORD chunk = s.size() - done > 0x10000000 ? 0x10000000 : (DWORD)(s.size() - done), put = 0;
        if (!WriteFile(h, s.data() + done, chunk, &put, nullptr) || put == 0) return FALSE;
        done += put;
    }
    return TRUE;
}

void STAMP_FROM(const BY_HANDLE_FILE_INFORMATION &fi, IniStamp &stamp)
{
    stamp.exists = true;
    stamp.size = (uint64_t)fi.nFileSizeHigh << 32 | fi.nFileSizeLow;
    stamp.writeTime = FILETIME_TICKS(fi.ftLastWriteTime);
    stamp.volume = fi.dwVolumeSerialNumber;
    stamp.fileId = (uint64_t)fi.nFileIndexHigh << 32 | fi.nFileIndexLow;
}

DWORD LINK_COUNT(const WidePath &path)
{
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION fi;
    DWORD links = GetFileInformationByHandle(h, &fi) ? fi.nNumberOfLinks : 1;
    CloseHandle(h);
    return links;
}

// Puts from in the place of to in one move. A file that another process
// has open for a moment (a copy of the program reading it, a virus scanner
// or indexer; under Wine any open handle at all) refuses the move: it is
// tried again for up to 1 s before the save counts as failed.
bool MOVE_INTO_PLACE(const WidePath &from, const WidePath &to)
{
    for (int tries = 0;; tries++) {
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        DWORD e = GetLastError();
        if (tries >= 50 || (e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION)) return false;
        Sleep(20);
    }
}

// Whether two files carry the same access list; one that cannot be read
// counts as the same (there is nothing known to keep).
bool SAME_ACCESS(const WidePath &a, const WidePath &b)
{
    PACL aclA = nullptr, aclB = nullptr;
    PSECURITY_DESCRIPTOR sdA = nullptr, sdB = nullptr;
    bool same = true;
    if (GetNamedSecurityInfoW(a.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &aclA, nullptr,
                              &sdA) == ERROR_SUCCESS &&
        GetNamedSecurityInfoW(b.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &aclB, nullptr,
                              &sdB) == ERROR_SUCCESS) {
        if (!aclA || !aclB) same = aclA == aclB;
        else same = aclA->AclSize == aclB->AclSize && memcmp(aclA, aclB, aclA->AclSize) == 0;
    }
    if (sdA) LocalFree(sdA);
    if (sdB) LocalFree(sdB);
    return same;
}

// Puts text into an existing file object in place, flushed.
bool WRITE_INTO(const WidePath &path, const std::string &text)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = WRITE_ALL(h, text) && SetEndOfFile(h) && FlushFileBuffers(h);
    if (!CloseHandle(h)) ok = false;
    return ok;
}

bool READ_WHOLE(const WidePath &path, std::string &bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got = 0;
    BOOL ok;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr)) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    return ok != 0;
}

bool SAME_FILE(const WidePath &a, const WidePath &b)
{
    BY_HANDLE_FILE_INFORMATION fa, fb;
    for (int k = 0; k < 2; k++) {
        HANDLE h = CreateFileW((k ? b : a).c_str(), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        BOOL ok = GetFileInformationByHandle(h, k ? &fb : &fa);
        CloseHandle(h);
        if (!ok) return false;
    }
    return fa.dwVolumeSerialNumber == fb.dwVolumeSerialNumber && fa.nFileIndexHigh == fb.nFileIndexHigh &&
           fa.nFileIndexLow == fb.nFileIndexLow;
}

// A second name of the original file object left by a save killed after the
// new text took the file's name: the original (with the file's links and
// permissions) takes the complete text now under the name, and the name back.
void TAKE_BACK(const WidePath &old, const WidePath &target)
{
    std::string text;
    if (!SAME_FILE(old, target) && READ_WHOLE(target, text) && WRITE_INTO(old, text) && MOVE_INTO_PLACE(old, target))
        return;
    SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(old.c_str());
}

// Removes what saves killed half-way left beside the file: temporaries of
// any process, and second names of the original file object (which first
// take back the file's name). Only called while holding the lock, so no
// live save of a copy of the program owns them.
void SWEEP_LEFTOVERS(const WidePath &target)
{
    size_t slash = target.rfind(L'\\');
    WidePath folder = slash == WidePath::npos ? WidePath() : target.substr(0, slash + 1);
    WidePath base = slash == WidePath::npos ? target : target.substr(slash + 1);
    for (const wchar_t *kind : {L".~tmp", L".~old"}) {
        WIN32_FIND_DATAW found;
        HANDLE h = FindFirstFileW((target + kind + L"*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            WidePath name = found.cFileName, rest = name.substr(std::min(name.size(), base.size() + 5));
            bool ours = name.size() > base.size() + 5 && rest.find_first_not_of(L"0123456789") == WidePath::npos;
            if (!ours || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
            if (kind[2] == L'o' && GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
                TAKE_BACK(folder + name, target);
                continue;
            }
            SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW((folder + name).c_str());
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
}

// A name for the lock of one settings file: the same file reached by the
// same path (after links) gives the same name in every copy of the program.
WidePath LOCK_NAME(const WidePath &target)
{
    WidePath upper = target;
    if (!upper.empty()) CharUpperBuffW(&upper[0], (DWORD)upper.size());
    uint64_t h = 14695981039346656037ull;
    for (wchar_t c : upper) {
        h ^= (uint16_t)c;
        h *= 1099511628211ull;
    }
    wchar_t hex[17];
    for (int i = 15; i >= 0; i--, h >>= 4) hex[i] = L"0123456789abcdef"[h & 15];
    hex[16] = 0;
    return WidePath(L"Local\\zelvane-settings-") + hex;
}

} // namespace

ReadResult INI_STAMP_OF(const char *path, IniStamp &stamp)
{
    stamp = IniStamp();
    HANDLE h = path ? CreateFileW(WIDE_PATH(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                    : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? READ_MISSING : READ_UNREADABLE;
    BY_HANDLE_FILE_INFORMATION fi;
    int ok = GetFileInformationByHandle(h, &fi);
    CloseHandle(h);
    if (!ok) return READ_UNREADABLE;
    STAMP_FROM(fi, stamp);
    return READ_OK;
}

ReadResult LOAD_WHOLE_FILE(const char *path, std::string &bytes, IniStamp *stamp)
{
    bytes.clear();
    if (stamp) *stamp = IniStamp();
    if (!path) return READ_UNREADABLE;
    HANDLE h = CreateFileW(WIDE_PATH(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? READ_MISSING : READ_UNREADABLE;
    }
    BY_HANDLE_FILE_INFORMATION before;
    BOOL known = GetFileInformationByHandle(h, &before);
    if (known) bytes.reserve((size_t)((uint64_t)before.nFileSizeHigh << 32 | before.nFileSizeLow));
    char buf[65536];
    DWORD got = 0;
    BOOL ok;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, nullptr)) && got > 0) bytes.append(buf, got);
    BY_HANDLE_FILE_INFORMATION after;
    if (ok && stamp && known && GetFileInformationByHandle(h, &after) &&
        CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime) == 0)
        STAMP_FROM(after, *stamp);
    CloseHandle(h);
    if (!ok) bytes.clear();
    return ok ? READ_OK : READ_UNREADABLE;
}

int SAVE_WHOLE_FILE(const char *path, const std::string &text)
{
    if (!path || !*path) return 0;
    WidePath target = TARGET_PATH(path);
    // Windows refuses to move over a read-only file, Wine does not (for root
    // or anyone): a settings file the user made read-only is never replaced.
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return 0;
    WidePath tmp = target + L".~tmp" + PROCESS_SUFFIX();
    // A temporary left read-only by an earlier failure must not block every save.
    SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BOOL ok = WRITE_ALL(h, text) && FlushFileBuffers(h);
    if (!CloseHandle(h)) ok = FALSE;
    if (!ok) {
        DeleteFileW(tmp.c_str());
        return 0;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!MOVE_INTO_PLACE(tmp, target)) {
            DeleteFileW(tmp.c_str());
            return 0;
        }
        return 1;
    }

    // A file with other names (hard links), or whose access list a new file
    // does not get (a restrictive one; under Wine, a mode such as 600):
    // the original file object must take the new text, under a second name
    // taken before the new text takes the file's name in one move; then it
    // takes the name back. The name shows a complete text at every moment.
    // (ReplaceFile would keep the access list, but it moves the old file
    // away first: a kill in between would leave no settings file.)
    bool keepObject = LINK_COUNT(target) > 1 || !SAME_ACCESS(target, tmp);
    WidePath old = target + L".~old" + PROCESS_SUFFIX();
    bool haveOld = false;
    if (keepObject) {
        SetFileAttributesW(old.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(old.c_str());
        haveOld = CreateHardLinkW(old.c_str(), target.c_str(), nullptr) != 0;
    }
    if (!MOVE_INTO_PLACE(tmp, target)) {
        DeleteFileW(tmp.c_str());
        if (haveOld) DeleteFileW(old.c_str());
        return 0;
    }
    if (haveOld && (!WRITE_INTO(old, text) || !MOVE_INTO_PLACE(old, target)))
        DeleteFileW(old.c_str());
    // The new file takes over the old one's hidden and system marks.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    DWORD now = GetFileAttributesW(target.c_str());
    if ((attributes & kept) && now != INVALID_FILE_ATTRIBUTES && (now & kept) != (attributes & kept))
        SetFileAttributesW(target.c_str(), (attributes & (kept | FILE_ATTRIBUTE_ARCHIVE)) | FILE_ATTRIBUTE_ARCHIVE);
    return 1;
}

std::string INI_TEMP_PATH(const char *path)
{
    return std::string(path ? path : "") + ".~tmp" + std::to_string(GetCurrentProcessId());
}

IniLock INI_LOCK_FILE(const char *path)
{
    WidePath target = TARGET_PATH(path);
    HANDLE m = CreateMutexW(nullptr, FALSE, LOCK_NAME(target).c_str());
    if (!m) return nullptr;
    DWORD r = WaitForSingleObject(m, LOCK_WAIT_MS);
    // An abandoned lock belonged to a copy that ended during its save.
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) {
        CloseHandle(m);
        return nullptr;
    }
    SWEEP_LEFTOVERS(target);
    return m;
}

IniLock INI_LOCK_PART(const char *path, const char *part, uint32_t waitMs, const std::function<void()> &waiting)
{
    WidePath name = LOCK_NAME(TARGET_PATH(path)) + L"-" + WIDE(part);
    HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!m) return nullptr;
    constexpr DWORD SLICE_MS = 50;
    ULONGLONG start = GetTickCount64();
    for (bool first = true;; first = false) {
        ULONGLONG waited = GetTickCount64() - start;
        DWORD slice = first ? 0 : SLICE_MS;
        if (waitMs != INI_WAIT_FOREVER) slice = (DWORD)std::min<ULONGLONG>(slice, waitMs > waited ? waitMs - waited : 0);
        DWORD r = WaitForSingleObject(m, slice);
        // An abandoned lock belonged to a copy that ended while it held it.
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return m;
        if (r != WAIT_TIMEOUT || (!first && waitMs != INI_WAIT_FOREVER && GetTickCount64() - start >= waitMs)) {
            CloseHandle(m);
            return nullptr;
        }
        if (waiting) waiting();
    }
}

void INI_UNLOCK_FILE(IniLock lock)
{
    if (!lock) return;
    ReleaseMutex((HANDLE)lock);
    CloseHandle((HANDLE)lock);
}

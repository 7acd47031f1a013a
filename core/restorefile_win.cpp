// Loading and saving the restore file with the platform's file calls. A save
// never leaves half a restore file: the text goes to a temporary file in the
// same folder, is flushed to the disk, and then replaces the old file in one
// move.
#include "restorefile.h"
#include <string>
#include <windows.h>

int RESTORE_FILE_LOAD(const std::string &path, std::string &bytes)
{
    bytes.clear();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? 1 : 0;
    }
    char buf[65536];
    DWORD got = 0;
    BOOL ok;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, NULL)) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    if (!ok) bytes.clear();
    return ok ? 1 : 0;
}

static BOOL WRITE_ALL(HANDLE h, const std::string &s)
{
    size_t done = 0;
    while (done < s.size()) {
        DWORD chunk = s.size() - done > 0x10000000 ? 0x10000000 : (DWORD)(s.size() - done), put = 0;
        if (!WriteFile(h, s.data() + done, chunk, &put, NULL) || put == 0) return FALSE;
        done += put;
    }
    return TRUE;
}

int RESTORE_FILE_SAVE(const std::string &path, const std::string &bytes)
{
    // A temporary of this process: copies of the program never share one.
    std::string tmp = path + ".~tmp" + std::to_string(GetCurrentProcessId());
    // A temporary left read-only by an earlier failure must not block every save.
    SetFileAttributesA(tmp.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BOOL ok = WRITE_ALL(h, bytes) && FlushFileBuffers(h);
    if (!CloseHandle(h)) ok = FALSE;
    // A restore file another process has open for a moment (a copy of the
    // program reading it; under Wine any open handle at all) refuses the
    // move: it is tried again for up to 1 s.
    for (int tries = 0; ok; tries++) {
        if (MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
        DWORD e = GetLastError();
        if (tries >= 50 || (e != ERROR_ACCESS_DENIED && e != ERROR_SHARING_VIOLATION)) ok = FALSE;
        else Sleep(20);
    }
    if (!ok) {
        DeleteFileA(tmp.c_str());
        return 0;
    }
    return 1;
}

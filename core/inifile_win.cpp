// Loading and saving the settings file with the platform's file calls. A
// save never leaves a half-written settings file: the text goes to a
// temporary file in the same folder, is flushed to the disk, and then
// replaces the old file in one move.
#include "ini.h"
#include <string>
#include <windows.h>

int INI_LOAD(INI_FILE &ini, const char *path)
{
    HANDLE h = path ? CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL)
                    : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) {
        INI_PARSE(ini, std::string());
        return 0;
    }
    std::string bytes;
    char buf[65536];
    DWORD got = 0;
    BOOL ok;
    while ((ok = ReadFile(h, buf, sizeof buf, &got, NULL)) && got > 0) bytes.append(buf, got);
    CloseHandle(h);
    if (!ok) bytes.clear();
    INI_PARSE(ini, bytes);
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

int INI_SAVE(const INI_FILE &ini, const char *path)
{
    if (!path || !*path) return 0;
    // Windows refuses to move over a read-only file, Wine does not (for root
    // or anyone): a settings file the user made read-only is never replaced.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return 0;
    std::string tmp = INI_TEMP_PATH(path);
    // A temporary left read-only by an earlier failure must not block every save.
    SetFileAttributesA(tmp.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BOOL ok = WRITE_ALL(h, INI_TEXT(ini)) && FlushFileBuffers(h);
    if (!CloseHandle(h)) ok = FALSE;
    if (ok) ok = MoveFileExA(tmp.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DeleteFileA(tmp.c_str());
        return 0;
    }
    // The new file takes over the old one's hidden and system marks.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kept))
        SetFileAttributesA(path, (attributes & (kept | FILE_ATTRIBUTE_ARCHIVE)) | FILE_ATTRIBUTE_ARCHIVE);
    return 1;
}

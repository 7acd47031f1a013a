// The Unix side of a Wine run, for tests and benchmarks that must make what
// the Windows calls cannot (names that differ only in case, symbolic links)
// or cannot make fast (folders of many thousand files). Header-only, so the
// benchmarks, one source file each, can use it too.
#pragma once
#include <windows.h>
#include <string>

// The Unix path of a Windows path; empty when not under Wine.
inline std::string UNIX_PATH(const std::string &windowsPath)
{
    typedef char *(CDECL * UNIX_NAME)(LPCWSTR);
    static UNIX_NAME toUnix = (UNIX_NAME)(void *)GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (!toUnix) return std::string();
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
    char *unixName = toUnix(wide);
    if (!unixName) return std::string();
    std::string result = unixName;
    HeapFree(GetProcessHeap(), 0, unixName);
    return result;
}

// The Unix side of a Wine run, for tests and benchmarks that must make what
// the Windows calls cannot (names that differ only in case, symbolic links)
// or cannot make fast (folders of many thousand files). Header-only, so the
// benchmarks, one source file each, can use it too.
#pragma once
#include <windows.h>
#include <cstdio>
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

// Runs a script in the Unix shell, in the given folder (a Windows path), and
// waits for its end, at most waitMs. The script goes through a file of its
// own in the temporary folder, so no quoting of a command line is needed
// and the folder gets nothing but what the script makes. A Unix child's
// process handle is signalled at once, so the script leaves its exit status
// in a mark file when done. True when it ran and ended with status 0; false
// when not under Wine or when it failed or did not end in time.
inline bool UNIX_SHELL(const std::string &folder, const std::string &script, DWORD waitMs = 10000)
{
    static unsigned s_runs = 0;
    std::string unixFolder = UNIX_PATH(folder);
    if (unixFolder.empty()) return false;
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    std::string base = std::string(temp) + "zelvan_shell_" + std::to_string(GetCurrentProcessId()) + "_" +
                       std::to_string(++s_runs);
    std::string file = base + ".sh", mark = base + ".done";
    std::string unixMark = UNIX_PATH(mark);
    FILE *f = fopen(file.c_str(), "wb");
    if (!f) return false;
    std::string text = "( cd '" + unixFolder + "' && {\n" + script + "\n} ); echo $? > '" + unixMark + ".part' && mv '" +
                       unixMark + ".part' '" + unixMark + "'\n";
    bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
    if (fclose(f) != 0 || !written) return false;
    std::string line = "Z:\\bin\\sh \"" + UNIX_PATH(file) + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    bool started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi) != 0;
    if (started) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    for (DWORD waited = 0; started && waited < waitMs && GetFileAttributesA(mark.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += 10)
        Sleep(10);
    int status = -1;
    if (FILE *m = fopen(mark.c_str(), "rb")) {
        if (fscanf(m, "%d", &status) != 1) status = -1;
        fclose(m);
    }
    DeleteFileA(mark.c_str());
    DeleteFileA(file.c_str());
    return status == 0;
}

// zlaunch.exe COMMAND LINE...: starts a program the way a console shell
// starts a window-subsystem program without redirection: no standard handles
// handed over, the console left to the program to attach to. Waits for it
// and ends with its exit code.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>

int main()
{
    // The command line after this program's own name, as it was given.
    const char *line = GetCommandLineA();
    bool quoted = false;
    while (*line && (quoted || (*line != ' ' && *line != '\t'))) {
        if (*line == '"') quoted = !quoted;
        line++;
    }
    while (*line == ' ' || *line == '\t') line++;
    if (!*line) {
        fprintf(stderr, "usage: zlaunch.exe PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    std::string command = line;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;   // all three null
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        fprintf(stderr, "cannot start %s (error %lu)\n", command.c_str(), GetLastError());
        return 2;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return (int)code;
}

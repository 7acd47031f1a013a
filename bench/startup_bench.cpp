// Start-up: from process start to the main window shown, zelvan.exe against
// minimal_dialog.exe (an in-memory dialog with the same resources and
// manifest, nothing else), in turns within one run so the machine's drift
// touches both alike. Each program starts from a folder of its own with no
// settings file, the launcher polls until a visible top-level window of the
// new process exists, then closes it. Prints each round and the medians.
// Usage: startup_bench.exe [ROUNDS]   (zelvan.exe and minimal_dialog.exe
// beside this program)
#include "bench_support.h"
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct FOUND { DWORD pid; HWND window; };

BOOL CALLBACK FIND_SHOWN(HWND w, LPARAM p)
{
    FOUND *f = (FOUND *)p;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == f->pid && IsWindowVisible(w) && !GetWindow(w, GW_OWNER)) { f->window = w; return FALSE; }
    return TRUE;
}

std::string HERE()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p = path;
    return p.substr(0, p.rfind('\\') + 1);
}

// A private folder holding one copy of the program.
std::string PREPARE(const std::string &exe)
{
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    std::string dir = std::string(temp) + "zelvan-startup-" + std::to_string(GetCurrentProcessId()) + "-" + exe;
    CreateDirectoryA(dir.c_str(), nullptr);
    std::string target = dir + "\\" + exe;
    if (!CopyFileA((HERE() + exe).c_str(), target.c_str(), FALSE)) {
        fprintf(stderr, "cannot copy %s to %s\n", exe.c_str(), dir.c_str());
        exit(1);
    }
    return target;
}

// Milliseconds from CreateProcess to the first visible top-level window.
double START_TO_SHOWN(const std::string &exe)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string commandLine = "\"" + exe + "\"";
    std::string dir = exe.substr(0, exe.rfind('\\'));
    double start = SECONDS_NOW();
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
        fprintf(stderr, "cannot start %s\n", exe.c_str());
        exit(1);
    }
    FOUND f = {pi.dwProcessId, nullptr};
    while (!f.window) {
        EnumWindows(FIND_SHOWN, (LPARAM)&f);
        if (!f.window) Sleep(0);
        if (SECONDS_NOW() - start > 30) { fprintf(stderr, "%s showed no window in 30 s\n", exe.c_str()); exit(1); }
    }
    double shown = SECONDS_NOW();
    PostMessageA(f.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return (shown - start) * 1000;
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 15;
    std::string zelvan = PREPARE("zelvan.exe"), minimal = PREPARE("minimal_dialog.exe");
    START_TO_SHOWN(zelvan);    // warm-up: files in the page cache, the server's tables
    START_TO_SHOWN(minimal);
    std::vector<double> z, m, ratio;
    printf("round  zelvan.exe  minimal_dialog.exe  ratio\n");
    for (int i = 1; i <= rounds; ++i) {
        z.push_back(START_TO_SHOWN(zelvan));
        m.push_back(START_TO_SHOWN(minimal));
        ratio.push_back(z.back() / m.back());
        printf("%5d  %7.1f ms  %14.1f ms  %5.2f\n", i, z.back(), m.back(), ratio.back());
    }
    auto range = [](std::vector<double> v) { std::sort(v.begin(), v.end()); return std::make_pair(v.front(), v.back()); };
    printf("median: zelvan.exe %.1f ms, minimal_dialog.exe %.1f ms, ratio %.2f (range %.2f-%.2f)\n", MEDIAN(z), MEDIAN(m),
           MEDIAN(ratio), range(ratio).first, range(ratio).second);
    return 0;
}

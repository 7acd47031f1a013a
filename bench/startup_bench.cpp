// Start-up: from process start to the main window shown, zelvan.exe against
// minimal_dialog.exe (an in-memory dialog with the same resources and
// manifest, nothing else), in turns within one run so the machine's drift
// touches both alike. Each program starts from a folder of its own with no
// settings file. Shown means what the user sees: a visible top-level window
// of the new process that is painted whole (neither it nor any of its
// controls has an update region left). The time it first became visible is
// kept too, for comparison with earlier figures. Prints each round and the
// medians.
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

BOOL CALLBACK FIND_UNPAINTED(HWND w, LPARAM p)
{
    if (IsWindowVisible(w) && GetUpdateRect(w, nullptr, FALSE)) { *(bool *)p = true; return FALSE; }
    return TRUE;
}

// The window and every one of its controls have been painted: no update
// region is left anywhere in it.
bool PAINTED(HWND w)
{
    if (GetUpdateRect(w, nullptr, FALSE)) return false;
    bool unpainted = false;
    EnumChildWindows(w, FIND_UNPAINTED, (LPARAM)&unpainted);
    return !unpainted;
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

struct TIMES { double visible, painted; };

// Milliseconds from CreateProcess to the first visible top-level window, and
// to that window painted whole. The paint is polled every millisecond, so
// the poll itself takes little from the program it waits for.
TIMES START_TO_SHOWN(const std::string &exe)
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
    double visible = SECONDS_NOW();
    while (!PAINTED(f.window)) {
        Sleep(1);
        if (SECONDS_NOW() - start > 30) { fprintf(stderr, "%s was not painted in 30 s\n", exe.c_str()); exit(1); }
    }
    double painted = SECONDS_NOW();
    PostMessageA(f.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return {(visible - start) * 1000, (painted - start) * 1000};
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 15;
    std::string zelvan = PREPARE("zelvan.exe"), minimal = PREPARE("minimal_dialog.exe");
    START_TO_SHOWN(zelvan);    // warm-up: files in the page cache, the server's tables
    START_TO_SHOWN(minimal);
    std::vector<double> zv, mv, zp, mp, visibleRatio, paintedRatio;
    printf("round  zelvan.exe visible/painted  minimal_dialog.exe visible/painted  ratio visible/painted\n");
    for (int i = 1; i <= rounds; ++i) {
        TIMES z = START_TO_SHOWN(zelvan), m = START_TO_SHOWN(minimal);
        zv.push_back(z.visible);
        zp.push_back(z.painted);
        mv.push_back(m.visible);
        mp.push_back(m.painted);
        visibleRatio.push_back(z.visible / m.visible);
        paintedRatio.push_back(z.painted / m.painted);
        printf("%5d  %7.1f / %7.1f ms  %14.1f / %7.1f ms  %5.2f / %5.2f\n", i, z.visible, z.painted, m.visible, m.painted,
               visibleRatio.back(), paintedRatio.back());
    }
    auto low = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    auto high = [](std::vector<double> v) { return *std::max_element(v.begin(), v.end()); };
    printf("median, painted: zelvan.exe %.1f ms, minimal_dialog.exe %.1f ms, ratio %.2f (rounds %.2f-%.2f)\n", MEDIAN(zp),
           MEDIAN(mp), MEDIAN(paintedRatio), low(paintedRatio), high(paintedRatio));
    printf("median, visible: zelvan.exe %.1f ms, minimal_dialog.exe %.1f ms, ratio %.2f (rounds %.2f-%.2f)\n", MEDIAN(zv),
           MEDIAN(mv), MEDIAN(visibleRatio), low(visibleRatio), high(visibleRatio));
    return 0;
}

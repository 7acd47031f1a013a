// Stamping 10,000 files through STAMP_FILE against the bare platform calls
// it cannot do without (existence test, exclusive open, SetFileTime, the
// times read back, close), in the same run and on the same files, rounds
// taken in turn. STAMP_FILE reads the main window's pickers, so the window
// is built in-process on a settings file in a fresh temporary folder.
#include "ui.h"
#include "bench_support.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>


namespace {

enum { FILE_COUNT = 10000, ROUNDS = 9 };

// The same calls STAMP_FILE makes on a file, with the stamp worked out once:
// the read-back of the times that were set is one of them.
int BARE_STAMP(const std::vector<std::string> &paths, const FILETIME &stamp)
{
    int failures = 0;
    FILETIME unchanged = {0, 0};
    for (const std::string &p : paths) {
        if (GetFileAttributesA(p.c_str()) == INVALID_FILE_ATTRIBUTES) { failures++; continue; }
        HANDLE h = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) { failures++; continue; }
        FILETIME creation, write;
        if (!SetFileTime(h, &stamp, &unchanged, &stamp) || !GetFileTime(h, &creation, nullptr, &write)) failures++;
        CloseHandle(h);
    }
    return failures;
}

int ENGINE_STAMP(const std::vector<std::string> &paths)
{
    int failures = 0;
    for (const std::string &p : paths)
        if (!STAMP_FILE(p, BST_CHECKED)) failures++;
    return failures;
}

double PER_FILE_US(double seconds) { return seconds * 1e6 / FILE_COUNT; }

} // namespace

int main()
{
    std::string folder = NEW_BENCH_FOLDER("stamp_bench");
    lstrcpynA(g_settingsPath, (folder + "zelvan.ini").c_str(), sizeof g_settingsPath);
    if (!CREATE_MAIN_WINDOW(GetModuleHandleA(nullptr))) {
        fprintf(stderr, "the main window could not be built\n");
        return 1;
    }
    SYSTEMTIME stampLocal = {2004, 3, 0, 17, 5, 20, 0, 0};
    SendDlgItemMessageA(g_hDlg, IDC_DATE, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&stampLocal);
    SendDlgItemMessageA(g_hDlg, IDC_TIME, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&stampLocal);

    std::vector<std::string> paths;
    for (int i = 0; i < FILE_COUNT; i++) paths.push_back(folder + "file" + std::to_string(i) + ".dat");
    if (!MAKE_BENCH_FILES(paths)) {
        fprintf(stderr, "could not create the files in %s\n", folder.c_str());
        return 1;
    }
    FILETIME stamp = {};
    LOCAL_STAMP_TO_FILETIME(stampLocal, stamp);
    // A failing file would open a message box that nobody answers: the bare
    // calls must succeed on every file before the engine runs.
    if (BARE_STAMP(paths, stamp) != 0) {
        fprintf(stderr, "some files cannot be stamped\n");
        return 1;
    }

    // Rounds in turn, each pair in the other order than the last, so that a
    // machine busy with something else weighs on both sides alike.
    std::vector<double> bare, engine, ratio;
    for (int round = 0; round < ROUNDS; round++) {
        double bareTime = 0, engineTime = 0;
        int failures = 0;
        for (int side = 0; side < 2; side++) {
            bool engineSide = (side == 0) == (round % 2 == 1);
            double t0 = SECONDS_NOW();
            failures += engineSide ? ENGINE_STAMP(paths) : BARE_STAMP(paths, stamp);
            (engineSide ? engineTime : bareTime) = SECONDS_NOW() - t0;
        }
        if (failures) {
            fprintf(stderr, "%d files failed in round %d\n", failures, round);
            return 1;
        }
        bare.push_back(bareTime);
        engine.push_back(engineTime);
        ratio.push_back(engineTime / bareTime);
        printf("round %2d: bare %.1f us, STAMP_FILE %.1f us per file, ratio %.3f\n", round + 1, PER_FILE_US(bareTime),
               PER_FILE_US(engineTime), ratio.back());
    }

    // The parts the engine adds per file, measured alone.
    double c0 = SECONDS_NOW();
    FILETIME sink = {};
    for (int i = 0; i < FILE_COUNT; i++) LOCAL_STAMP_TO_FILETIME(stampLocal, sink);
    double c1 = SECONDS_NOW();
    SYSTEMTIME read = {};
    HWND date = GetDlgItem(g_hDlg, IDC_DATE), time = GetDlgItem(g_hDlg, IDC_TIME);
    for (int i = 0; i < FILE_COUNT; i++) {
        SendMessageA(date, DTM_GETSYSTEMTIME, 0, (LPARAM)&read);
        SendMessageA(time, DTM_GETSYSTEMTIME, 0, (LPARAM)&read);
    }
    double c2 = SECONDS_NOW();
    // What the engine avoids by keeping the two handles.
    for (int i = 0; i < FILE_COUNT; i++) {
        SendDlgItemMessageA(g_hDlg, IDC_DATE, DTM_GETSYSTEMTIME, 0, (LPARAM)&read);
        SendDlgItemMessageA(g_hDlg, IDC_TIME, DTM_GETSYSTEMTIME, 0, (LPARAM)&read);
    }
    double c3 = SECONDS_NOW();

    printf("files per round:            %d, rounds: %d\n", FILE_COUNT, ROUNDS);
    printf("bare calls, per file:       median %.1f us, best %.1f us\n", PER_FILE_US(MEDIAN(bare)),
           PER_FILE_US(*std::min_element(bare.begin(), bare.end())));
    printf("STAMP_FILE, per file:       median %.1f us, best %.1f us\n", PER_FILE_US(MEDIAN(engine)),
           PER_FILE_US(*std::min_element(engine.begin(), engine.end())));
    printf("ratio STAMP_FILE / bare:    median of rounds %.3f (rounds %.3f-%.3f), of best times %.3f (goal: within 1.1)\n",
           MEDIAN(ratio), *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()),
           *std::min_element(engine.begin(), engine.end()) / *std::min_element(bare.begin(), bare.end()));
    printf("added per file:             conversion %.2f us, two picker reads %.2f us\n", PER_FILE_US(c1 - c0),
           PER_FILE_US(c2 - c1));
    printf("the same reads by control id (GetDlgItem each time): %.2f us\n", PER_FILE_US(c3 - c2));

    for (const std::string &p : paths) DeleteFileA(p.c_str());
    DeleteFileA(g_settingsPath);
    DestroyWindow(g_hDlg);
    RemoveDirectoryA(folder.c_str());
    return 0;
}

// Loads and saves every slot of a full settings file: 50 collections of
// 20,000 existing files each (20,000 small files in 20 folders, each slot
// naming all of them in an order of its own). Prints the time of each load
// (selecting the slot in the list, as a click does) and of each save, and
// checks that every slot shows 20,000 rows and that a save of an unedited
// slot gives back the file byte for byte.
#include "ui.h"
#include "filelist.h"
#include <algorithm>
#include "bench_support.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum { SLOTS = 50, FILES = 20000, PER_FOLDER = 1000 };

// What the modal loop would deliver meanwhile.
void PRINT_SPREAD(const char *what, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    double sum = 0;
    for (double x : t) sum += x;
    std::printf("%s: min %.2f s, median %.2f s, max %.2f s, total %.1f s\n", what, t.front(), t[t.size() / 2], t.back(), sum);
}

} // namespace

int main()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "zelvan_bench_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);

    double t = SECONDS_NOW();
    std::vector<std::string> files;
    for (int i = 0; i < FILES; i++) {
        std::string sub = folder + "d" + std::to_string(100 + i / PER_FOLDER).substr(1) + "\\";
        if (i % PER_FOLDER == 0) CreateDirectoryA(sub.c_str(), nullptr);
        files.push_back(sub + "f" + std::to_string(100000 + i).substr(1) + ".txt");
        if (!WRITE_ALL(files.back(), std::string((size_t)(i % 100), 'x'))) {
            std::printf("cannot create %s\n", files.back().c_str());
            return 1;
        }
    }
    std::printf("%d files created in %.1f s\n", FILES, SECONDS_NOW() - t);

    // Slot n names file (k * 7919 + n) mod 20000 under key F(k + 1): all of
    // them, each once, in an order of its own.
    std::string text;
    text.reserve(80u << 20);
    for (int slot = 1; slot <= SLOTS; slot++) {
        text += "[Collection " + std::to_string(slot) + "]\r\nzvName=Slot " + std::to_string(slot) +
                "\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n";
        for (int k = 0; k < FILES; k++)
            text += "F" + std::to_string(k + 1) + "=" + files[(size_t)(((long long)k * 7919 + slot) % FILES)] + "\r\n";
    }
    std::string settings = folder + "zelvan.ini";
    if (!WRITE_ALL(settings, text)) return 1;
    std::printf("settings file: %zu bytes, %d sections of %d file keys\n", text.size(), SLOTS, FILES);

    SetCurrentDirectoryA(folder.c_str());
    lstrcpynA(g_settingsPath, settings.c_str(), sizeof g_settingsPath);
    t = SECONDS_NOW();
    CREATE_MAIN_WINDOW(GetModuleHandleA(nullptr));
    BEGIN_MODAL(g_hDlg, MAINDLG_PROC);
    DRAIN_MESSAGES(g_hDlg);
    std::printf("start (50 names listed): %.2f s\n", SECONDS_NOW() - t);

    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS);
    std::vector<double> loads, saves;
    int wrong = 0;
    for (int i = 0; i < SLOTS; i++) {
        t = SECONDS_NOW();
        SendMessageA(list, LB_SETCURSEL, (WPARAM)i, 0);
        SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_COLLECTIONS, LBN_SELCHANGE), (LPARAM)list);
        DRAIN_MESSAGES(g_hDlg);
        loads.push_back(SECONDS_NOW() - t);
        bool rowsRight = g_fileCount == FILES;
        t = SECONDS_NOW();
        int32_t saved = SAVE_COLLECTION(i);
        SendMessageA(list, LB_SETCURSEL, (WPARAM)i, 0);
        DRAIN_MESSAGES(g_hDlg);
        saves.push_back(SECONDS_NOW() - t);
        bool same = saved && READ_ALL(settings) == text;
        if (!rowsRight || !same) wrong++;
        std::printf("slot %2d: load %.2f s (%d rows), save %.2f s, file %s\n", i + 1, loads.back(), g_fileCount,
                    saves.back(), same ? "unchanged" : "CHANGED");
        std::fflush(stdout);
    }
    PRINT_SPREAD("load", loads);
    PRINT_SPREAD("save", saves);
    std::printf("%d of %d slots wrong\n", wrong, SLOTS);

    DestroyWindow(g_hDlg);
    DRAIN_MESSAGES(g_hDlg);
    SetCurrentDirectoryA(temp);
    DeleteFileA(settings.c_str());
    for (const std::string &f : files) DeleteFileA(f.c_str());
    for (int d = 0; d < FILES / PER_FOLDER; d++)
        RemoveDirectoryA((folder + "d" + std::to_string(100 + d).substr(1)).c_str());
    RemoveDirectoryA(folder.c_str());
    return wrong == 0 ? 0 : 1;
}

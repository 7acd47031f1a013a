// Loading a collection of 20,000 files into the real main window: from the
// change of selection until LOAD_COLLECTION has returned with the rows shown,
// with the settings-file parse and the row building timed on their own, and
// the save of the same collection. Prints milliseconds.
#include "ui.h"
#include "collection.h"
#include "filelist.h"
#include "filerow_win.h"
#include "ini.h"
#include <algorithm>
#include <cstdio>
#include "bench_support.h"
#include <string>
#include <vector>

namespace {

// Twenty folders of a thousand files, as a release tree has them. (Under
// Wine the creation of a file costs time in proportion to the size of its
// folder, so one folder of 20,000 would make the set-up take minutes.)
enum { FILES = 20000, FOLDERS = 20, RUNS = 3 };

// As a user's click on an entry of the collection list.
double TIME_SELECTION(int index)
{
    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS);
    SendMessageA(list, LB_SETCURSEL, index, 0);
    double start = (SECONDS_NOW() * 1000.0);
    SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_COLLECTIONS, LBN_SELCHANGE), (LPARAM)list);
    double took = (SECONDS_NOW() * 1000.0) - start;
    DRAIN_MESSAGES(g_hDlg);
    return took;
}

} // namespace

int main()
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string folder = std::string(temp) + "zelvan_load_bench_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);

    double start = (SECONDS_NOW() * 1000.0);
    std::string settings = "[Collection 1]\r\nzvName=Bench\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n";
    std::vector<std::string> paths, folders;
    for (int f = 0; f < FOLDERS; f++) {
        folders.push_back(folder + "part" + std::to_string(f) + "\\");
        CreateDirectoryA(folders.back().c_str(), nullptr);
    }
    for (int i = 0; i < FILES; i++) {
        char name[32];
        snprintf(name, sizeof name, "file%05d.txt", i);
        std::string path = folders[(size_t)(i % FOLDERS)] + name;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD put;
        WriteFile(h, name, (DWORD)strlen(name), &put, nullptr);
        CloseHandle(h);
        paths.push_back(path);
        settings += "F" + std::to_string(i + 1) + "=" + path + "\r\n";
    }
    std::string ini = folder + "zelvan.ini";
    HANDLE h = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put;
    WriteFile(h, settings.data(), (DWORD)settings.size(), &put, nullptr);
    CloseHandle(h);
    printf("set-up: %d files and a settings file of %zu bytes in %.0f ms\n", FILES, settings.size(), (SECONDS_NOW() * 1000.0) - start);

    // The main window as start-up builds it, run without its own loop.
    SetCurrentDirectoryA(folder.c_str());
    lstrcpynA(g_settingsPath, ini.c_str(), sizeof g_settingsPath);
    CREATE_MAIN_WINDOW(GetModuleHandleA(nullptr));
    BEGIN_MODAL(g_hDlg, MAINDLG_PROC);
    DRAIN_MESSAGES(g_hDlg);

    std::vector<double> selections, parses, rows;
    for (int run = 0; run < RUNS; run++) {
        TIME_SELECTION(1);   // an empty slot in between
        selections.push_back(TIME_SELECTION(0));
        if (g_fileCount != FILES) printf("run %d: %d rows instead of %d\n", run + 1, (int)g_fileCount, FILES);

        double t0 = (SECONDS_NOW() * 1000.0);
        INI_FILE file;
        INI_LOAD(file, g_settingsPath);
        SLOT_RECORD rec;
        READ_SLOT(file, 0, rec);
        double t1 = (SECONDS_NOW() * 1000.0);
        RESET_FILE_LIST();
        for (size_t i = 0; i < rec.folders.size(); i++) ADD_FILE_ROW(rec.folders[i], rec.names[i]);
        double t2 = (SECONDS_NOW() * 1000.0);
        parses.push_back(t1 - t0);
        rows.push_back(t2 - t1);
        TIME_SELECTION(0);   // the list view back in step with the rows
    }
    for (int run = 0; run < RUNS; run++)
        printf("run %d: selection to rows shown %.0f ms (parse + read slot %.1f ms, %d rows built %.0f ms)\n", run + 1,
               selections[run], parses[run], FILES, rows[run]);
    printf("median: selection to rows shown %.0f ms, parse %.1f ms, rows %.0f ms\n", MEDIAN(selections),
           MEDIAN(parses), MEDIAN(rows));

    start = (SECONDS_NOW() * 1000.0);
    int32_t saved = SAVE_COLLECTION(0);
    printf("save of the %d-file collection: %.0f ms (%s)\n", FILES, (SECONDS_NOW() * 1000.0) - start, saved ? "written" : "FAILED");

    DestroyWindow(g_hDlg);
    DRAIN_MESSAGES(g_hDlg);
    for (const std::string &p : paths) DeleteFileA(p.c_str());
    DeleteFileA(ini.c_str());
    for (const std::string &f : folders) RemoveDirectoryA(f.c_str());
    RemoveDirectoryA(folder.c_str());
    return saved ? 0 : 1;
}

// Loading a collection into the real main window, from the change of
// selection until LOAD_COLLECTION has returned with the rows shown, for
// these shapes of collection:
//   - 20,000 files in 20 folders of 1,000 (a release tree),
//   - 20,000 files in one folder,
//   - 20, 64, 200 and 1,000 listed files in a folder of 5,000 entries and
//     in one of 50,000 (a system folder: too few files to be worth a read,
//     or enough to start one that is then given up or read whole).
// In each round of one run, the load is set against the old way of building
// the rows (one FindFirstFileA per file, ADD_FILE_ROW in a loop, the zone
// read once before it as a load reads it) and against one bare read of the
// same folders (FindFirstFileExA/FindNextFileA, no rows), and the ratios are
// printed per round with their median and range. Then the save of the first
// collection. Prints milliseconds. An optional argument names the shapes to
// run by their numbers, such as 0,2,5.
#include "ui.h"
#include "filelist.h"
#include "filerow_win.h"
#include "localtime_win.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "bench_support.h"
#include "../tests/win/support/unix_side.h"

namespace {

enum { ROUNDS = 5 };

struct SHAPE {
    const char *what;
    int folders, entriesPerFolder, listedPerFolder;
};
const SHAPE SHAPES[] = {
    {"20,000 files in 20 folders", 20, 1000, 1000},
    {"20,000 files in one folder", 1, 20000, 20000},
    {"20 listed files in a folder of 5,000", 1, 5000, 20},
    {"64 listed files in a folder of 5,000", 1, 5000, 64},
    {"200 listed files in a folder of 5,000", 1, 5000, 200},
    {"1,000 listed files in a folder of 5,000", 1, 5000, 1000},
    {"20 listed files in a folder of 50,000", 1, 50000, 20},
    {"64 listed files in a folder of 50,000", 1, 50000, 64},
    {"200 listed files in a folder of 50,000", 1, 50000, 200},
    {"1,000 listed files in a folder of 50,000", 1, 50000, 1000},
};
const int SHAPE_COUNT = sizeof SHAPES / sizeof SHAPES[0];

struct MADE {
    std::vector<std::string> folders, paths, rowFolders, rowNames;
};

// Shapes with the same folders (count and size) share them.
MADE MAKE_SHAPE(const std::string &base, int shape)
{
    const SHAPE &s = SHAPES[shape];
    int owner = shape;
    for (int other = shape - 1; other >= 0; other--)
        if (SHAPES[other].folders == s.folders && SHAPES[other].entriesPerFolder == s.entriesPerFolder) owner = other;
    MADE m;
    std::string script;
    for (int f = 0; f < s.folders; f++) {
        std::string folder = base + "shape" + std::to_string(owner) + "_" + std::to_string(f) + "\\";
        m.folders.push_back(folder);
        if (owner == shape) {
            CreateDirectoryA(folder.c_str(), nullptr);
            script += "cd '" + UNIX_PATH(folder) + "' && i=0; while [ $i -lt " + std::to_string(s.entriesPerFolder) +
                      " ]; do printf x > file$i.txt; i=$((i+1)); done; ";
        }
        // The listed files spread over the folder, in an order of their own.
        int step = s.entriesPerFolder / s.listedPerFolder;
        for (int k = 0; k < s.listedPerFolder; k++) {
            int i = ((k * 7919) % s.listedPerFolder) * step;
            m.paths.push_back(folder + "file" + std::to_string(i) + ".txt");
            m.rowFolders.push_back(folder);
            m.rowNames.push_back("file" + std::to_string(i) + ".txt");
        }
    }
    // From the Unix side: under Wine each file created through the Windows
    // calls costs time in proportion to the size of its folder.
    if (!script.empty() && !UNIX_SHELL(base, script, 600000)) printf("the Unix shell could not make the files\n");
    return m;
}

// As a user's click on an entry of the collection list.
double TIME_SELECTION(int index)
{
    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS);
    SendMessageA(list, LB_SETCURSEL, index, 0);
    double start = SECONDS_NOW();
    SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_COLLECTIONS, LBN_SELCHANGE), (LPARAM)list);
    double took = SECONDS_NOW() - start;
    DRAIN_MESSAGES(g_hDlg);
    return took * 1000.0;
}

double TIME_ONE_BY_ONE(const MADE &m)
{
    double start = SECONDS_NOW();
    RESET_FILE_LIST();
    FORGET_TIME_ZONE();
    for (size_t i = 0; i < m.rowFolders.size(); i++) ADD_FILE_ROW(m.rowFolders[i], m.rowNames[i]);
    return (SECONDS_NOW() - start) * 1000.0;
}

// firstSight: as on a first load of these folders in a run; otherwise a
// folder given up just before is known.
double TIME_BATCHED_ROWS(const MADE &m, bool firstSight)
{
    if (firstSight) FORGET_GIVEN_UP_FOLDERS();
    double start = SECONDS_NOW();
    RESET_FILE_LIST();
    ADD_FILE_ROWS(m.rowFolders, m.rowNames);
    return (SECONDS_NOW() - start) * 1000.0;
}

double TIME_BARE_READ(const MADE &m, long &entries)
{
    double start = SECONDS_NOW();
    entries = 0;
    for (const std::string &folder : m.folders) {
        WIN32_FIND_DATAA d;
        HANDLE h = FindFirstFileExA((folder + "*").c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) continue;
        do entries++;
        while (FindNextFileA(h, &d));
        FindClose(h);
    }
    return (SECONDS_NOW() - start) * 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<bool> chosen(SHAPE_COUNT, argc < 2);
    if (argc >= 2)
        for (const char *p = argv[1]; *p;) {
            int n = atoi(p);
            if (n >= 0 && n < SHAPE_COUNT) chosen[(size_t)n] = true;
            while (*p && *p != ',') p++;
            if (*p) p++;
        }

    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string base = std::string(temp) + "zelvan_load_bench_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(base.c_str(), nullptr);
    if (UNIX_PATH(base).empty()) {
        printf("needs Wine: the files are made from the Unix side\n");
        return 77;
    }

    double start = SECONDS_NOW();
    std::vector<MADE> made;
    std::string settings;
    for (int shape = 0; shape < SHAPE_COUNT; shape++) {
        made.push_back(MAKE_SHAPE(base, shape));
        settings += "[Collection " + std::to_string(shape + 1) + "]\r\nzvName=Bench " + std::to_string(shape + 1) +
                    "\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n";
        for (size_t i = 0; i < made.back().paths.size(); i++)
            settings += "F" + std::to_string(i + 1) + "=" + made.back().paths[i] + "\r\n";
    }
    std::string ini = base + "zelvan.ini";
    HANDLE h = CreateFileA(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put;
    WriteFile(h, settings.data(), (DWORD)settings.size(), &put, nullptr);
    CloseHandle(h);
    printf("set-up: %d collections, a settings file of %zu bytes, in %.0f ms\n", SHAPE_COUNT, settings.size(),
           (SECONDS_NOW() - start) * 1000.0);

    // The main window as start-up builds it, run without its own loop.
    SetCurrentDirectoryA(base.c_str());
    lstrcpynA(g_settingsPath, ini.c_str(), sizeof g_settingsPath);
    CREATE_MAIN_WINDOW(GetModuleHandleA(nullptr));
    BEGIN_MODAL(g_hDlg, MAINDLG_PROC);
    DRAIN_MESSAGES(g_hDlg);
    const int EMPTY_SLOT = SHAPE_COUNT;

    bool rowsRight = true;
    for (int shape = 0; shape < SHAPE_COUNT; shape++) {
        if (!chosen[(size_t)shape]) continue;
        const MADE &m = made[(size_t)shape];
        std::vector<double> load, rows, rowsAgain, againPerFile, oneByOne, bare, loadPerFile, loadPerBare, rowsPerBare, rowsPerFile, lookupPerEntry;
        long entries = 0;
        for (int round = 0; round < ROUNDS; round++) {
            TIME_SELECTION(EMPTY_SLOT);
            double l = TIME_SELECTION(shape);
            if (g_fileCount != (int)m.paths.size()) {
                printf("round %d: %d rows instead of %zu\n", round + 1, (int)g_fileCount, m.paths.size());
                rowsRight = false;
            }
            double r = TIME_BATCHED_ROWS(m, true);
            RowLookupCounts counts = g_rowLookupCounts;
            double again = TIME_BATCHED_ROWS(m, false);
            std::vector<std::string> batched(g_fileRows.begin(), g_fileRows.begin() + g_fileCount);
            double o = TIME_ONE_BY_ONE(m);
            if (std::vector<std::string>(g_fileRows.begin(), g_fileRows.begin() + g_fileCount) != batched) {
                printf("round %d: the batched rows differ from the rows built one by one\n", round + 1);
                rowsRight = false;
            }
            double b = TIME_BARE_READ(m, entries);
            TIME_SELECTION(shape);   // the list view back in step with the rows
            rowsAgain.push_back(again), againPerFile.push_back(again / o);
            load.push_back(l), rows.push_back(r), oneByOne.push_back(o), bare.push_back(b);
            loadPerFile.push_back(l / o), loadPerBare.push_back(l / b), rowsPerBare.push_back(r / b), rowsPerFile.push_back(r / o);
            lookupPerEntry.push_back((o / (double)m.paths.size()) / (b / (double)entries));
            printf("%s, round %d: load %.1f ms (rows %.1f: %d folders read, %d given up, %d not read; %d files from "
                   "the reads, %d on their own), one look-up per file %.1f ms, bare read of %ld entries %.1f ms; "
                   "load / per-file %.3f, rows / per-file %.3f, load / bare %.2f\n",
                   SHAPES[shape].what, round + 1, l, r, counts.foldersRead, counts.foldersGivenUp, counts.foldersNotRead,
                   counts.fromFolderRead, counts.oneByOne, o, entries, b, l / o, r / o, l / b);
            fflush(stdout);
        }
        printf("%s (%zu files listed, %ld entries read bare):\n", SHAPES[shape].what, m.paths.size(), entries);
        PRINT_RANGE("load, selection to rows shown (ms; from round 2 a folder given up is known)", load);
        PRINT_RANGE("rows alone, ADD_FILE_ROWS, folders never seen before (ms)", rows);
        PRINT_RANGE("one FindFirstFileA per file, ADD_FILE_ROW loop (ms)", oneByOne);
        PRINT_RANGE("bare read of the folders (ms)", bare);
        PRINT_RANGE("ratio load / per-file loop", loadPerFile);
        PRINT_RANGE("ratio load / bare read", loadPerBare);
        PRINT_RANGE("ratio rows alone / bare read", rowsPerBare);
        PRINT_RANGE("ratio rows alone / per-file loop", rowsPerFile);
        PRINT_RANGE("rows alone again, a folder given up just before known (ms)", rowsAgain);
        PRINT_RANGE("ratio rows alone again / per-file loop", againPerFile);
        PRINT_RANGE("one exact look-up costs this many entries of a read", lookupPerEntry);
    }

    TIME_SELECTION(0);
    start = SECONDS_NOW();
    int32_t saved = SAVE_COLLECTION(0);
    printf("save of the %d-file collection: %.0f ms (%s)\n", (int)g_fileCount, (SECONDS_NOW() - start) * 1000.0,
           saved ? "written" : "FAILED");

    DestroyWindow(g_hDlg);
    DRAIN_MESSAGES(g_hDlg);
    std::string unixBase = UNIX_PATH(base);
    UNIX_SHELL(temp, "rm -rf '" + unixBase + "'", 600000);
    return saved && rowsRight ? 0 : 1;
}

// A tree of 100,000 files in 1,000 folders added to a collection: the walk
// alone (one directory read per folder, the rows built from the read) and
// the whole command in the real window (the walk, the duplicate test, the
// rows appended and shown), each against the bare reads of the same
// folders in the same run: FindFirstFileExA and FindNextFileA over every
// entry, nothing kept. Usage: tree_bench [FOLDERS [FILES_PER_FOLDER]]
#include "ui.h"
#include "filelist.h"
#include "foldertree_win.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "bench_support.h"
#include "../tests/win/support/unix_side.h"

namespace {

enum { ROUNDS = 5 };

// Every folder of the tree read once, as the walk reads it, recursing by
// what the read itself says; nothing else is done with the entries.
void BARE_READ(const std::string &folder, long &entries, long &folders)
{
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileExA((folder + "*").c_str(), FindExInfoBasic, &d, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    folders++;
    if (h == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> subfolders;
    do {
        if (d.cFileName[0] == '.' && (!d.cFileName[1] || (d.cFileName[1] == '.' && !d.cFileName[2]))) continue;
        entries++;
        if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            subfolders.push_back(d.cFileName);
    } while (FindNextFileA(h, &d));
    FindClose(h);
    for (const std::string &s : subfolders) BARE_READ(folder + s + "\\", entries, folders);
}

} // namespace

int main(int argc, char **argv)
{
    int folders = argc > 1 ? atoi(argv[1]) : 1000, perFolder = argc > 2 ? atoi(argv[2]) : 100;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string base = std::string(temp) + "zelvan_tree_bench_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(base.c_str(), nullptr);
    if (UNIX_PATH(base).empty()) {
        printf("needs Wine: the files are made from the Unix side\n");
        return 77;
    }
    // Ten folders of a hundred folders each (with the default shape), each
    // holding its files: made from the Unix side, where it is quick.
    std::string root = base + "release";
    double start = SECONDS_NOW();
    std::string script = "mkdir release && cd release && for t in $(seq 0 " + std::to_string(folders / 100 - 1) +
                         "); do for f in $(seq 0 99); do mkdir -p top$t/folder$f && (cd top$t/folder$f && seq -f "
                         "'file%.0f.dat' 0 " + std::to_string(perFolder - 1) + " | xargs touch); done; done";
    if (folders < 100) script = "mkdir release && cd release && for f in $(seq 0 " + std::to_string(folders - 1) +
                                "); do mkdir folder$f && (cd folder$f && seq -f 'file%.0f.dat' 0 " +
                                std::to_string(perFolder - 1) + " | xargs touch); done";
    if (!UNIX_SHELL(base, script, 600000)) {
        printf("the Unix shell could not make the tree\n");
        return 1;
    }
    printf("set-up: %d folders of %d files under %s in %.0f ms\n", folders, perFolder, root.c_str(),
           (SECONDS_NOW() - start) * 1000.0);

    // The main window as start-up builds it, run without its own loop, with
    // collection 1 on show.
    std::string ini = base + "zelvan.ini";
    SetCurrentDirectoryA(base.c_str());
    lstrcpynA(g_settingsPath, ini.c_str(), sizeof g_settingsPath);
    CREATE_MAIN_WINDOW(GetModuleHandleA(nullptr));
    BEGIN_MODAL(g_hDlg, MAINDLG_PROC);
    DRAIN_MESSAGES(g_hDlg);
    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS);
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_COLLECTIONS, LBN_SELCHANGE), (LPARAM)list);
    DRAIN_MESSAGES(g_hDlg);

    std::vector<double> bare, walk, window, walkRatio, windowRatio;
    bool right = true;
    size_t rows = 0, reads = 0;
    long entries = 0, bareFolders = 0;
    for (int round = 0; round < ROUNDS; round++) {
        entries = bareFolders = 0;
        double t0 = SECONDS_NOW();
        BARE_READ(root + "\\", entries, bareFolders);
        double b = (SECONDS_NOW() - t0) * 1000.0;

        TreeFindings found;
        t0 = SECONDS_NOW();
        WALK_TREE(root, TreeChoices(), found);
        double w = (SECONDS_NOW() - t0) * 1000.0;
        rows = found.rows.size();
        reads = found.foldersRead;

        // The whole command on an empty collection: walk, duplicate test,
        // rows appended and the list view refreshed, the window pumped.
        RESET_FILE_LIST();
        REFRESH_FILE_LIST(0);
        g_changesPending = 0;
        t0 = SECONDS_NOW();
        ADD_PATHS({root}, TreeChoices());
        double a = (SECONDS_NOW() - t0) * 1000.0;
        DRAIN_MESSAGES(g_hDlg);
        if ((size_t)g_fileCount != rows || (long)rows != entries + 1 || (long)reads != bareFolders) right = false;

        bare.push_back(b);
        walk.push_back(w);
        window.push_back(a);
        walkRatio.push_back(w / b);
        windowRatio.push_back(a / b);
    }
    printf("%zu rows (the folder, %ld entries under it) from %zu directory reads (the bare reads: %ld folders)%s\n",
           rows, entries, reads, bareFolders, right ? "" : "  MISMATCH");
    PRINT_RANGE("bare reads, ms", bare);
    PRINT_RANGE("walk with the rows, ms", walk);
    PRINT_RANGE("added in the window, ms", window);
    PRINT_RANGE("walk / bare reads", walkRatio);
    PRINT_RANGE("added in the window / bare reads", windowRatio);

    RESET_FILE_LIST();
    REFRESH_FILE_LIST(0);
    g_changesPending = 0;
    DestroyWindow(g_hDlg);
    DRAIN_MESSAGES(g_hDlg);
    UNIX_SHELL(temp, "rm -rf '" + UNIX_PATH(base) + "'", 600000);
    return right ? 0 : 1;
}

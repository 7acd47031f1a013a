// Saves one 20,000-file collection over and over through the program's own
// start-up and Save (LOCATE_SETTINGS_FILE, CREATE_MAIN_WINDOW, SAVE_COLLECTION),
// alternating two versions, so that a test can kill it at any moment and then
// look at what the settings file beside it holds.
//   savetorture start       start as the program does; print the 50 labels
//   savetorture save A|B    start, then one save of that version
//   savetorture run         start, then save the version that is not on
//                           disk, forever; "saving X" before and "saved X"
//                           after each save, each line flushed at once
//   savetorture race N K    start, then save slot N (1..50) K times, each
//                           time with another name and one file, checking
//                           before each save that the file still holds the
//                           one before; another copy may save other slots
//                           at the same time. Prints "race N: saved S,
//                           failed F, lost L" and exits 0 when F and L are 0
// The settings file is zelvan.ini beside the exe, as for the program.
#include "ui.h"
#include "filelist.h"
#include "ini.h"
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum { TORTURE_SLOT = 6, TORTURE_FILES = 20000 };

// The two versions differ in every value and in the length of every path,
// so a file that mixes them cannot pass for either.
struct VERSION {
    char tag;
    const char *name, *folder, *pattern;
    WORD year, month, day, hour, minute, second;
    int check;
};
const VERSION VERSIONS[] = {
    {'A', "Torture A", "C:\\Torture\\A\\", "file%05d.txt", 2004, 3, 17, 5, 20, 0, BST_CHECKED},
    {'B', "Torture B", "C:\\Torture\\Version B\\deeper\\", "document %05d.dat", 2011, 11, 30, 23, 59, 58, BST_UNCHECKED},
};

const VERSION *FIND_VERSION(char tag)
{
    for (const VERSION &v : VERSIONS)
        if (v.tag == tag) return &v;
    return nullptr;
}

std::string LABEL(int index)
{
    HWND list = GetDlgItem(g_hDlg, IDC_COLLECTIONS);
    LRESULT len = SendMessageA(list, LB_GETTEXTLEN, index, 0);
    if (len == LB_ERR) return "?";
    std::string text((size_t)len + 1, '\0');
    SendMessageA(list, LB_GETTEXT, index, (LPARAM)&text[0]);
    text.resize((size_t)len);
    return text;
}

// What the user would see at start: the collection list.
void START()
{
    LOCATE_SETTINGS_FILE();
    CREATE_MAIN_WINDOW(GetModuleHandleA(nullptr));
    std::string line = "labels ";
    for (int i = 0; i < 50; i++) line += (i ? "|" : "") + LABEL(i);
    printf("%s\n", line.c_str());
    fflush(stdout);
}

// The window shows the version as if the user had edited the slot into it.
void SHOW_VERSION(const VERSION &v)
{
    SetWindowTextA(GetDlgItem(g_hDlg, IDC_NAME), v.name);
    SYSTEMTIME t = {};
    t.wYear = v.year; t.wMonth = v.month; t.wDay = v.day;
    t.wHour = v.hour; t.wMinute = v.minute; t.wSecond = v.second;
    SendDlgItemMessageA(g_hDlg, IDC_DATE, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&t);
    SendDlgItemMessageA(g_hDlg, IDC_TIME, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&t);
    SendDlgItemMessageA(g_hDlg, IDC_SET_CREATED, BM_SETCHECK, (WPARAM)v.check, 0);
    RESET_FILE_LIST();
    char name[64];
    for (int i = 1; i <= TORTURE_FILES; i++) {
        snprintf(name, sizeof name, v.pattern, i);
        APPEND_FILE_ROW(MAKE_FILE_ROW(name, v.folder, (uint64_t)i, "17.03.2004 05:20", "A"));
    }
}

bool SAVE(const VERSION &v)
{
    SHOW_VERSION(v);
    printf("saving %c\n", v.tag);
    fflush(stdout);
    if (!SAVE_COLLECTION(TORTURE_SLOT)) {
        printf("save failed %c\n", v.tag);
        fflush(stdout);
        return false;
    }
    printf("saved %c\n", v.tag);
    fflush(stdout);
    return true;
}

std::string NAME_ON_DISK(int slot)
{
    IniFile ini;
    INI_LOAD(ini, g_settingsPath);
    char buf[TEXT_LIMIT];
    int n = INI_READ(ini, ("Collection " + std::to_string(slot)).c_str(), "zvName", "", buf, sizeof buf);
    return std::string(buf, (size_t)n);
}

int RACE(int slot, int count)
{
    START();
    int saved = 0, failed = 0, lost = 0;
    std::string previous;
    for (int k = 1; k <= count; k++) {
        if (!previous.empty() && NAME_ON_DISK(slot) != previous) lost++;
        std::string name = "Race " + std::to_string(slot) + " save " + std::to_string(k);
        SetWindowTextA(GetDlgItem(g_hDlg, IDC_NAME), name.c_str());
        RESET_FILE_LIST();
        APPEND_FILE_ROW(MAKE_FILE_ROW(std::to_string(k) + ".txt", "C:\\Race\\", (uint64_t)k, "17.03.2004 05:20", "A"));
        if (SAVE_COLLECTION(slot - 1)) {
            saved++;
            previous = name;
        } else {
            failed++;
        }
    }
    if (!previous.empty() && NAME_ON_DISK(slot) != previous) lost++;
    printf("race %d: saved %d, failed %d, lost %d\n", slot, saved, failed, lost);
    fflush(stdout);
    return failed == 0 && lost == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Plain "\n" line ends, for the shell that reads the markers.
    _setmode(_fileno(stdout), _O_BINARY);
    const char *mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "start") == 0) {
        START();
        return 0;
    }
    if (strcmp(mode, "save") == 0 && argc > 2 && FIND_VERSION(argv[2][0])) {
        START();
        return SAVE(*FIND_VERSION(argv[2][0])) ? 0 : 1;
    }
    if (strcmp(mode, "run") == 0) {
        START();
        // The label read at start says which version is on disk.
        const VERSION *next = LABEL(TORTURE_SLOT) == VERSIONS[0].name ? &VERSIONS[1] : &VERSIONS[0];
        for (;;) {
            if (!SAVE(*next)) return 1;
            next = next == &VERSIONS[0] ? &VERSIONS[1] : &VERSIONS[0];
        }
    }
    if (strcmp(mode, "race") == 0 && argc > 3 && atoi(argv[2]) >= 1 && atoi(argv[2]) <= 50)
        return RACE(atoi(argv[2]), atoi(argv[3]));
    fprintf(stderr, "usage: savetorture start | save A|B | run | race N K\n");
    return 2;
}

// Commands that arrive while a collection loads: queued before the load
// starts, they are delivered by the question's box or by the load's own
// message pumps, while the selection names the new collection and the rows
// are still those of the one shown before. None of them may act on that
// half-loaded state; a close request and a second change of selection are
// carried out once the load has ended, and an edit made in a control then
// counts as an edit of the collection on show. Every command id of the
// window and every key it takes is in the table, the menu's items too: they
// all enter through the window's one command filter.
#include "harness.h"
#include "menu_support.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Slot A: three files; slot B: one file and one that is gone, so that any
// save of B from its rows would drop a key; slot C: one file.
struct SLOTS {
    std::string folder, settings;
    std::vector<std::string> aFiles;
};

SLOTS MAKE_SLOTS()
{
    SLOTS s;
    s.folder = NEW_TEST_FOLDER();
    for (const char *n : {"a1.txt", "a2.txt", "a3.txt", "b1.txt", "c1.txt"}) WRITE_BYTES(s.folder + n, n);
    for (const char *n : {"a1.txt", "a2.txt", "a3.txt"}) s.aFiles.push_back(s.folder + n);
    s.settings = "[Collection 1]\r\nzvName=Slot A\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\n"
                 "F1=" + s.aFiles[0] + "\r\nF2=" + s.aFiles[1] + "\r\nF3=" + s.aFiles[2] + "\r\n"
                 "[Collection 2]\r\nzvName=Slot B\r\nzvDate=2010 7 1\r\nzvTime=12 0 0 0\r\nzvSetC=0\r\n"
                 "F1=" + s.folder + "b1.txt\r\nF2=" + s.folder + "gone.txt\r\n"
                 "[Collection 3]\r\nzvName=Slot C\r\nzvDate=2012 1 2\r\nzvTime=8 0 0 0\r\nzvSetC=0\r\n"
                 "F1=" + s.folder + "c1.txt\r\n";
    return s;
}

unsigned long long WRITE_TICKS(const std::string &path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    FILETIME w = {};
    if (h != INVALID_HANDLE_VALUE) {
        GetFileTime(h, nullptr, nullptr, &w);
        CloseHandle(h);
    }
    return ((unsigned long long)w.dwHighDateTime << 32) | w.dwLowDateTime;
}

void POST_COMMAND(int id, WORD code = BN_CLICKED)
{
    PostMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)ITEM(id));
}

// Posted notifications point at storage that outlives the queue.
NMLISTVIEW g_columnClick;
NMDATETIMECHANGE g_pickerChange;

// The queued commands of one case, posted right after the change of
// selection to slot B.
enum QUEUED {
    Q_STAMP, Q_SAVE, Q_ADD, Q_REMOVE, Q_DELETE_KEY, Q_TODAY, Q_NOW, Q_SORT, Q_INFO,
    Q_CHECK_BOX, Q_PICKER, Q_SECOND_SELECTION, Q_EXIT, Q_CLOSE_BOX,
    Q_MENU_RIGHT_BUTTON, Q_MENU_SHIFT_F10, Q_MENU_KEY,
    Q_MENU_RESTORE, Q_MENU_SELECT_CHANGED, Q_MENU_ADD_FOLDER, Q_LABELS,
};

// A menu item as the menu posts it: no control, notification code 0.
void POST_MENU_ITEM(int id) { PostMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void POST_QUEUED(QUEUED q)
{
    switch (q) {
    case Q_STAMP:      POST_COMMAND(IDC_STAMP);   break;
    case Q_SAVE:       POST_COMMAND(IDC_SAVE);    break;
    case Q_ADD:        POST_COMMAND(IDC_ADD);     break;
    case Q_REMOVE:     POST_COMMAND(IDC_REMOVE);  break;
    case Q_TODAY:      POST_COMMAND(IDC_TODAY);   break;
    case Q_NOW:        POST_COMMAND(IDC_NOW);     break;
    case Q_INFO:       POST_COMMAND(IDC_INFO);    break;
    case Q_CHECK_BOX:  POST_COMMAND(IDC_SET_CREATED); break;
    case Q_EXIT:       POST_COMMAND(IDCANCEL);    break;
    case Q_CLOSE_BOX:  PostMessageA(g_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case Q_DELETE_KEY: PostMessageA(g_hFileList, WM_KEYUP, VK_DELETE, 1 | (1u << 30) | (1u << 31)); break;
    case Q_MENU_RIGHT_BUTTON: POST_MENU_REQUEST(RIGHT_BUTTON); break;
    case Q_MENU_SHIFT_F10:    POST_MENU_REQUEST(SHIFT_F10);    break;
    case Q_MENU_KEY:          POST_MENU_REQUEST(MENU_KEY);     break;
    case Q_MENU_RESTORE:        POST_MENU_ITEM(IDM_RESTORE_TIMES);  break;
    case Q_MENU_SELECT_CHANGED: POST_MENU_ITEM(IDM_SELECT_CHANGED); break;
    case Q_MENU_ADD_FOLDER:     POST_MENU_ITEM(IDM_ADD_FOLDER);     break;
    case Q_LABELS:
        for (int id : {IDC_NAME_LABEL, IDC_DATE_LABEL, IDC_TIME_LABEL}) POST_COMMAND(id, STN_CLICKED);
        break;
    case Q_SORT:
        g_columnClick = {};
        g_columnClick.hdr = {g_hFileList, IDC_FILE_LIST, (UINT)LVN_COLUMNCLICK};
        g_columnClick.iItem = -1;
        PostMessageA(g_hDlg, WM_NOTIFY, IDC_FILE_LIST, (LPARAM)&g_columnClick);
        break;
    case Q_PICKER:
        g_pickerChange = {};
        g_pickerChange.nmhdr = {ITEM(IDC_DATE), IDC_DATE, (UINT)DTN_DATETIMECHANGE};
        g_pickerChange.dwFlags = GDT_VALID;
        PostMessageA(g_hDlg, WM_NOTIFY, IDC_DATE, (LPARAM)&g_pickerChange);
        break;
    case Q_SECOND_SELECTION:
        PostMessageA(ITEM(IDC_COLLECTIONS), LB_SETCURSEL, 2, 0);
        POST_COMMAND(IDC_COLLECTIONS, LBN_SELCHANGE);
        break;
    }
}

struct CASE {
    const char *name;
    QUEUED queued;
    bool edited;        // slot A has unsaved edits: the question is answered No
    int slotShown;      // the slot on show afterwards (-1: the window is closed)
    bool pendingAfter;  // an edit made in a control during the load counts afterwards
    bool restorePoint = false;   // B is stamped first: a restore that acted would ask its question
};
void PrintTo(const CASE &c, std::ostream *os) { *os << c.name; }

const CASE CASES[] = {
    // Delivered by the load's message pumps.
    {"Stamp", Q_STAMP, false, 1, false},
    {"Save", Q_SAVE, false, 1, false},
    {"AddFiles", Q_ADD, false, 1, false},
    {"Remove", Q_REMOVE, false, 1, false},
    {"DeleteKey", Q_DELETE_KEY, false, 1, false},
    {"Today", Q_TODAY, false, 1, false},
    {"Now", Q_NOW, false, 1, false},
    {"Sort", Q_SORT, false, 1, false},
    {"Information", Q_INFO, false, 1, false},
    {"ContextMenuByRightButton", Q_MENU_RIGHT_BUTTON, false, 1, false},
    {"ContextMenuByShiftF10", Q_MENU_SHIFT_F10, false, 1, false},
    {"ContextMenuByMenuKey", Q_MENU_KEY, false, 1, false},
    {"MenuItemRestore", Q_MENU_RESTORE, false, 1, false, true},
    {"MenuItemSelectChanged", Q_MENU_SELECT_CHANGED, false, 1, false},
    {"MenuItemAddAFolder", Q_MENU_ADD_FOLDER, false, 1, false},
    {"Labels", Q_LABELS, false, 1, false},
    {"CheckBox", Q_CHECK_BOX, false, 1, true},
    {"Picker", Q_PICKER, false, 1, true},
    {"SecondSelection", Q_SECOND_SELECTION, false, 2, false},
    {"Exit", Q_EXIT, false, -1, false},
    {"CloseBox", Q_CLOSE_BOX, false, -1, false},
    // Delivered while the question about A's edits is open.
    {"StampDuringTheQuestion", Q_STAMP, true, 1, false},
    {"SaveDuringTheQuestion", Q_SAVE, true, 1, false},
    {"RemoveDuringTheQuestion", Q_REMOVE, true, 1, false},
    {"DeleteKeyDuringTheQuestion", Q_DELETE_KEY, true, 1, false},
    {"MenuItemRestoreDuringTheQuestion", Q_MENU_RESTORE, true, 1, false, true},
    {"SecondSelectionDuringTheQuestion", Q_SECOND_SELECTION, true, 2, false},
    {"ExitDuringTheQuestion", Q_EXIT, true, -1, false},
};

class CommandQueuedBeforeALoad : public ::testing::TestWithParam<CASE> {
protected:
    void TearDown() override { CLOSE_MAIN_WINDOW(); }
};

TEST_P(CommandQueuedBeforeALoad, DoesNotActOnTheHalfLoadedCollection)
{
    const CASE &c = GetParam();
    SLOTS s = MAKE_SLOTS();
    START_MAIN_WINDOW(s.folder, s.settings.c_str());
    if (c.restorePoint) {
        SELECT_SLOT(1);
        ANSWER_BOXES_WITH({IDYES});
        POST_COMMAND(IDC_STAMP);
        PUMP();
        ASSERT_EQ(g_boxesSeen.size(), 1u);
        g_boxesSeen.clear();
    }
    SELECT_SLOT(0);
    ASSERT_EQ(g_fileCount, 3);
    SELECT_ROWS({0});
    NOTIFY_LIST(NM_CLICK, 0, 0);
    ASSERT_TRUE(ENABLED(IDC_REMOVE));
    if (c.edited) {
        TYPE_TEXT(IDC_NAME, "x");
        ASSERT_EQ(g_changesPending, -1);
    }
    std::vector<unsigned long long> aTimes;
    for (const std::string &f : s.aFiles) aTimes.push_back(WRITE_TICKS(f));
    // A box the guard lets through would be answered Yes: a stamp of A's
    // files, a save of A's edits into B.
    if (c.edited) ANSWER_BOXES_WITH({IDNO});
    ANSWER_BOXES_WITH({IDYES, IDYES, IDYES});
    // A menu that opens is closed with Esc, and counted.
    WATCH_MENUS();
    g_menus.clear();
    g_menuPick = -1;

    SendMessageA(ITEM(IDC_COLLECTIONS), LB_SETCURSEL, 1, 0);
    POST_COMMAND(IDC_COLLECTIONS, LBN_SELCHANGE);
    POST_QUEUED(c.queued);
    PUMP();
    PUMP();
    SET_SHIFT(false);

    EXPECT_EQ(g_menus.size(), 0u) << "a menu opened during the load";
    EXPECT_EQ(g_boxesSeen.size(), c.edited ? 1u : 0u) << (g_boxesSeen.size() > (c.edited ? 1u : 0u)
                                                              ? g_boxesSeen.back().text : std::string());
    EXPECT_EQ(READ_BYTES(s.folder + "zelvan.ini"), s.settings) << "the settings file changed";
    for (size_t i = 0; i < s.aFiles.size(); i++) EXPECT_EQ(WRITE_TICKS(s.aFiles[i]), aTimes[i]) << s.aFiles[i];
    EXPECT_EQ(g_sortDescending, 0) << "A's rows were sorted";
    EXPECT_EQ(IS_BUSY(), 0);
    if (c.slotShown < 0) {
        EXPECT_FALSE(IsWindow(g_hDlg)) << "the close request was dropped";
        return;
    }
    ASSERT_TRUE(IsWindow(g_hDlg));
    EXPECT_EQ(g_currentCollection, c.slotShown);
    EXPECT_EQ(SendMessageA(ITEM(IDC_COLLECTIONS), LB_GETCURSEL, 0, 0), c.slotShown);
    EXPECT_EQ(TEXT_OF(IDC_NAME), c.slotShown == 1 ? "Slot B" : "Slot C");
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(ROW_PATH(g_fileRows[0]), s.folder + (c.slotShown == 1 ? "b1.txt" : "c1.txt"));
    EXPECT_EQ(SendMessageA(g_hFileList, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(g_hFileList, LVM_GETSELECTEDCOUNT, 0, 0), 0) << "rows were selected";
    EXPECT_EQ(g_changesPending, c.pendingAfter ? -1 : 0);
    EXPECT_EQ(ENABLED(IDC_SAVE), c.pendingAfter);
    SYSTEMTIME date = PICKER(IDC_DATE);
    EXPECT_EQ(date.wYear, c.slotShown == 1 ? 2010 : 2012) << "the picker does not show the slot's date";
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandQueuedBeforeALoad, ::testing::ValuesIn(CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// The reload after stamping is a load too: a Save clicked as the stamp's
// question closes arrives during the stamp or its reload and must not write
// B's rows (which lack its missing file) over B's section.
HHOOK g_closingHook;

LRESULT CALLBACK SAVE_WHEN_A_BOX_CLOSES(int code, WPARAM wp, LPARAM lp)
{
    char cls[64] = "";
    if (code == HCBT_DESTROYWND && GetClassNameA((HWND)wp, cls, sizeof cls) && strcmp(cls, "#32770") == 0 &&
        GetDlgItem((HWND)wp, 0xFFFF))
        POST_COMMAND(IDC_SAVE);
    return CallNextHookEx(g_closingHook, code, wp, lp);
}

TEST(CommandQueuedBeforeTheReload, SaveIsNotCarriedOut)
{
    SLOTS s = MAKE_SLOTS();
    START_MAIN_WINDOW(s.folder, s.settings.c_str());
    SELECT_SLOT(1);
    ASSERT_EQ(g_fileCount, 1);
    ANSWER_BOXES_WITH({IDYES});
    g_closingHook = SetWindowsHookExA(WH_CBT, SAVE_WHEN_A_BOX_CLOSES, nullptr, GetCurrentThreadId());
    POST_COMMAND(IDC_STAMP);
    PUMP();
    UnhookWindowsHookEx(g_closingHook);
    PUMP();
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(READ_BYTES(s.folder + "zelvan.ini"), s.settings);
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_EQ(IS_BUSY(), 0);
    CLOSE_MAIN_WINDOW();
}

// Once the load has ended the same commands act again.
TEST(CommandAfterALoad, IsCarriedOut)
{
    SLOTS s = MAKE_SLOTS();
    START_MAIN_WINDOW(s.folder, s.settings.c_str());
    SELECT_SLOT(1);
    POST_COMMAND(IDC_TODAY);
    PUMP();
    EXPECT_EQ(g_changesPending, -1);
    CLOSE_MAIN_WINDOW();
}

} // namespace

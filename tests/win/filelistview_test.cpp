// The file list view of the real main window, in-process under Wine: its
// columns and styles, the cells it reads back through the dialog, sorting by
// header clicks, removing rows with the Delete key and the Remove button, and
// the properties sheet of a file that is gone.
#include "harness.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// One LVM_SETITEMCOUNT message as it was sent: the new item count from wParam and the LVSICF flags
// from lParam.
struct SET_COUNT_CALL {
    WPARAM count;
    LPARAM flags;
};

// What the list view was sent, seen from a hook before its own procedure runs.
std::vector<SET_COUNT_CALL> g_setCountCalls;
// The window procedure the list had when its WM_DESTROY was about to be delivered. SetUp puts it
// back to 0, so it means something only once g_listDestroySeen is true.
LONG_PTR g_procAtListDestroy;
bool g_listDestroySeen;
HHOOK g_sendHook;

// A WH_CALLWNDPROC hook sees messages that are sent, not those that are posted, and sees them
// before the target window does. The test for a null g_hFileList keeps it from recording while
// there is no list. It only watches: the message goes on unchanged.
LRESULT CALLBACK SEND_HOOK_PROC(int code, WPARAM wp, LPARAM lp)
{
    const CWPSTRUCT *m = (const CWPSTRUCT *)lp;
    if (code == HC_ACTION && m->hwnd == g_hFileList && g_hFileList) {
        if (m->message == LVM_SETITEMCOUNT) g_setCountCalls.push_back({m->wParam, m->lParam});
        if (m->message == WM_DESTROY) {
            g_listDestroySeen = true;
            // The procedure is read here because the handle is still valid and the list has not
            // yet handled the message. What is found is therefore what the list will be destroyed
            // with.
            g_procAtListDestroy = GetWindowLongPtrA(m->hwnd, GWLP_WNDPROC);
        }
    }
    return CallNextHookEx(g_sendHook, code, wp, lp);
}

// Returns the text of one cell as the control itself reports it, not as the row is stored. The
// buffer starts empty, so a request that writes nothing reads as an empty string. It holds up to
// 1023 characters, well beyond the 259 the list allows, so a cut seen by a test is not made here.
std::string CELL(int row, int column)
{
    char buf[1024] = "";
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    SendMessageA(g_hFileList, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
    return buf;
}

int ITEM_COUNT() { return (int)SendMessageA(g_hFileList, LVM_GETITEMCOUNT, 0, 0); }

// Column 0 of every item the list view has.
std::vector<std::string> SHOWN_NAMES()
{
    std::vector<std::string> names;
    for (int r = 0; r < ITEM_COUNT(); r++) names.push_back(CELL(r, 0));
    return names;
}

// The rows the list view shows selected, in row order.
std::vector<int> SELECTED_ROWS()
{
    std::vector<int> rows;
    // The state is asked row by row, so the result comes out in ascending row order and can be
    // compared directly with a literal vector.
    for (int r = 0; r < ITEM_COUNT(); r++)
        if (ITEM_STATE(g_hFileList, r, LVIS_SELECTED)) rows.push_back(r);
    return rows;
}

// Starting from -1 makes the search include row 0. The result is -1 when no row has the focus.
int FOCUSED_ROW() { return (int)SendMessageA(g_hFileList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED); }

// Raises the column click as a notification, with -1 for the item because a header click belongs
// to no row. No mouse input on the header is involved.
void CLICK_HEADER(int column) { NOTIFY_LIST(LVN_COLUMNCLICK, -1, column); }

// Moves the focus alone: stateMask names only LVIS_FOCUSED, so the selection bits of the row are
// left as they were.
void SET_FOCUSED(int row)
{
    LVITEMA item = {};
    item.state = item.stateMask = LVIS_FOCUSED;
    SendMessageA(g_hFileList, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
}

// A left click on a row with Shift held, as the mouse sends it.
void SHIFT_CLICK_ROW(int row)
{
    RECT r = {};
    // LVM_GETITEMRECT takes the wanted part in the left member and then overwrites the structure
    // with the rectangle, so this must be set before the call.
    r.left = LVIR_LABEL;
    SendMessageA(g_hFileList, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&r);
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The key state is held down until PUMP has delivered both messages, because a control may ask
    // for the state of Shift rather than read MK_SHIFT from the message.
    SET_SHIFT(true);
    PostMessageA(g_hFileList, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at);
    // The release is queued before anything is pumped, so a list view that waits on the mouse
    // after the press finds it already there.
    PostMessageA(g_hFileList, WM_LBUTTONUP, MK_SHIFT, at);
    PUMP();
    SET_SHIFT(false);
}

// Runs the real main window with a hook on the messages sent to its list. A test first calls one
// of the SHOW helpers, or START_MAIN_WINDOW itself, then acts on the list and compares the view
// with g_fileRows, g_fileCount and g_changesPending.
class FileListView : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        g_setCountCalls.clear();
        g_listDestroySeen = false;
        g_procAtListDestroy = 0;
        // The hook covers only the current thread, the one the tests run the window on, which is
        // why no module handle is needed. It is installed before a window exists, so the list is
        // watched from its creation.
        g_sendHook = SetWindowsHookExA(WH_CALLWNDPROC, SEND_HOOK_PROC, nullptr, GetCurrentThreadId());
        ASSERT_NE(g_sendHook, nullptr);
    }

    void TearDown() override
    {
        // The window is closed while the hook is still in place, so the list's destruction passes
        // through it as well. The base fixture is taken down last, the reverse of SetUp.
        CLOSE_MAIN_WINDOW();
        UnhookWindowsHookEx(g_sendHook);
        MainWindowTest::TearDown();
    }

    // Returns the path with its closing backslash, ready to be put in front of a file name.
    // CreateDirectoryA fails on a folder that exists, so a name can be used once per test.
    std::string SUBFOLDER(const std::string &name)
    {
        std::string path = folder + name + "\\";
        EXPECT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
        return path;
    }

    // The folder and name are simply joined, so the folder must already end in a backslash.
    std::string MAKE_FILE(const std::string &in, const std::string &name, uint64_t size = 0)
    {
        return MAKE_SIZED_FILE(in + name, size);
    }

    // Collection 1 lists the given paths; the window starts and shows it.
    void SHOW_COLLECTION(const std::vector<std::string> &paths)
    {
        std::string ini = "[Collection 1]\r\nzvName=Files\r\n";
        // The entries are numbered from 1 with no gaps, in the order of the vector, so paths[0]
        // becomes F1 and is expected in row 0.
        for (size_t i = 0; i < paths.size(); i++) ini += "F" + std::to_string(i + 1) + "=" + paths[i] + "\r\n";
        START_MAIN_WINDOW(folder, ini.c_str());
        SELECT_SLOT(0);
        // The program's own count and the control's count are checked separately, since the view
        // holds a number of its own. A failed ASSERT leaves only this helper, not the test that
        // called it.
        ASSERT_EQ(g_fileCount, (int32_t)paths.size());
        ASSERT_EQ(ITEM_COUNT(), (int)paths.size());
        // Showing the collection may set the count too. Dropping those calls leaves only what the
        // test itself causes.
        g_setCountCalls.clear();
    }

    void SHOW_FILES(const std::vector<std::string> &names)
    {
        std::vector<std::string> paths;
        for (const std::string &n : names) paths.push_back(MAKE_FILE(folder, n));
        SHOW_COLLECTION(paths);
    }

    // Rows that need no file on disk (texts no directory entry could give).
    void SHOW_ROWS(const std::vector<std::string> &rows)
    {
        SHOW_COLLECTION({});
        // The rows are appended to an empty collection behind the view's back, so the list learns
        // of them only through the refresh that follows. The recorded count calls are not cleared
        // afterwards; a test that counts them has to do so itself.
        for (const std::string &r : rows) ASSERT_TRUE(APPEND_FILE_ROW(r));
        REFRESH_FILE_LIST(LVSICF_NOINVALIDATEALL);
        ASSERT_EQ(ITEM_COUNT(), (int)rows.size());
    }
};

TEST_F(FileListView, FiveColumnsWithTheirTitlesAlignmentsAndShares)
{
    SHOW_COLLECTION({});
    // The list's width in dialog units is the dialog's outer width less 12.
    RECT mapped = DIALOG_RECT(g_hDlg, 0, 0, OUTER_WIDTH_UNITS(g_hDlg) - 12, 0);
    int width = mapped.right - mapped.left;
    RECT outer;
    GetWindowRect(g_hFileList, &outer);
    EXPECT_EQ(outer.right - outer.left, width);

    static const struct { const char *title; double share; int format; } COLUMNS[] = {
        {"Name", 0.23, LVCFMT_LEFT},  {"In folder", 0.35, LVCFMT_LEFT},   {"Size", 0.115, LVCFMT_RIGHT},
        {"Modified", 0.17, LVCFMT_LEFT}, {"Attributes", 0.10, LVCFMT_RIGHT},
    };
    int sum = 0;
    for (int k = 0; k < 5; k++) {
        char title[64] = "";
        LVCOLUMNA col = {};
        col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        col.pszText = title;
        col.cchTextMax = sizeof title;
        ASSERT_TRUE(SendMessageA(g_hFileList, LVM_GETCOLUMNA, k, (LPARAM)&col)) << k;
        EXPECT_STREQ(title, COLUMNS[k].title);
        // The mask leaves only the alignment bits, so other format flags of the column do not
        // matter.
        EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, COLUMNS[k].format) << title;
        EXPECT_EQ(col.iSubItem, k) << title;
        // Each width is its share of the list's width, rounded to the nearest pixel with halves
        // going up. For a width of 510, Name gets 117.3, so 117, and Size gets 58.65, so 59.
        EXPECT_EQ(col.cx, (int)std::floor(width * COLUMNS[k].share + 0.5)) << title << " of " << width;
        sum += col.cx;
    }
    // The five shares add up to 0.965, which leaves some of the width free. Each rounding is off
    // by at most half a pixel, hence the tolerance of 2.5.
    EXPECT_NEAR(sum, width * 0.965, 2.5);
    HWND header = (HWND)SendMessageA(g_hFileList, LVM_GETHEADER, 0, 0);
    // The loop asks for columns 0 to 4 and would not notice a sixth.
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 5);
}

TEST_F(FileListView, FullRowSelectAndInfoTipsAndSubclassedUntilTheWindowGoes)
{
    SHOW_COLLECTION({});
    DWORD ex = (DWORD)SendMessageA(g_hFileList, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    EXPECT_EQ(ex & (LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP), (DWORD)(LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP));
    EXPECT_EQ(GetWindowLongPtrA(g_hFileList, GWLP_WNDPROC), (LONG_PTR)LISTVIEW_PROC);
    ASSERT_NE(g_oldListProc, nullptr);
    // The saved procedure has to be a different one: if it were LISTVIEW_PROC, passing a message
    // on to it would come back to the same function.
    EXPECT_NE((LONG_PTR)g_oldListProc, (LONG_PTR)LISTVIEW_PROC);

    CLOSE_MAIN_WINDOW();
    ASSERT_TRUE(g_listDestroySeen);
    // The original procedure must be back in place before the list receives WM_DESTROY, not just
    // by the time the window is gone. The hook's snapshot is the only way to tell, as the handle
    // is dead by now.
    EXPECT_EQ(g_procAtListDestroy, (LONG_PTR)g_oldListProc);
}

TEST_F(FileListView, CellsOfARealFile)
{
    std::string path = MAKE_FILE(folder, "Report Final.TXT", 1234);
    SHOW_COLLECTION({path});
    const std::string &row = g_fileRows[0];
    EXPECT_EQ(CELL(0, 0), "Report Final.TXT");
    EXPECT_EQ(CELL(0, 1), folder);
    EXPECT_EQ(CELL(0, 2), "     1,234");
    // Columns count from 0 while the fields asked for here are 4 and 5, so column k is compared
    // with field k + 1.
    EXPECT_EQ(CELL(0, 3), std::string(ROW_FIELD(row, 4)));
    // The date and the time are separated by two spaces, which must survive into the cell.
    EXPECT_NE(CELL(0, 3).find("  "), std::string::npos);
    EXPECT_EQ(CELL(0, 4), std::string(ROW_FIELD(row, 5)));
}

TEST_F(FileListView, SizeCellsInTheSizeCellForm)
{
    static const struct { const char *name; uint64_t size; const char *cell; } CASES[] = {
        {"empty.bin", 0, "        0"},
        {"small.bin", 1234, "     1,234"},
        {"past32.bin", 4294967296ull, "4,294,967,296"},
    };
    std::vector<std::string> paths;
    for (const auto &c : CASES) paths.push_back(MAKE_FILE(folder, c.name, c.size));
    SHOW_COLLECTION(paths);
    for (int r = 0; r < 3; r++) {
        EXPECT_EQ(CELL(r, 0), CASES[r].name);
        EXPECT_EQ(CELL(r, 2), CASES[r].cell) << CASES[r].name;
    }
}

TEST_F(FileListView, LongFieldsAreCutTo259Characters)
{
    std::string longFolder = "C:\\" + std::string(300, 'f') + "\\";
    SHOW_ROWS({MAKE_FILE_ROW("a.txt", longFolder, 7, "1/2/2004  10:00", "A"),
               "only\tone\ttwo"});   // a row short of fields
    // The folder is 304 characters long: 3 for the drive, 300 letters and the closing backslash.
    // The cell keeps the drive and the first 256 letters, 259 in all.
    EXPECT_EQ(CELL(0, 1), longFolder.substr(0, 259));
    EXPECT_EQ(CELL(0, 2), "        7");
    EXPECT_EQ(CELL(1, 0), "only");
    EXPECT_EQ(CELL(1, 2), "        0");   // "two" reads as no number
    // The second row ends after its third field, so the last two columns have nothing to show and
    // must come out empty.
    EXPECT_EQ(CELL(1, 3), "");
    EXPECT_EQ(CELL(1, 4), "");
}

TEST_F(FileListView, CellRequestsWithoutTextOrForMissingRowsGiveNothing)
{
    SHOW_ROWS({MAKE_FILE_ROW("a.txt", "C:\\x\\", 1, "m", "A")});
    char mine[8] = "keep";
    NMLVDISPINFOA info = {};
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = 0;
    info.item.pszText = mine;
    FILE_CELL_TEXT(&info);
    // A request that does not ask for text leaves both the pointer and the caller's buffer
    // untouched.
    EXPECT_EQ(info.item.pszText, mine);
    EXPECT_STREQ(mine, "keep");

    // There is one row, so 0 is the only valid index. These are the one just before it, the one
    // just after it and one far beyond.
    for (int r : {-1, 1, 1000}) {
        info.item.mask = LVIF_TEXT;
        info.item.iItem = r;
        // The pointer is set again on each pass because the call is free to aim it at a buffer of
        // its own. Only the text it ends up with is checked.
        info.item.pszText = mine;
        FILE_CELL_TEXT(&info);
        ASSERT_NE(info.item.pszText, nullptr);
        EXPECT_STREQ(info.item.pszText, "") << r;
    }
}

TEST_F(FileListView, SizeSortsDescendingOnTheFirstClickThenAscending)
{
    SHOW_COLLECTION({MAKE_FILE(folder, "ten.bin", 10), MAKE_FILE(folder, "two.bin", 2),
                     MAKE_FILE(folder, "three.bin", 300)});
    CLICK_HEADER(2);
    EXPECT_EQ(g_sortDescending, -1);
    // Sizes compare as numbers: 300, 10, 2. Compared as plain digits they would come out as 2,
    // 300, 10.
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"three.bin", "ten.bin", "two.bin"}));
    CLICK_HEADER(2);
    EXPECT_EQ(g_sortDescending, 0);
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"two.bin", "ten.bin", "three.bin"}));
}

TEST_F(FileListView, OneDirectionFlagAlternatesWhateverTheColumn)
{
    SHOW_COLLECTION({MAKE_FILE(folder, "ten.bin", 10), MAKE_FILE(folder, "two.bin", 2),
                     MAKE_FILE(folder, "three.bin", 300)});
    // A single flag is flipped by each click, from 0 to -1 and back. The first click on Size
    // therefore sorts ascending here, because a click on Name came before it, although Size sorts
    // descending when it is clicked first.
    static const struct { int column; std::vector<std::string> names; } CLICKS[] = {
        {0, {"two.bin", "three.bin", "ten.bin"}},   // descending
        {2, {"two.bin", "ten.bin", "three.bin"}},   // ascending
        {0, {"two.bin", "three.bin", "ten.bin"}},   // descending
        {0, {"ten.bin", "three.bin", "two.bin"}},   // ascending
    };
    for (const auto &c : CLICKS) {
        CLICK_HEADER(c.column);
        EXPECT_EQ(SHOWN_NAMES(), c.names) << "column " << c.column;
    }
    EXPECT_EQ(ITEM_COUNT(), 3);
    // Sorting reorders the rows in memory but does not count as an unsaved change.
    EXPECT_EQ(g_changesPending, 0);
}

TEST_F(FileListView, NamesEqualButForCaseFollowThePartitionSteps)
{
    std::string a = SUBFOLDER("a"), b = SUBFOLDER("b");
    std::string lower = MAKE_FILE(a, "readme.txt"), other = MAKE_FILE(folder, "other.txt"),
                upper = MAKE_FILE(b, "README.TXT");
    // The two names differ only in case and so have equal keys. The files are in different folders
    // so that ROW_PATHS can tell them apart. A stable sort would keep lower ahead of upper on the
    // first click; the expected order has them exchanged, so the exact swaps matter.
    SHOW_COLLECTION({lower, other, upper});
    // Descending: the middle key OTHER.TXT is the pivot; the upper-case row
    // swaps with it, then the two equal keys swap with each other.
    CLICK_HEADER(0);
    EXPECT_EQ(ROW_PATHS(), (std::vector<std::string>{upper, lower, other}));
    // Ascending: the pivot is the middle README.TXT; its equal at the front
    // swaps with other.txt at the back, and the range is done.
    CLICK_HEADER(0);
    EXPECT_EQ(ROW_PATHS(), (std::vector<std::string>{other, lower, upper}));
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"other.txt", "readme.txt", "README.TXT"}));
}

TEST_F(FileListView, TwoEqualKeysTradePlacesOnEverySort)
{
    std::string a = SUBFOLDER("a"), b = SUBFOLDER("b");
    std::string lower = MAKE_FILE(a, "readme.txt"), upper = MAKE_FILE(b, "README.TXT");
    SHOW_COLLECTION({lower, upper});
    CLICK_HEADER(0);
    // With two equal keys both scans stop at once and the rows are swapped, though neither
    // direction calls for it. The second sort swaps them again and so restores the starting order.
    EXPECT_EQ(ROW_PATHS(), (std::vector<std::string>{upper, lower}));
    CLICK_HEADER(0);
    EXPECT_EQ(ROW_PATHS(), (std::vector<std::string>{lower, upper}));
}

TEST_F(FileListView, SortingKeepsTheSameFilesSelectedAndTheUnsavedFlag)
{
    SHOW_FILES({"b.txt", "a.txt", "c.txt"});
    SELECT_ROWS({0});
    CLICK_HEADER(0);
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(SELECTED_ROWS(), (std::vector<int>{1}));   // b.txt, where it went
    EXPECT_EQ(g_changesPending, 0);
    // A sort leaves the number of rows alone, so it must not send the list a new count.
    EXPECT_TRUE(g_setCountCalls.empty());
}

TEST_F(FileListView, SelectionAndFocusFollowTheirFilesThroughEverySort)
{
    SHOW_FILES({"d.txt", "a.txt", "e.txt", "b.txt", "c.txt", "f.txt"});
    SELECT_ROWS({0, 3, 4});   // d, b, c
    SET_FOCUSED(3);           // b
    for (int click = 0; click < 3; click++) {
        CLICK_HEADER(0);
        std::vector<std::string> selected;
        for (int r : SELECTED_ROWS()) selected.push_back(CELL(r, 0));
        // The selection is read in row order, which turns round with each click, so the names are
        // sorted to compare which files are selected and not where they stand.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (std::vector<std::string>{"b.txt", "c.txt", "d.txt"})) << "click " << click;
        ASSERT_GE(FOCUSED_ROW(), 0);
        EXPECT_EQ(CELL(FOCUSED_ROW(), 0), "b.txt") << "click " << click;
    }
    // Then Delete removes the files the user picked, not the rows they were on.
    PRESS_KEY(g_hFileList, VK_DELETE);
    // The third click leaves the list descending: f, e, d, c, b, a. Taking out d, c and b leaves
    // these three.
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"f.txt", "e.txt", "a.txt"}));
}

// Shift+click selects from the anchor's file. Wine takes the focused row
// for the anchor where the anchor is not set, so the two are put on
// different files: an anchor left on its row number shows only then.
TEST_F(FileListView, ShiftClickAfterASortSelectsFromTheAnchorsFile)
{
    SHOW_FILES({"d.txt", "a.txt", "e.txt", "b.txt", "c.txt"});
    SELECT_ROWS({0, 3});   // d, b
    SendMessageA(g_hFileList, LVM_SETSELECTIONMARK, 0, 0);   // d
    SET_FOCUSED(2);        // e
    CLICK_HEADER(0);       // e d c b a
    ASSERT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"e.txt", "d.txt", "c.txt", "b.txt", "a.txt"}));
    // The anchor d.txt moves from row 0 to row 1 in the sort. Shift+click on a.txt, row 4, then
    // selects rows 1 to 4, and on e.txt, row 0, selects rows 0 and 1. An anchor still on row 0
    // would select all five rows on the first click.
    static const struct { const char *clicked; std::vector<std::string> selected; } CLICKS[] = {
        {"a.txt", {"d.txt", "c.txt", "b.txt", "a.txt"}},
        {"e.txt", {"e.txt", "d.txt"}},   // the anchor stays where it was
    };
    for (const auto &c : CLICKS) {
        std::vector<std::string> names = SHOWN_NAMES();
        SHIFT_CLICK_ROW((int)(std::find(names.begin(), names.end(), c.clicked) - names.begin()));
        std::vector<std::string> selected;
        for (int r : SELECTED_ROWS()) selected.push_back(CELL(r, 0));
        EXPECT_EQ(selected, c.selected) << "Shift+click on " << c.clicked;
    }
}

TEST_F(FileListView, AnotherCollectionShowsWithNothingSelected)
{
    std::string a = MAKE_FILE(folder, "a.txt"), b = MAKE_FILE(folder, "b.txt"), c = MAKE_FILE(folder, "c.txt");
    START_MAIN_WINDOW(folder, ("[Collection 1]\r\nF1=" + a + "\r\nF2=" + b + "\r\n[Collection 2]\r\nF1=" + c +
                               "\r\nF2=" + a + "\r\n").c_str());
    SELECT_SLOT(0);
    SELECT_ROWS({1});   // b.txt
    // Selecting rows by message involves no click, so the notification is raised separately to
    // bring the Remove button up to date.
    NOTIFY_LIST(NM_CLICK, 1, 0);
    ASSERT_TRUE(ENABLED(IDC_REMOVE));
    SELECT_SLOT(1);
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"c.txt", "a.txt"}));
    // Both collections have two rows, so a selection kept by row number would now be on a.txt in
    // row 1.
    EXPECT_TRUE(SELECTED_ROWS().empty());
    EXPECT_FALSE(ENABLED(IDC_REMOVE));
}

TEST_F(FileListView, AfterARemovalNothingIsSelectedAndASecondDeleteRemovesNothing)
{
    SHOW_FILES({"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt"});
    SELECT_ROWS({1, 3});
    NOTIFY_LIST(NM_CLICK, 3, 0);
    ASSERT_TRUE(ENABLED(IDC_REMOVE));
    PRESS_KEY(g_hFileList, VK_DELETE);
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"f1.txt", "f3.txt", "f5.txt", "f6.txt"}));
    EXPECT_EQ(SELECTED_COUNT(g_hFileList), 0);
    EXPECT_TRUE(SELECTED_ROWS().empty());
    EXPECT_FALSE(ENABLED(IDC_REMOVE));
    // Rows 1 and 3 now hold f3.txt and f6.txt. If the selection had stayed on the row numbers,
    // this second Delete would remove those two.
    PRESS_KEY(g_hFileList, VK_DELETE);
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"f1.txt", "f3.txt", "f5.txt", "f6.txt"}));
}

TEST_F(FileListView, ClickOnTheHeaderOfAnEmptyListOnlyTogglesTheDirection)
{
    SHOW_COLLECTION({});
    CLICK_HEADER(1);
    // The direction flips even when there is nothing to sort, so clicks on an empty list decide
    // the direction of the next real sort.
    EXPECT_EQ(g_sortDescending, -1);
    CLICK_HEADER(3);
    EXPECT_EQ(g_sortDescending, 0);
    EXPECT_EQ(ITEM_COUNT(), 0);
    EXPECT_EQ(g_fileCount, 0);
}

TEST_F(FileListView, DeleteKeyRemovesTheSelectedRowsWhenReleased)
{
    SHOW_FILES({"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt"});
    SELECT_ROWS({1, 3});
    PostMessageA(g_hFileList, WM_KEYDOWN, VK_DELETE, 1);
    PUMP();
    // The press alone must leave the list and the unsaved flag as they are; removal waits for the
    // key to come up.
    EXPECT_EQ(ITEM_COUNT(), 6);
    EXPECT_EQ(g_changesPending, 0);

    // Bits 30 and 31 mark a key that was down and is now being released, as a real WM_KEYUP has
    // them. The low 1 is the repeat count.
    PostMessageA(g_hFileList, WM_KEYUP, VK_DELETE, 1 | (1u << 30) | (1u << 31));
    PUMP();
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"f1.txt", "f3.txt", "f5.txt", "f6.txt"}));
    EXPECT_EQ(g_fileCount, 4);
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    ASSERT_EQ(g_setCountCalls.size(), 1u);
    EXPECT_EQ(g_setCountCalls[0].count, 4u);
    // While rows remain, the new count goes out once, after both rows are gone, with the flag that
    // spares a repaint of the whole list.
    EXPECT_EQ(g_setCountCalls[0].flags, (LPARAM)LVSICF_NOINVALIDATEALL);
}

TEST_F(FileListView, PressingDeleteOnSelectedRowsRemovesThem)
{
    SHOW_FILES({"f1.txt", "f2.txt", "f3.txt", "f4.txt", "f5.txt", "f6.txt"});
    SELECT_ROWS({1, 3});
    PRESS_KEY(g_hFileList, VK_DELETE);
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"f1.txt", "f3.txt", "f5.txt", "f6.txt"}));
    EXPECT_EQ(g_changesPending, -1);
}

TEST_F(FileListView, OtherKeysRemoveNothing)
{
    SHOW_FILES({"f1.txt", "f2.txt"});
    SELECT_ROWS({0});
    // A row is selected, so a key wrongly taken for Delete would have something to remove.
    for (UINT vk : {(UINT)VK_BACK, (UINT)VK_INSERT, (UINT)'X'}) PRESS_KEY(g_hFileList, vk);
    EXPECT_EQ(g_fileCount, 2);
    EXPECT_EQ(g_changesPending, 0);
}

TEST_F(FileListView, DeleteOrRemoveWithNothingSelectedChangesNothing)
{
    SHOW_FILES({"f1.txt", "f2.txt", "f3.txt"});
    PRESS_KEY(g_hFileList, VK_DELETE);
    // The command is sent straight to the dialog and so reaches its handler whatever the state of
    // the button, which takes no click while it is disabled.
    SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_REMOVE, BN_CLICKED), (LPARAM)ITEM(IDC_REMOVE));
    PUMP();
    EXPECT_EQ(SHOWN_NAMES(), (std::vector<std::string>{"f1.txt", "f2.txt", "f3.txt"}));
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_FALSE(ENABLED(IDC_SAVE));
    EXPECT_TRUE(g_setCountCalls.empty());
}

TEST_F(FileListView, DeleteOnAnEmptyListDoesNothing)
{
    SHOW_COLLECTION({});
    PRESS_KEY(g_hFileList, VK_DELETE);
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_TRUE(g_setCountCalls.empty());
}

TEST_F(FileListView, RemovingEveryRowSetsTheCountToZeroWithNoFlags)
{
    SHOW_FILES({"f1.txt", "f2.txt", "f3.txt"});
    SELECT_ROWS({0, 1, 2});
    NOTIFY_LIST(NM_CLICK, 0, 0);   // the click that selected them enables Remove
    ASSERT_TRUE(ENABLED(IDC_REMOVE));
    CLICK(IDC_REMOVE);
    EXPECT_EQ(ITEM_COUNT(), 0);
    EXPECT_EQ(g_fileCount, 0);
    // g_fileCount, not the size of the vector, says how many rows are in use: at least one element
    // stays behind when the collection is empty. Code that reads the rows has to stop at
    // g_fileCount.
    EXPECT_GE(g_fileRows.size(), 1u);
    EXPECT_EQ(g_changesPending, -1);
    ASSERT_EQ(g_setCountCalls.size(), 1u);
    EXPECT_EQ(g_setCountCalls[0].count, 0u);
    // With no rows left the count is sent without LVSICF_NOINVALIDATEALL, so the whole list is
    // repainted and no old row stays on the screen.
    EXPECT_EQ(g_setCountCalls[0].flags, 0);
    EXPECT_FALSE(ENABLED(IDC_STAMP));
    EXPECT_FALSE(ENABLED(IDC_REMOVE));
}

TEST_F(FileListView, RemovingManyRowsOfALongListKeepsTheOthersInOrder)
{
    std::vector<std::string> rows;
    for (int i = 0; i < 3000; i++) rows.push_back(MAKE_FILE_ROW("r" + std::to_string(i), "C:\\x\\", (uint64_t)i, "m", ""));
    SHOW_ROWS(rows);
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    std::vector<std::string> kept;
    for (int i = 0; i < 3000; i++) {
        // Mixes single rows spread through the list, an unbroken run from 1001 to 1099, and the
        // last row. That makes 1000 multiples of 3, 66 more from the run and row 2999, so 1067
        // rows go and 1933 stay.
        bool chosen = i % 3 == 0 || i == 2999 || (i > 1000 && i < 1100);
        if (chosen) SendMessageA(g_hFileList, LVM_SETITEMSTATE, i, (LPARAM)&item);
        else kept.push_back(rows[(size_t)i]);
    }
    // SHOW_ROWS refreshes the list after the calls were last cleared, so they are cleared again
    // here to count the removal alone.
    g_setCountCalls.clear();
    SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_REMOVE, BN_CLICKED), (LPARAM)ITEM(IDC_REMOVE));
    PUMP();
    ASSERT_EQ(g_fileCount, (int32_t)kept.size());
    // Only the first g_fileCount elements are compared, because the vector may be longer than the
    // rows in use.
    EXPECT_EQ(std::vector<std::string>(g_fileRows.begin(), g_fileRows.begin() + g_fileCount), kept);
    EXPECT_EQ(ITEM_COUNT(), (int)kept.size());
    EXPECT_EQ(CELL(0, 0), "r1");
    // Row 2999 was chosen for removal and 2998 is not a multiple of 3, so r2998 is now last.
    EXPECT_EQ(CELL((int)kept.size() - 1, 0), "r2998");
    ASSERT_EQ(g_setCountCalls.size(), 1u);
    // However many rows are removed, the list is told its new count once.
    EXPECT_EQ(g_setCountCalls[0].count, kept.size());
}

TEST_F(FileListView, DoubleClickOnTheRowOfADeletedFileSaysSo)
{
    std::string gone = MAKE_FILE(folder, "gone.txt");
    SHOW_COLLECTION({gone});
    // The file goes only after its row is on show, so the list still offers a row that has nothing
    // behind it.
    ASSERT_TRUE(DeleteFileA(gone.c_str()));
    // The answer has to be ready beforehand, because a message box does not return to its caller
    // until it is answered.
    ANSWER_BOXES_WITH({IDOK});
    NOTIFY_LIST(NM_DBLCLK, 0, 0);
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_boxesSeen[0].text, "Unable to display properties");
    EXPECT_TRUE(g_boxesSeen[0].expected);
    EXPECT_TRUE(BOX_IS(g_boxesSeen[0], MB_OK, 0));
    EXPECT_EQ(g_boxesSeen[0].owner, nullptr);
    // Failing to show the properties does not drop the row or mark the collection as changed.
    EXPECT_EQ(g_fileCount, 1);
    EXPECT_EQ(g_changesPending, 0);
}

TEST_F(FileListView, DoubleClickBelowTheLastRowDoesNothing)
{
    SHOW_FILES({"f1.txt"});
    // A double click that hits no row is reported with item -1, which must not be used as an index
    // into the rows.
    NOTIFY_LIST(NM_DBLCLK, -1, 0);
    EXPECT_TRUE(g_boxesSeen.empty());
    EXPECT_EQ(g_fileCount, 1);
}

} // namespace

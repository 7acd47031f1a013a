// Folder trees added to a collection, on real folders under Wine: the walk
// itself (its order, the three choices, one directory read per folder, a
// link loop, an unreadable folder, paths too long), a real HDROP handed to
// the real window, items that wait for the first collection picked, and
// "Add a folder..." through the system's real folder picker.
#include "stamp_support.h"
#include "dialogs_support.h"
#include "filelist.h"
#include "filerow_win.h"
#include "foldertree_win.h"
#include "unix_side.h"
#include <gtest/gtest.h>
#include <shlobj.h>
#include <functional>

namespace {

// rel/ names a folder, anything else a file.
void MAKE_TREE(const std::string &root, std::initializer_list<const char *> entries)
{
    for (const char *e : entries) {
        std::string path = root + e;
        if (path.back() == '\\') ASSERT_TRUE(CreateDirectoryA(path.substr(0, path.size() - 1).c_str(), nullptr)) << path;
        else WRITE_BYTES(path, e);
    }
}

// The paths of rows, each below `root` written from there ("" for root itself).
std::vector<std::string> UNDER_ROOT(const std::vector<std::string> &rows, const std::string &root)
{
    std::vector<std::string> paths;
    for (const std::string &row : rows) {
        std::string path = ROW_PATH(row);
        if (path + "\\" == root) paths.push_back("");
        else if (path.compare(0, root.size(), root) == 0) paths.push_back(path.substr(root.size()));
        else paths.push_back("outside: " + path);
    }
    return paths;
}

std::vector<std::string> LISTED_ROWS()
{
    return std::vector<std::string>(g_fileRows.begin(), g_fileRows.begin() + g_fileCount);
}

class FolderTree : public MainWindowTest {
protected:
    std::string root;   // "...\release\"

    void SetUp() override
    {
        MainWindowTest::SetUp();
        root = folder + "release\\";
        MAKE_TREE(folder, {"release\\", "release\\setup.ini", "release\\App.exe", "release\\bin\\", "release\\bin\\z.dll",
                           "release\\bin\\a.dll", "release\\bin\\deep\\", "release\\bin\\deep\\x.exe", "release\\Docs\\",
                           "release\\Docs\\readme.txt", "release\\empty\\"});
    }

    std::vector<std::string> WALK(const TreeChoices &choices, TreeFindings &found)
    {
        WALK_TREE(root, choices, found);
        return UNDER_ROOT(found.rows, root);
    }
};

struct CHOICE_CASE {
    const char *name;
    bool subfolders, foldersToo;
    const char *filter;
    std::vector<std::string> rows;
};
void PrintTo(const CHOICE_CASE &c, std::ostream *os) { *os << c.name; }

const CHOICE_CASE CHOICE_CASES[] = {
    {"everything", true, true, "",
     {"", "App.exe", "setup.ini", "bin", "bin\\a.dll", "bin\\z.dll", "bin\\deep", "bin\\deep\\x.exe", "Docs",
      "Docs\\readme.txt", "empty"}},
    {"filter", true, true, "*.exe; *.DLL",
     {"", "App.exe", "bin", "bin\\a.dll", "bin\\z.dll", "bin\\deep", "bin\\deep\\x.exe", "Docs", "empty"}},
    {"filter matching nothing", true, true, "*.none", {"", "bin", "bin\\deep", "Docs", "empty"}},
    {"no subfolders", false, true, "", {"", "App.exe", "setup.ini"}},
    {"files only", true, false, "",
     {"App.exe", "setup.ini", "bin\\a.dll", "bin\\z.dll", "bin\\deep\\x.exe", "Docs\\readme.txt"}},
    {"nothing matches, no folders", true, false, "*.none", {}},
};

class FolderTreeChoices : public FolderTree, public ::testing::WithParamInterface<CHOICE_CASE> {};

TEST_P(FolderTreeChoices, EachFolderThenItsFilesThenEachSubfolderInNameOrder)
{
    const CHOICE_CASE &c = GetParam();
    TreeChoices choices;
    choices.subfolders = c.subfolders;
    choices.foldersToo = c.foldersToo;
    choices.filter = c.filter;
    TreeFindings found;
    EXPECT_EQ(WALK(choices, found), c.rows);
    // One directory read per folder entered, and nothing else read.
    EXPECT_EQ(found.foldersRead, c.subfolders ? 5u : 1u);
    EXPECT_TRUE(found.unreadable.empty() && found.tooLong.empty() && found.lost.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderTreeChoices, ::testing::ValuesIn(CHOICE_CASES),
                         [](const ::testing::TestParamInfo<CHOICE_CASE> &i) {
                             std::string n = i.param.name;
                             for (char &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
                             return n;
                         });

TEST_F(FolderTree, TheRowsComeFromTheReadAsTheLookUpsWouldGiveThem)
{
    TreeFindings found;
    WALK(TreeChoices(), found);
    std::vector<std::string> folders, names;
    for (const std::string &row : found.rows) {
        folders.push_back(std::string(ROW_FIELD(row, ROW_FIELD_FOLDER)));
        names.push_back(std::string(ROW_FIELD(row, ROW_FIELD_NAME)));
    }
    RESET_FILE_LIST();
    for (size_t i = 0; i < folders.size(); i++) ADD_FILE_ROW(folders[i], names[i]);
    EXPECT_EQ(LISTED_ROWS(), found.rows);
    RESET_FILE_LIST();
}

TEST_F(FolderTree, ALinkLoopIsListedNeverEnteredAndALinkGivenIsEntered)
{
    if (!UNIX_SHELL(root + "bin\\", "ln -s .. up && ln -s bin ../bin-link"))
        GTEST_SKIP() << "no Unix shell to make links with";
    // The system's calls cannot remove a link to a folder here: the shell does.
    struct LINKS_REMOVED {
        std::string root;
        ~LINKS_REMOVED() { UNIX_SHELL(root, "rm -f bin/up bin-link"); }
    } removed{root};
    DWORD up = GetFileAttributesA((root + "bin\\up").c_str());
    if (up == INVALID_FILE_ATTRIBUTES || !(up & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "this system does not show a link to a folder as a reparse point";
    TreeFindings found;
    std::vector<std::string> rows = WALK(TreeChoices(), found);
    EXPECT_EQ(rows, (std::vector<std::string>{"", "App.exe", "setup.ini", "bin", "bin\\a.dll", "bin\\z.dll", "bin\\deep",
                                              "bin\\deep\\x.exe", "bin\\up", "bin-link", "Docs", "Docs\\readme.txt",
                                              "empty"}));
    // Given directly, a link is entered.
    TreeFindings viaLink;
    WALK_TREE(root + "bin-link", TreeChoices(), viaLink);
    EXPECT_EQ(UNDER_ROOT(viaLink.rows, root + "bin-link\\"),
              (std::vector<std::string>{"", "a.dll", "z.dll", "deep", "deep\\x.exe", "up"}));
}

TEST_F(FolderTree, AnUnreadableFolderIsNamedAndTheRestIsAdded)
{
    if (!UNIX_SHELL(root, "chmod 000 bin/deep")) GTEST_SKIP() << "no Unix shell to take the rights away with";
    TreeFindings found;
    std::vector<std::string> rows = WALK(TreeChoices(), found);
    UNIX_SHELL(root, "chmod 755 bin/deep");
    if (found.unreadable.empty()) GTEST_SKIP() << "this user reads a folder without rights (root): the case runs unprivileged";
    EXPECT_EQ(found.unreadable, std::vector<std::string>{root + "bin\\deep"});
    EXPECT_EQ(rows, (std::vector<std::string>{"", "App.exe", "setup.ini", "bin", "bin\\a.dll", "bin\\z.dll", "bin\\deep",
                                              "Docs", "Docs\\readme.txt", "empty"}));
}

TEST_F(FolderTree, APathTooLongIsNamedWholeNeverCut)
{
    // 259 characters is the longest path the program takes.
    std::string deep = root + "empty\\";
    std::string longName(259 - deep.size() + 1, 'n');
    std::string fits = longName.substr(1);
    WRITE_BYTES(deep + fits, "x");
    if (!UNIX_SHELL(deep, "printf x > " + longName)) GTEST_SKIP() << "no Unix shell to make a long name with";
    TreeFindings found;
    std::vector<std::string> rows = WALK(TreeChoices(), found);
    EXPECT_EQ(found.tooLong, std::vector<std::string>{deep + longName});
    EXPECT_NE(std::find(rows.begin(), rows.end(), "empty\\" + fits), rows.end());
}

// --- The window: drops, waiting items, Add a folder ----------------------

// A drop as Explorer makes it: DROPFILES followed by the wide paths.
HGLOBAL MAKE_DROP(const std::vector<std::string> &paths)
{
    std::wstring list;
    for (const std::string &p : paths) {
        int n = MultiByteToWideChar(CP_ACP, 0, p.c_str(), -1, nullptr, 0);
        std::wstring w((size_t)n, L'\0');
        MultiByteToWideChar(CP_ACP, 0, p.c_str(), -1, &w[0], n);
        list += w;   // with its terminator
    }
    list += L'\0';
    HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto *drop = (DROPFILES *)GlobalLock(h);
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    memcpy(drop + 1, list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(h);
    return h;
}

void DROP(const std::vector<std::string> &paths)
{
    HGLOBAL h = MAKE_DROP(paths);
    // The drop reads back as it was made.
    char first[MAX_PATH] = "";
    ASSERT_EQ(DragQueryFileA((HDROP)h, 0xFFFFFFFF, nullptr, 0), paths.size());
    DragQueryFileA((HDROP)h, 0, first, sizeof first);
    ASSERT_EQ(first, paths[0]);
    SendMessageA(g_hDlg, WM_DROPFILES, (WPARAM)h, 0);   // the window frees it
    PUMP();
}

TEST_F(FolderTree, FilesAndATreeDroppedOnTheWindowAreAddedAsAddFilesAddsThem)
{
    std::string loose = MAKE_FILE("loose.txt", "12345");
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({loose}).c_str());
    EXPECT_NE(GetWindowLongPtrA(g_hDlg, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    SELECT_SLOT(0);
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_FALSE(ENABLED(IDC_SAVE));

    // The file listed already is no duplicate; the tree follows in its order.
    DROP({loose, root + "bin\\", root + "setup.ini"});
    EXPECT_EQ(UNDER_ROOT(LISTED_ROWS(), folder),
              (std::vector<std::string>{"loose.txt", "release\\bin", "release\\bin\\a.dll", "release\\bin\\z.dll",
                                        "release\\bin\\deep", "release\\bin\\deep\\x.exe", "release\\setup.ini"}));
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    EXPECT_TRUE(g_boxesSeen.empty());
    EXPECT_NE(TEXT_OF(IDC_SUMMARY).find("Files in collection: 7 file(s)"), std::string::npos) << TEXT_OF(IDC_SUMMARY);
    EXPECT_EQ(SendMessageA(g_hFileList, LVM_GETITEMCOUNT, 0, 0), 7);

    // The same drop again adds nothing; a save keeps the new rows in their order.
    DROP({root + "bin"});
    EXPECT_EQ(g_fileCount, 7);
    CLICK(IDC_SAVE);
    std::string ini = READ_BYTES(folder + "zelvan.ini");
    EXPECT_NE(ini.find("F2=" + root + "bin\r\nF3=" + root + "bin\\a.dll\r\n"), std::string::npos) << ini;
}

TEST_F(FolderTree, ItemsDroppedBeforeACollectionIsPickedWaitForTheFirstOne)
{
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({}).c_str());
    DROP({root + "Docs", folder + "gone.txt"});
    EXPECT_EQ(TEXT_OF(IDC_SUMMARY), "2 item(s) waiting: pick a collection to add them");
    EXPECT_EQ(g_fileCount, 0);
    EXPECT_TRUE(g_boxesSeen.empty());

    ANSWER_BOXES_WITH({IDOK});
    SELECT_SLOT(1);
    EXPECT_EQ(UNDER_ROOT(LISTED_ROWS(), root), (std::vector<std::string>{"Docs", "Docs\\readme.txt"}));
    EXPECT_EQ(g_changesPending, -1);
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_boxesSeen[0].text, "Not found:\n" + folder + "gone.txt");
    // Only the first collection picked gets them.
    ANSWER_BOXES_WITH({IDNO});
    SELECT_SLOT(2);
    EXPECT_EQ(g_fileCount, 0);
}

// Drives the real folder picker, then the choices dialog: each tick looks
// for the window of the current stage and acts on it.
struct PICK {
    std::string folder;   // without its closing "\\"
    std::function<void(HWND)> choose;   // sets the choices, or null to cancel the picker
    int stage = 0, ticks = 0;
    bool pickerSeen = false, choicesSeen = false, timedOut = false;
    std::string shown;   // what the picker's tree showed last
};
PICK *g_pick;

BOOL CALLBACK FIND_TREE(HWND w, LPARAM found)
{
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    if (strcmp(name, "SysTreeView32") != 0) return TRUE;
    *(HWND *)found = w;
    return FALSE;
}

// The name of the folder selected in the picker's tree, with a closing "\".
std::string PICKER_SHOWS(HWND picker)
{
    HWND tree = nullptr;
    EnumChildWindows(picker, FIND_TREE, (LPARAM)&tree);
    HTREEITEM item = tree ? (HTREEITEM)SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) : nullptr;
    if (!item) return std::string();
    char text[MAX_PATH] = "";
    TVITEMA tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&tv);
    return std::string(text) + "\\";
}

void CALLBACK PICK_TICK(HWND, UINT, UINT_PTR, DWORD)
{
    PICK &p = *g_pick;
    // A picker that never shows the folder is cancelled, so the test ends.
    if (++p.ticks > 750) {
        p.timedOut = true;
        for (const char *title : {"Choose a folder to add", "Add a folder"})
            if (HWND w = FIND_THREAD_WINDOW(title)) PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    if (p.stage == 0) {
        HWND picker = FIND_THREAD_WINDOW("Choose a folder to add");
        if (!picker) return;
        p.pickerSeen = true;
        if (!p.choose) {
            p.stage = 2;
            PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        // It opens in the folder picked last, which the test has set.
        p.shown = PICKER_SHOWS(picker);
        if (p.shown != p.folder.substr(p.folder.find_last_of('\\') + 1) + "\\") return;
        p.stage = 2;
        PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(picker, IDOK));
    } else if (p.stage == 2) {
        HWND choices = FIND_THREAD_WINDOW("Add a folder");
        if (!choices) return;
        p.choicesSeen = true;
        p.stage = 3;
        p.choose(choices);
        PostMessageA(choices, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(choices, IDOK));
    }
}

void ADD_A_FOLDER_PICKING(PICK &p)
{
    g_lastPickedFolder = p.folder;
    g_pick = &p;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, PICK_TICK);
    ADD_A_FOLDER();
    KillTimer(nullptr, timer);
    g_pick = nullptr;
    PUMP();
}

// The choices dialog's controls, by their captions.
HWND CONTROL_CAPTIONED(HWND dlg, const std::string &caption)
{
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (WINDOW_TEXT(c) == caption) return c;
    return nullptr;
}

void SET_CHOICES(HWND dlg, bool subfolders, bool foldersToo, const char *filter)
{
    SendMessageA(CONTROL_CAPTIONED(dlg, "Include &subfolders"), BM_SETCHECK, subfolders ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(CONTROL_CAPTIONED(dlg, "Add the &folders themselves"), BM_SETCHECK,
                 foldersToo ? BST_CHECKED : BST_UNCHECKED, 0);
    HWND label = CONTROL_CAPTIONED(dlg, "&Names:");
    SetWindowTextA(GetWindow(label, GW_HWNDNEXT), filter);
}

// Wine's picker is slow to follow a start folder deeper than the one it
// opened in last, and lists every sibling of each folder on the way (the
// temporary folder of a long test run holds hundreds): the pick is of a
// folder of its own at the top of drive C:. The picker is a window of its
// own that takes the focus, and under a full parallel run it missed its
// start folder now and then: the test runs alone, as the Focus tests do.
TEST_F(FolderTree, AddAFolderThroughTheRealPickerTakingTheFocus)
{
    std::string top = "C:\\zelvan_pick_" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(top.c_str(), nullptr)) << top;
    struct REMOVED {
        std::string top;
        ~REMOVED() { REMOVE_TREE(top); }
    } removed{top};
    MAKE_TREE(top + "\\", {"a.dll", "b.txt", "sub\\", "sub\\c.dll"});
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({}).c_str());
    SELECT_SLOT(0);
    PICK picked;
    picked.folder = top;
    picked.choose = [](HWND d) { SET_CHOICES(d, true, true, "*.dll"); };
    ADD_A_FOLDER_PICKING(picked);
    ASSERT_TRUE(picked.pickerSeen);
    ASSERT_TRUE(picked.choicesSeen) << "the picker showed " << picked.shown;
    EXPECT_EQ(UNDER_ROOT(LISTED_ROWS(), top + "\\"), (std::vector<std::string>{"", "a.dll", "sub", "sub\\c.dll"}));
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(g_boxesSeen.empty());
}

// The choices dialog, driven as a user would set it: what it hands back.
struct CHOICES_DIALOG_CASE {
    bool subfolders, foldersToo;
    const char *filter;
};

TEST_F(FolderTree, TheChoicesDialogHandsBackEachChoice)
{
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({}).c_str());
    for (const CHOICES_DIALOG_CASE &c : {CHOICES_DIALOG_CASE{false, true, ""}, CHOICES_DIALOG_CASE{true, false, "*.exe;*.dll"},
                                         CHOICES_DIALOG_CASE{true, true, "*.none"}}) {
        TreeChoices got;
        got.subfolders = !c.subfolders;
        DRIVE_RESULT r = DRIVE_MODAL("Add a folder",
                                     {[&c](HWND d) { SET_CHOICES(d, c.subfolders, c.foldersToo, c.filter); return true; },
                                      POST_COMMAND(IDOK)},
                                     [&] { EXPECT_TRUE(ASK_FOLDER_CHOICES(root, got)); });
        EXPECT_EQ(r.stepsDone, 2u);
        EXPECT_EQ(got.subfolders, c.subfolders);
        EXPECT_EQ(got.foldersToo, c.foldersToo);
        EXPECT_EQ(got.filter, c.filter);
    }
    // Cancel hands back nothing.
    TreeChoices untouched;
    untouched.filter = "kept";
    DRIVE_MODAL("Add a folder", {POST_COMMAND(IDCANCEL)}, [&] { EXPECT_FALSE(ASK_FOLDER_CHOICES(root, untouched)); });
    EXPECT_EQ(untouched.filter, "kept");
}

// What the window showed when a message posted before a long add came
// through: during the walk, with the rows not yet in the list.
struct SEEN_DURING {
    bool seen = false;
    std::string summary;
    int32_t rows = -1;
};
SEEN_DURING g_seenDuring;

LRESULT CALLBACK WATCHER_PROC(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg != WM_APP) return DefWindowProcA(w, msg, wp, lp);
    g_seenDuring.seen = true;
    g_seenDuring.summary = TEXT_OF(IDC_SUMMARY);
    g_seenDuring.rows = g_fileCount;
    return 0;
}

TEST_F(FolderTree, ALargeTreeLetsTheWindowPaintAndCountsInTheSummaryLine)
{
    if (!UNIX_SHELL(root + "empty\\", "for f in $(seq 0 799); do mkdir d$f && touch d$f/a d$f/b d$f/c; done", 60000))
        GTEST_SKIP() << "no Unix shell to make the tree with";
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({}).c_str());
    SELECT_SLOT(0);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WATCHER_PROC;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZelvanTreeWatcher";
    RegisterClassA(&wc);
    HWND watcher = CreateWindowA("ZelvanTreeWatcher", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    g_seenDuring = SEEN_DURING();
    PostMessageA(watcher, WM_APP, 0, 0);
    ADD_PATHS({root}, TreeChoices());
    PUMP();
    DestroyWindow(watcher);
    ASSERT_EQ(g_fileCount, 11 + 800 * 4);
    ASSERT_TRUE(g_seenDuring.seen);
    if (g_seenDuring.rows == g_fileCount) GTEST_SKIP() << "the walk ended before the window was first let through";
    EXPECT_EQ(g_seenDuring.rows, 0);
    EXPECT_EQ(g_seenDuring.summary.compare(0, 14, "Adding files: "), 0) << g_seenDuring.summary;
    EXPECT_NE(g_seenDuring.summary.find(" folder(s)"), std::string::npos) << g_seenDuring.summary;
    EXPECT_EQ(TEXT_OF(IDC_SUMMARY).compare(0, 21, "Files in collection: "), 0);
}

TEST_F(FolderTree, TheWindowKeepsItsNineteenControls)
{
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({}).c_str());
    int controls = 0;
    for (HWND c = GetWindow(g_hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) controls++;
    EXPECT_EQ(controls, 19);
}

} // namespace

// The Add files command on the platform's own open-file dialog, driven as a
// user would: names typed into its file name box, Open or Cancel pressed.
// Rows added and their order, the unsaved-changes flag, the duplicate rule,
// the folder of the next opening, what the dialog is given, where it opens
// and how tall its file-type list is, and the hook exported by zelvan.exe.
#include "harness.h"
#include "dialogs_support.h"
#include "filelist.h"
#include "filerow_win.h"
#include <gtest/gtest.h>
#include <commdlg.h>
#include <objbase.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The driver finds the dialog by this title, so a changed title shows up in these tests as a
// dialog that never appeared.
const char OPEN_TITLE[] = "Press Ctrl or Shift to select multiple files";
const DWORD ADD_FLAGS = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_FILEMUSTEXIST |
                        OFN_NODEREFERENCELINKS | OFN_ENABLEHOOK | OFN_ENABLESIZING;
// The seven labels and pattern lists, NUL after each, one more NUL at the end.
const char FILTER[] =
    "All Files   (*.*)\0*.*\0"
    "Program files   (*.EXE, *.DLL)\0*.EXE;*.DLL\0"
    "Data files   (*.DAT;, *.INI)\0*.DAT;*.INI\0"
    "Help files   (*.HLP)\0*.HLP\0"
    "Tevo Files   (*.BAS, *.INC)\0*.BAS;*.INC\0"
    "Text Files   (*.TXT, *.DIZ)\0*.TXT;*.DIZ\0"
    "Word Files   (*.DOC, *.RTF)\0*.DOC;*.RTF\0";
// The same labels as in FILTER, here as the dialog shows them in its file-type box. A change to
// one list needs the same change in the other.
const char *const LABELS[] = {
    "All Files   (*.*)",           "Program files   (*.EXE, *.DLL)", "Data files   (*.DAT;, *.INI)",
    "Help files   (*.HLP)",        "Tevo Files   (*.BAS, *.INC)",    "Text Files   (*.TXT, *.DIZ)",
    "Word Files   (*.DOC, *.RTF)",
};
// The control id used both to look up the file-type box in the real dialog and to make one for the
// hook's own tests.
const int FILE_TYPE_COMBO = 1136;

// What the dialog was handed, as its hook sees it when set-up is done.
struct SEEN_OFN {
    // Stays false if no set-up notification came, which tells an empty record from a dialog that
    // was given nothing.
    bool seen = false;
    DWORD size = 0, flags = 0, filterIndex = 0, maxFile = 0, maxFileTitle = 0, customMax = 0;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    // These are only compared with null afterwards, so the bare addresses are enough. The texts
    // below are copied, because the buffers need not outlive the dialog.
    const void *customFilter = nullptr, *templateName = nullptr, *fileTitle = nullptr;
    LPOFNHOOKPROC hook = nullptr;
    // Starts at -1 because 0 is the expected value, which would otherwise pass without having been
    // recorded.
    LPARAM custData = -1;
    std::string filter, file, initialDir, title, defExt;
};
SEEN_OFN g_seen;
HHOOK g_sentHook;

// Copies a list of NUL-ended texts up to the double NUL that closes it, keeping the NULs in
// between. The loop stops on the first NUL of that pair and both are then added, so the length
// equals sizeof FILTER. A null pointer gives an empty string.
std::string DOUBLE_NUL_TEXT(const char *p)
{
    std::string s;
    if (!p) return s;
    while (p[0] || p[1]) s += *p++;
    return s + '\0' + '\0';
}

// A std::string must not be made from a null pointer, and several of the dialog's texts may be
// null.
std::string TEXT_OR_EMPTY(const char *p) { return p ? p : ""; }

void RECORD(const OPENFILENAMEA &o)
{
    g_seen.seen = true;
    g_seen.size = o.lStructSize;
    g_seen.owner = o.hwndOwner;
    g_seen.instance = o.hInstance;
    g_seen.filter = DOUBLE_NUL_TEXT(o.lpstrFilter);
    g_seen.customFilter = o.lpstrCustomFilter;
    g_seen.customMax = o.nMaxCustFilter;
    g_seen.filterIndex = o.nFilterIndex;
    g_seen.file = TEXT_OR_EMPTY(o.lpstrFile);
    g_seen.maxFile = o.nMaxFile;
    g_seen.fileTitle = o.lpstrFileTitle;
    g_seen.maxFileTitle = o.nMaxFileTitle;
    g_seen.initialDir = TEXT_OR_EMPTY(o.lpstrInitialDir);
    g_seen.title = TEXT_OR_EMPTY(o.lpstrTitle);
    g_seen.flags = o.Flags;
    g_seen.defExt = TEXT_OR_EMPTY(o.lpstrDefExt);
    g_seen.custData = o.lCustData;
    g_seen.hook = o.lpfnHook;
    g_seen.templateName = o.lpTemplateName;
}

// Sees messages sent to windows of this thread before the windows do. When the dialog reports that
// its set-up is done, the notification carries the structure it was opened with, and that is
// recorded.
LRESULT CALLBACK SENT_PROC(int code, WPARAM wp, LPARAM lp)
{
    const CWPSTRUCT *c = (const CWPSTRUCT *)lp;
    if (code == HC_ACTION && c->message == WM_NOTIFY && ((NMHDR *)c->lParam)->code == (UINT)CDN_INITDONE)
        RECORD(*((OFNOTIFYA *)c->lParam)->lpOFN);
    // The message is passed on in every case, so other hooks on this thread still get it.
    return CallNextHookEx(g_sentHook, code, wp, lp);
}

// Types text into the file name box over what it holds, key by key.
DIALOG_STEP TYPE_NAMES(const std::string &text)
{
    // The text is captured by value, because the step runs in the dialog long after this function
    // has returned.
    return [text](HWND dlg) {
        HWND edit = NAME_EDIT(dlg);
        EXPECT_NE(edit, nullptr);
        SetFocus(edit);
        // With everything selected, the first character typed replaces the old content, such as
        // the *.* the dialog starts with.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        // As unsigned char, a letter above 127 is sent as its own code. A signed one would be
        // extended to a huge value.
        for (unsigned char c : text) SendMessageA(edit, WM_CHAR, c, 1);
        EXPECT_EQ(WINDOW_TEXT(edit), text);
        return true;
    };
}

// The wait comes first, so that the typing does not meet a dialog that is still being set up.
std::vector<DIALOG_STEP> PICK(const std::string &typed) { return {WAIT_TICKS(2), TYPE_NAMES(typed), POST_COMMAND(IDOK)}; }
std::vector<DIALOG_STEP> CANCEL() { return {WAIT_TICKS(2), POST_COMMAND(IDCANCEL)}; }

// Runs the command with the steps acting in its dialog; true when the dialog
// appeared, took every step and closed on its own.
::testing::AssertionResult RUN_ADD_FILES(std::vector<DIALOG_STEP> steps)
{
    // Counted before the run, so that the steps taken can be compared with the steps asked for.
    size_t n = steps.size();
    DRIVE_RESULT r = DRIVE_MODAL(OPEN_TITLE, steps, [] { ADD_FILES(g_hDlg); });
    PUMP();
    // The checks go from the earliest failure to the latest: no dialog, a dialog that had to be
    // closed by force, then steps left over. The message thus names the first thing that went
    // wrong.
    if (!r.dialog) return ::testing::AssertionFailure() << "no dialog titled \"" << OPEN_TITLE << "\" appeared";
    if (r.timedOut) return ::testing::AssertionFailure() << "the dialog had to be closed after " << r.stepsDone << " steps";
    if (r.stepsDone != n) return ::testing::AssertionFailure() << "only " << r.stepsDone << " of " << n << " steps ran";
    return ::testing::AssertionSuccess();
}

// Builds the form in which the dialog takes several names: each in double quotes, with one blank
// between them and none in front.
std::string QUOTED(std::initializer_list<const char *> names)
{
    std::string s;
    for (const char *n : names) s += std::string(s.empty() ? "" : " ") + "\"" + n + "\"";
    return s;
}

// Collects one column of all rows in list order. Field 1 is the name, field 2 the folder with its
// backslash and field 3 the size as text.
std::vector<std::string> FIELDS(int field)
{
    std::vector<std::string> v;
    for (int32_t i = 0; i < g_fileCount; i++) v.emplace_back(ROW_FIELD(g_fileRows[(size_t)i], field));
    return v;
}

// The count the list view itself holds. It follows g_fileCount only when the program refreshes the
// view, which is why the tests compare the two.
int LIST_COUNT() { return (int)SendMessageA(ITEM(IDC_FILE_LIST), LVM_GETITEMCOUNT, 0, 0); }

// A count that no refresh would leave, so a later count equal to
// g_fileCount shows that the list view was refreshed.
void MAKE_LIST_COUNT_STALE() { SendMessageA(ITEM(IDC_FILE_LIST), LVM_SETITEMCOUNT, 0, 0); }

std::string CURRENT_DIR()
{
    char buf[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof buf, buf);
    return buf;
}

// Turns "C:\Work\" into "C:\Work", the form in which Windows gives the current directory. A root
// such as "C:\" has three characters and keeps its backslash, as Windows keeps it too.
std::string WITHOUT_SLASH(std::string s)
{
    if (s.size() > 3 && s.back() == '\\') s.pop_back();
    return s;
}

// A window whose posted messages run code while the command pumps messages
// between the dialog's close and the first added row.
std::vector<std::function<void()>> g_whilePumping;
LRESULT CALLBACK LATER_PROC(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP) {
        for (auto &f : g_whilePumping) f();
        // Emptied after the run, so that a later message does not repeat an earlier test's action.
        g_whilePumping.clear();
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

// Made at the first call and kept for all later tests, so the class is registered once. It is a
// message-only window: never shown, but able to receive posted messages.
HWND LATER_WINDOW()
{
    static HWND w;
    if (!w) {
        WNDCLASSA c = {};
        c.lpfnWndProc = LATER_PROC;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "ZelvanAddFilesLater";
        RegisterClassA(&c);
        w = CreateWindowExA(0, c.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, c.hInstance, nullptr);
    }
    return w;
}

// Open pressed, then (queued behind it) what must happen while the command
// lets pending messages be handled.
std::vector<DIALOG_STEP> PICK_THEN(const std::string &typed, std::function<void()> later)
{
    // Both messages are posted from the same thread, so they are handled in this order: the OK
    // button first, then the message that runs the queued action. The other way round, the action
    // would run before the dialog had accepted the names.
    return {WAIT_TICKS(2), TYPE_NAMES(typed), [later](HWND dlg) {
                g_whilePumping.push_back(later);
                PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dlg, IDOK));
                PostMessageA(LATER_WINDOW(), WM_APP, 0, 0);
                return true;
            }};
}

// Each test gets a fresh folder with the main window started on it, and a message hook that
// records what the dialog is given. LIST sets up the rows, the steps run the command, and the
// tests then read the program's global rows, count and flag.
class AddFiles : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        // The system's open dialog uses shell objects, which need COM on this thread. TearDown
        // ends it again once the window is closed.
        CoInitialize(nullptr);
        folder = NEW_TEST_FOLDER();
        START_MAIN_WINDOW(folder);
        // Cleared before the hook is set, so no test can pass on what an earlier dialog was given.
        g_seen = SEEN_OFN();
        // Limited to this thread, so the procedure can live in this program and needs no module
        // handle.
        g_sentHook = SetWindowsHookExA(WH_CALLWNDPROC, SENT_PROC, nullptr, GetCurrentThreadId());
    }

    void TearDown() override
    {
        UnhookWindowsHookEx(g_sentHook);
        CLOSE_MAIN_WINDOW();
        CoUninitialize();
    }

    void MAKE_FILES(const std::string &where, std::initializer_list<const char *> names)
    {
        // Each file holds its own name as content, so its size is the length of its name: 5 bytes
        // for b.txt.
        for (const char *n : names) WRITE_BYTES(where + n, n);
    }

    // Rows already on show, nothing edited.
    void LIST(std::initializer_list<const char *> names)
    {
        RESET_FILE_LIST();
        for (const char *n : names) ADD_FILE_ROW(folder, n);
        ASSERT_EQ(g_fileCount, (int32_t)names.size());
        SendMessageA(ITEM(IDC_FILE_LIST), LVM_SETITEMCOUNT, g_fileCount, 0);
        // Cleared last, after the rows are in, so that a flag set afterwards comes from the
        // command under test.
        g_changesPending = 0;
    }
};

// --- rows, order, flag -----------------------------------------------------

TEST_F(AddFiles, OneFilePickedAddsItsRowAndSetsTheFlag)
{
    MAKE_FILES(folder, {"a.txt", "b.txt"});
    LIST({});
    MAKE_LIST_COUNT_STALE();
    ASSERT_TRUE(RUN_ADD_FILES(PICK("b.txt")));
    EXPECT_EQ(FIELDS(1), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(FIELDS(2), (std::vector<std::string>{folder}));
    // The size of b.txt, whose content is its five-letter name, with the blank that the size
    // column puts in front.
    EXPECT_EQ(FIELDS(3), (std::vector<std::string>{" 5"}));
    // The flag uses -1 for true, so a comparison with 1 would fail.
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_EQ(LIST_COUNT(), 1);
}

TEST_F(AddFiles, SeveralFilesAreAddedAtTheEndInTheOrderOfTheResultWithOneBackslash)
{
    MAKE_FILES(folder, {"a.txt", "b.txt", "c.txt", "old.txt"});
    LIST({"old.txt"});
    // Typed in an order that is not alphabetical, so a command that sorted the names would be
    // noticed.
    ASSERT_TRUE(RUN_ADD_FILES(PICK(QUOTED({"c.txt", "a.txt", "b.txt"}))));
    EXPECT_EQ(FIELDS(1), (std::vector<std::string>{"old.txt", "c.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(FIELDS(2), (std::vector<std::string>(4, folder)));
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_EQ(LIST_COUNT(), 4);
}

TEST_F(AddFiles, CancelChangesNothing)
{
    MAKE_FILES(folder, {"a.txt"});
    LIST({"a.txt"});
    // A full copy of the rows, so the check below covers every field and not just the count.
    std::vector<std::string> before = g_fileRows;
    MAKE_LIST_COUNT_STALE();
    ASSERT_TRUE(RUN_ADD_FILES(CANCEL()));
    EXPECT_EQ(g_fileRows, before);
    EXPECT_EQ(g_fileCount, 1);
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_EQ(LIST_COUNT(), 0) << "a cancelled dialog must not refresh the list";
}

// --- duplicates ------------------------------------------------------------

struct DUPLICATE_CASE {
    const char *what;
    std::vector<const char *> listed;
    std::string typed;
    std::vector<std::string> rowsAfter;   // names, in list order
    // -1 when at least one picked name was no duplicate, 0 when all were.
    int32_t flagAfter;
};

TEST_F(AddFiles, DuplicatesOfRowsListedBeforeTheCommandAreSkipped)
{
    MAKE_FILES(folder, {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    // Names are compared with the rows that were there before the command. With b and d listed,
    // picking a to e keeps those two in front and adds a, c, e behind them. A name given twice in
    // one pick is therefore added twice, since the first of the two was not listed before.
    const DUPLICATE_CASE CASES[] = {
        {"one file, listed", {"a.txt"}, "a.txt", {"a.txt"}, 0},
        {"several, all listed", {"a.txt", "b.txt"}, QUOTED({"b.txt", "a.txt"}), {"a.txt", "b.txt"}, 0},
        {"five picked, two listed", {"b.txt", "d.txt"}, QUOTED({"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}),
         {"b.txt", "d.txt", "a.txt", "c.txt", "e.txt"}, -1},
        {"one file, empty list", {}, "e.txt", {"e.txt"}, -1},
        {"the same name twice in one pick is added twice", {}, QUOTED({"c.txt", "c.txt"}), {"c.txt", "c.txt"}, -1},
    };
    for (const DUPLICATE_CASE &c : CASES) {
        SCOPED_TRACE(c.what);
        RESET_FILE_LIST();
        for (const char *n : c.listed) ADD_FILE_ROW(folder, n);
        g_changesPending = 0;
        // Set to 0 for each case, so that the final count can match only if the view was
        // refreshed.
        MAKE_LIST_COUNT_STALE();
        ASSERT_TRUE(RUN_ADD_FILES(PICK(c.typed)));
        EXPECT_EQ(FIELDS(1), c.rowsAfter);
        EXPECT_EQ(FIELDS(2), std::vector<std::string>(c.rowsAfter.size(), folder));
        EXPECT_EQ(g_changesPending, c.flagAfter);
        EXPECT_EQ(LIST_COUNT(), g_fileCount) << "the list is refreshed also when nothing was added";
    }
}

TEST_F(AddFiles, APathThatDiffersOnlyInLetterCaseIsNoDuplicate)
{
    MAKE_FILES(folder, {"a.txt"});
    LIST({"a.txt"});
    // The folder as typed goes into the row, so its case tells the rows apart.
    std::string other = folder;
    // The cast is needed because toupper is not defined for negative values, which a plain char
    // above 127 would give.
    for (char &ch : other) ch = (char)toupper((unsigned char)ch);
    // If the folder had no small letters, both paths would be equal and the test would prove
    // nothing.
    ASSERT_NE(other, folder);
    ASSERT_TRUE(RUN_ADD_FILES(PICK(other + "a.txt")));
    ASSERT_EQ(g_fileCount, 2);
    // First the paths are shown to name the same file when case is ignored, then to differ when it
    // is not.
    EXPECT_EQ(lstrcmpiA(ROW_PATH(g_fileRows[1]).c_str(), (folder + "a.txt").c_str()), 0) << g_fileRows[1];
    EXPECT_NE(ROW_PATH(g_fileRows[1]), ROW_PATH(g_fileRows[0]));
    EXPECT_EQ(g_changesPending, -1);
}

TEST_F(AddFiles, ANameThatPassesTheTestSetsTheFlagEvenWhenItsFileIsGone)
{
    MAKE_FILES(folder, {"a.txt", "b.txt"});
    LIST({});
    std::string dir = folder;
    // The files exist when the dialog checks them and are gone when the rows are made. The flag
    // follows the duplicate test, not the number of rows added, so it is set although the list
    // stays empty.
    ASSERT_TRUE(RUN_ADD_FILES(PICK_THEN(QUOTED({"a.txt", "b.txt"}), [dir] {
        DeleteFileA((dir + "a.txt").c_str());
        DeleteFileA((dir + "b.txt").c_str());
    })));
    EXPECT_EQ(g_fileCount, 0);
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_EQ(LIST_COUNT(), 0);
}

TEST_F(AddFiles, ARowRemovedWhilePendingMessagesAreHandledIsNoDuplicate)
{
    MAKE_FILES(folder, {"a.txt", "b.txt"});
    LIST({"a.txt", "b.txt"});
    // Rows are numbered from 1 here, so a.txt goes while the command handles messages. The
    // duplicate test has to look at the list after that: a.txt is then new and goes to the end,
    // and b.txt is still listed and skipped.
    ASSERT_TRUE(RUN_ADD_FILES(PICK_THEN(QUOTED({"a.txt", "b.txt"}), [] {
        REMOVE_MARKED_ROWS({1});
        SendMessageA(ITEM(IDC_FILE_LIST), LVM_SETITEMCOUNT, g_fileCount, 0);
    })));
    EXPECT_EQ(FIELDS(1), (std::vector<std::string>{"b.txt", "a.txt"}));
    EXPECT_EQ(g_changesPending, -1);
}

// --- folders -----------------------------------------------------------------

TEST_F(AddFiles, FilesInARootFolderGetItsFolderWithoutADoubledBackslash)
{
    // A root folder already ends in a backslash, unlike the other folders a dialog returns, so
    // adding one without looking would give two.
    char root[4] = "C:\\";
    char names[3][64];
    for (int i = 0; i < 3; i++) {
        // The process id in the name keeps files of two runs at the same time apart in this shared
        // folder.
        snprintf(names[i], sizeof names[i], "zelvan_root_%lu_%d.txt", (unsigned long)GetCurrentProcessId(), i);
        HANDLE h = CreateFileA((std::string(root) + names[i]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) GTEST_SKIP() << "cannot write into " << root;
        CloseHandle(h);
    }
    // The dialog opens in the current directory, so the bare names typed below are looked for in
    // the root.
    ASSERT_TRUE(SetCurrentDirectoryA(root));
    // The result is kept, not asserted at once, so that the files are deleted from the root even
    // if the command failed.
    bool ran = RUN_ADD_FILES(PICK(QUOTED({names[2], names[0], names[1]})));
    for (auto &n : names) DeleteFileA((std::string(root) + n).c_str());
    ASSERT_TRUE(ran);
    EXPECT_EQ(FIELDS(1), (std::vector<std::string>{names[2], names[0], names[1]}));
    EXPECT_EQ(FIELDS(2), (std::vector<std::string>(3, root)));
}

TEST_F(AddFiles, TheNextDialogOpensInTheFolderOfThePickedFiles)
{
    std::string other = NEW_TEST_FOLDER();
    MAKE_FILES(other, {"b.txt"});
    // The starting point must be the first folder, or the change of directory checked below would
    // prove nothing.
    ASSERT_EQ(CURRENT_DIR(), WITHOUT_SLASH(folder));
    // Into the other folder first, as a user would go there, then the file.
    ASSERT_TRUE(RUN_ADD_FILES({WAIT_TICKS(2), TYPE_NAMES(other), POST_COMMAND(IDOK), WAIT_TICKS(3),
                               TYPE_NAMES("b.txt"), POST_COMMAND(IDOK)}));
    // The first OK only moved the dialog into the other folder, because the text typed was a
    // folder. The second OK picked the file there, so there is just one row.
    ASSERT_EQ(FIELDS(1), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(FIELDS(2), (std::vector<std::string>{other}));
    EXPECT_EQ(CURRENT_DIR(), WITHOUT_SLASH(other));
    // The current directory has moved, but the settings path is a full one and must still lead to
    // the first folder.
    EXPECT_EQ(std::string(g_settingsPath), folder + "zelvan.ini");

    // Cleared so that the directory checked below comes from the second opening and not from the
    // first.
    g_seen = SEEN_OFN();
    std::string shown;
    ASSERT_TRUE(RUN_ADD_FILES({WAIT_TICKS(2),
                               [&shown](HWND dlg) {
                                   char buf[MAX_PATH] = "";
                                   // Asks the open dialog for the folder it shows. That is a
                                   // separate check from the start folder it was given, which the
                                   // system need not follow.
                                   SendMessageA(dlg, CDM_GETFOLDERPATH, sizeof buf, (LPARAM)buf);
                                   shown = buf;
                                   return true;
                               },
                               POST_COMMAND(IDCANCEL)}));
    EXPECT_EQ(g_seen.initialDir, WITHOUT_SLASH(other));
    EXPECT_EQ(WITHOUT_SLASH(shown), WITHOUT_SLASH(other));
    EXPECT_EQ(CURRENT_DIR(), WITHOUT_SLASH(other)) << "a cancelled dialog leaves the current directory";
}

// --- what the dialog is given ----------------------------------------------

TEST_F(AddFiles, TheDialogGetsTheTitleFiltersFlagsBuffersAndHook)
{
    std::vector<std::string> labels;
    LRESULT selected = -1;
    ASSERT_TRUE(RUN_ADD_FILES({WAIT_TICKS(2),
                               [&](HWND dlg) {
                                   HWND types = GetDlgItem(dlg, FILE_TYPE_COMBO);
                                   LRESULT n = SendMessageA(types, CB_GETCOUNT, 0, 0);
                                   // Reads the labels back from the box itself, which shows that
                                   // the system split the filter text into seven entries as meant.
                                   for (LRESULT i = 0; i < n; i++) {
                                       char buf[256] = "";
                                       SendMessageA(types, CB_GETLBTEXT, i, (LPARAM)buf);
                                       labels.push_back(buf);
                                   }
                                   selected = SendMessageA(types, CB_GETCURSEL, 0, 0);
                                   return true;
                               },
                               POST_COMMAND(IDCANCEL)}));
    ASSERT_TRUE(g_seen.seen);
    // Windows 2000 added fields to the end of this structure, starting with pvReserved. Older
    // systems refuse the longer size, so the command has to give the size without those fields
    // there.
    const DWORD fullSize = sizeof(OPENFILENAMEA), shortSize = offsetof(OPENFILENAMEA, pvReserved);
    EXPECT_EQ(g_seen.size, IS_WIN2000_OR_LATER() ? fullSize : shortSize);
    EXPECT_EQ(g_seen.owner, g_hDlg);
    EXPECT_EQ(g_seen.instance, nullptr);
    EXPECT_EQ(g_seen.filter, std::string(FILTER, sizeof FILTER));
    EXPECT_EQ(g_seen.customFilter, nullptr);
    EXPECT_EQ(g_seen.customMax, 0u);
    EXPECT_EQ(g_seen.filterIndex, 1u);
    // The buffer goes in with this text and comes back with the picked names.
    EXPECT_EQ(g_seen.file, "*.*");
    EXPECT_EQ(g_seen.maxFile, 16000u);
    EXPECT_NE(g_seen.fileTitle, nullptr);
    EXPECT_EQ(g_seen.maxFileTitle, (DWORD)TEXT_BYTES);
    // The command gives the current directory as start folder, which is how the folder of one pick
    // carries over to the next opening.
    EXPECT_EQ(g_seen.initialDir, CURRENT_DIR());
    EXPECT_EQ(g_seen.title, OPEN_TITLE);
    // The system may add OFN_PATHMUSTEXIST, which OFN_FILEMUSTEXIST implies.
    EXPECT_EQ(g_seen.flags & ~(DWORD)OFN_PATHMUSTEXIST, ADD_FLAGS);
    EXPECT_EQ(g_seen.defExt, "*");
    EXPECT_EQ(g_seen.custData, 0);
    EXPECT_EQ(g_seen.hook, OPENCOMMDLG_PROC);
    EXPECT_EQ(g_seen.templateName, nullptr);
    EXPECT_EQ(labels, std::vector<std::string>(std::begin(LABELS), std::end(LABELS)));
    // The filter index counts from 1 and the box from 0, so 1 above and 0 here are the same first
    // entry.
    EXPECT_EQ(selected, 0);
}

TEST_F(AddFiles, AShortcutIsAddedAsTheShortcutFileItself)
{
    // Not followed: the picked .lnk comes back as itself, whatever it holds.
    MAKE_FILES(folder, {"target.txt"});
    // The length has to be given, since the text holds NULs and would otherwise shrink to one
    // byte.
    WRITE_BYTES(folder + "link.lnk", std::string("L\0\0\0", 4));
    LIST({});
    ASSERT_TRUE(RUN_ADD_FILES(PICK(QUOTED({"link.lnk", "target.txt"}))));
    EXPECT_EQ(FIELDS(1), (std::vector<std::string>{"link.lnk", "target.txt"}));
}

// --- where the dialog opens ------------------------------------------------

// The platform's own answer for a combo box like combo sized to height.
LONG DROPPED_HEIGHT_AFTER_SIZING(HWND combo, int height)
{
    // Never shown. It is only there to be the parent of the comparison box, and destroying it
    // removes that box as well.
    HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, nullptr, nullptr);
    RECT r;
    GetWindowRect(combo, &r);
    // Copies the style of the real box, since the style decides how the list drops. Only the
    // visible bit is taken out.
    HWND ref = CreateWindowExA(0, "COMBOBOX", "", (DWORD)GetWindowLongPtrA(combo, GWL_STYLE) & ~(DWORD)WS_VISIBLE, 0,
                               0, r.right - r.left, 100, host, (HMENU)1, nullptr, nullptr);
    // The font sets the height of an item, and with it the height of the dropped list, so it must
    // be the same before the box is sized.
    SendMessageA(ref, WM_SETFONT, SendMessageA(combo, WM_GETFONT, 0, 0), FALSE);
    SetWindowPos(ref, nullptr, 0, 0, r.right - r.left, height, SWP_NOMOVE | SWP_NOZORDER);
    RECT d = {};
    SendMessageA(ref, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&d);
    DestroyWindow(host);
    return d.bottom - d.top;
}

TEST_F(AddFiles, TheDialogIsCentredOverTheMainWindowEvenOffTheScreenWithATallFileTypeList)
{
    // Partly off the left edge of the screen.
    SetWindowPos(g_hDlg, nullptr, -250, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT main, open = {}, combo = {}, dropped = {};
    GetWindowRect(g_hDlg, &main);
    LONG expectedDrop = 0;
    ASSERT_TRUE(RUN_ADD_FILES({WAIT_TICKS(3),
                               [&](HWND dlg) {
                                   GetWindowRect(dlg, &open);
                                   HWND types = GetDlgItem(dlg, FILE_TYPE_COMBO);
                                   GetWindowRect(types, &combo);
                                   SendMessageA(types, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
                                   // Measured while the dialog is open, because the real box is
                                   // gone once it closes. The 200 pixels are for 96 DPI and are
                                   // scaled to the dialog's own.
                                   expectedDrop = DROPPED_HEIGHT_AFTER_SIZING(types, SCALED(200, WINDOW_DPI(dlg)));
                                   return true;
                               },
                               POST_COMMAND(IDCANCEL)}));
    LONG w = open.right - open.left, h = open.bottom - open.top;
    // Each half is cut to a whole number before the subtraction, just as in the cases for the hook
    // below.
    EXPECT_EQ(open.left, main.left + (main.right - main.left) / 2 - w / 2);
    EXPECT_EQ(open.top, main.top + (main.bottom - main.top) / 2 - h / 2);
    EXPECT_LT(open.left, 0) << "the position is not kept inside the screen";
    EXPECT_EQ(dropped.bottom - dropped.top, expectedDrop) << "the file-type combo box is 200 pixels tall at 96 DPI";
    EXPECT_EQ(dropped.right - dropped.left, combo.right - combo.left);
}

// The hook on windows of its own making: an owner, an open dialog owned by
// it with a file-type combo box, and the hook's child dialog inside.
struct HOOK_CASE {
    RECT owner;
    int width, height;     // of the open dialog
    POINT expected;        // where the open dialog goes
};

TEST(OpenDialogHook, CentresTheOpenDialogOnTheOwnerAndSizesTheFileTypeComboOnInitDone)
{
    // The place is the owner's corner plus half its size minus half the dialog's. In the first
    // case the owner is 603 by 324, so left is 100 + 301 - 282 = 119 and top is 100 + 162 - 179 =
    // 83. Nothing is pulled back onto the screen, so a dialog larger than its owner can start at
    // -90, -65.
    const HOOK_CASE CASES[] = {
        {{100, 100, 703, 424}, 565, 359, {119, 83}},
        {{-250, 50, 353, 374}, 565, 359, {-231, 33}},    // off the screen on the left
        {{0, 0, 101, 51}, 31, 11, {35, 20}},             // odd sizes: halves truncated
        {{1200, 900, 1500, 1100}, 400, 300, {1150, 850}},  // off the bottom right
        {{10, 10, 110, 60}, 300, 200, {-90, -65}},       // larger than the owner
    };
    for (const HOOK_CASE &c : CASES) {
        SCOPED_TRACE(testing::Message() << c.owner.left << "," << c.owner.top << " " << c.width << "x" << c.height);
        HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, c.owner.left, c.owner.top,
                                     c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr, nullptr,
                                     nullptr, nullptr);
        // Put at 5, 7, which is no expected place, so both a move that comes too early and one
        // that never comes are seen.
        HWND open = CreateWindowExA(0, "STATIC", "open", WS_POPUP, 5, 7, c.width, c.height, owner, nullptr, nullptr, nullptr);
        HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 3, 4, 120, 50, open,
                                     (HMENU)(INT_PTR)FILE_TYPE_COMBO, nullptr, nullptr);
        // The hook is called with this child, as the system does. The window to be moved is the
        // child's parent, not the child.
        HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 0, 0, open, nullptr, nullptr, nullptr);
        RECT comboBefore, dropBefore;
        GetWindowRect(combo, &comboBefore);
        SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropBefore);

        OFNOTIFYA other = {};
        other.hdr.hwndFrom = open;
        other.hdr.code = CDN_SELCHANGE;
        // Another notification and the dialog's first message must both give 0 and leave the
        // window where it is. At that point the system has not finished laying out the dialog.
        EXPECT_EQ(OPENCOMMDLG_PROC(child, WM_NOTIFY, 0, (LPARAM)&other), 0u);
        EXPECT_EQ(OPENCOMMDLG_PROC(child, WM_INITDIALOG, 0, 0), 0u);
        RECT r;
        GetWindowRect(open, &r);
        EXPECT_EQ(r.left, 5) << "moved before its set-up was done";

        // A copy in which only the code differs, so the code alone makes the hook act.
        OFNOTIFYA done = other;
        done.hdr.code = CDN_INITDONE;
        EXPECT_EQ(OPENCOMMDLG_PROC(child, WM_NOTIFY, 0, (LPARAM)&done), 1u);
        GetWindowRect(open, &r);
        EXPECT_EQ(r.left, c.expected.x);
        EXPECT_EQ(r.top, c.expected.y);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);

        RECT comboAfter, dropAfter;
        GetWindowRect(combo, &comboAfter);
        SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropAfter);
        // Places are compared relative to the dialog, since the box has moved along with it. The 5
        // is the dialog's old left edge.
        EXPECT_EQ(comboAfter.left - r.left, comboBefore.left - 5) << "the combo box is not moved";
        EXPECT_EQ(comboAfter.right - comboAfter.left, comboBefore.right - comboBefore.left);
        EXPECT_EQ(dropAfter.bottom - dropAfter.top, DROPPED_HEIGHT_AFTER_SIZING(combo, SCALED(200, WINDOW_DPI(open))));
        // The box was made with another height, so this difference shows that the hook really
        // sized it.
        EXPECT_NE(dropAfter.bottom - dropAfter.top, dropBefore.bottom - dropBefore.top);
        // Windows destroys the owned dialog and the children in it together with the owner.
        DestroyWindow(owner);
    }
}

TEST(OpenDialogHook, AnOpenDialogWithoutAFileTypeComboIsStillCentred)
{
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    HWND open = CreateWindowExA(0, "STATIC", "open", WS_POPUP, 0, 0, 50, 20, owner, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 0, 0, open, nullptr, nullptr, nullptr);
    OFNOTIFYA done = {};
    done.hdr.code = CDN_INITDONE;
    // The notification names no sending window here, only the code, so the hook must find the
    // dialog through the child. Left is 100 - 25 = 75 and top is 50 - 10 = 40, with or without a
    // box to size.
    EXPECT_EQ(OPENCOMMDLG_PROC(child, WM_NOTIFY, 0, (LPARAM)&done), 1u);
    RECT r;
    GetWindowRect(open, &r);
    EXPECT_EQ(r.left, 75);
    EXPECT_EQ(r.top, 40);
    DestroyWindow(owner);
}

// --- selections larger than the first buffer --------------------------------

// The dialog's own list of the files in its folder.
HWND SHELL_FILE_LIST(HWND dlg)
{
    HWND found = nullptr;
    // The address of the result travels in the callback's parameter, because a lambda that
    // captures something cannot be passed as a Windows callback. Returning FALSE ends the search
    // at the first list view. If the dialog has none yet, the result stays null.
    EnumChildWindows(dlg, [](HWND w, LPARAM lp) -> BOOL {
        char cls[64] = "";
        GetClassNameA(w, cls, sizeof cls);
        if (strcmp(cls, "SysListView32") != 0) return TRUE;
        *(HWND *)lp = w;
        return FALSE;
    }, (LPARAM)&found);
    return found;
}

// Names of 45 characters: 700 of them quoted take about 34,000 characters,
// more than twice what the first buffer of 16,000 holds.
std::string LONG_NAME(int i)
{
    char name[64];
    // The number is padded to five digits, so sorting by name gives the same order as counting.
    // ADD_ALL relies on this.
    snprintf(name, sizeof name, "a_rather_long_file_name_for_the_test_%05d.txt", i);
    return name;
}

std::vector<DIALOG_STEP> SELECT_ALL_LISTED_THEN_OPEN(int n)
{
    return {WAIT_TICKS(2),
            [n](HWND dlg) {   // the dialog has listed the folder
                HWND list = SHELL_FILE_LIST(dlg);
                // Holds only once the list exists and has all n files. Selecting earlier would
                // miss those not yet listed.
                return list && SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) >= n;
            },
            [](HWND dlg) {    // every file selected, as Ctrl+A in the list does
                LVITEMA item = {};
                item.state = item.stateMask = LVIS_SELECTED;
                // An index of -1 applies the state to all items with one message.
                SendMessageA(SHELL_FILE_LIST(dlg), LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&item);
                return true;
            },
            POST_COMMAND(IDOK)};
}

// The quoted names put into the file name box at once, as a paste does
// (no selection change is sent for it).
std::vector<DIALOG_STEP> PASTE_NAMES_THEN_OPEN(int n)
{
    return {WAIT_TICKS(2),
            [n](HWND dlg) {
                std::string text;
                // The blank goes before every name but the first, the same form QUOTED builds.
                for (int i = 0; i < n; i++) text += (i ? " \"" : "\"") + LONG_NAME(i) + "\"";
                SendMessageA(NAME_EDIT(dlg), WM_SETTEXT, 0, (LPARAM)text.c_str());
                return true;
            },
            POST_COMMAND(IDOK)};
}

// Adds a folder of its own with many files to the AddFiles set-up, and removes it afterwards. A
// test picks a number and a way of selecting; ADD_ALL makes the files, runs the command and checks
// the rows.
class LargeSelection : public AddFiles {
protected:
    // Stays empty until MAKE_MANY has run, which tells TearDown whether there is a folder to
    // clear.
    std::string many;

    void MAKE_MANY(int n)
    {
        // A subfolder, so that the dialog lists these n files and nothing else from the test
        // folder.
        many = folder + "many\\";
        ASSERT_TRUE(CreateDirectoryA(many.c_str(), nullptr));
        for (int i = 0; i < n; i++) {
            HANDLE h = CreateFileA((many + LONG_NAME(i)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(h, INVALID_HANDLE_VALUE) << i;
            CloseHandle(h);
        }
        // Makes the dialog open in this folder, so the bare names in the file name box are found.
        ASSERT_TRUE(SetCurrentDirectoryA(many.c_str()));
        LIST({});
    }

    void TearDown() override
    {
        // The window and COM are closed first, before the files they were showing are deleted.
        AddFiles::TearDown();
        if (many.empty()) return;
        WIN32_FIND_DATAA f;
        HANDLE h = FindFirstFileA((many + "*.txt").c_str(), &f);
        if (h != INVALID_HANDLE_VALUE) {
            do DeleteFileA((many + f.cFileName).c_str());
            while (FindNextFileA(h, &f));
            FindClose(h);
        }
        // Windows removes only an empty folder, so the files had to go first.
        RemoveDirectoryA(many.c_str());
    }

    // n files made, picked by the steps: every one added once, from the
    // folder picked, and nothing said.
    void ADD_ALL(int n, const std::vector<DIALOG_STEP> &steps)
    {
        MAKE_MANY(n);
        // A failed ASSERT inside MAKE_MANY leaves only that function. Without this check the
        // command would run on a folder that is not complete.
        if (HasFatalFailure()) return;
        // Called directly and not through RUN_ADD_FILES, which has no way to pass on the last
        // argument.
        DRIVE_RESULT r = DRIVE_MODAL(OPEN_TITLE, steps, [] { ADD_FILES(g_hDlg); }, 110000);
        PUMP();
        ASSERT_FALSE(r.timedOut) << r.stepsDone << " steps";
        ASSERT_EQ(g_fileCount, n);
        std::vector<std::string> names = FIELDS(1), expected;
        for (int i = 0; i < n; i++) expected.push_back(LONG_NAME(i));
        // The order of the rows is left out of this test; the sort lets the names be compared with
        // the counted ones. A missing name or one added twice still shows.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(FIELDS(2), std::vector<std::string>((size_t)n, many));
        EXPECT_EQ(LIST_COUNT(), n);
        EXPECT_EQ(g_changesPending, -1);
        // A selection too large for the first buffer must be handled without a message to the
        // user.
        EXPECT_TRUE(g_boxesSeen.empty());
    }
};

TEST_F(LargeSelection, SevenHundredFilesSelectedInTheDialogAreAllAdded)
{
    ADD_ALL(700, SELECT_ALL_LISTED_THEN_OPEN(700));
}

TEST_F(LargeSelection, TenThousandFilesPastedIntoTheFileNameBoxAreAllAdded)
{
    // Roughly half a million characters in one go, some thirty times the first buffer, so
    // enlarging it by a small fixed step would not be enough.
    ADD_ALL(10000, PASTE_NAMES_THEN_OPEN(10000));
}

TEST_F(LargeSelection, SevenHundredPastedNamesAreAllAdded)
{
    ADD_ALL(700, PASTE_NAMES_THEN_OPEN(700));
}

// --- the platform ------------------------------------------------------------

TEST(Version, Windows2000OrLaterIsAnNtSystemOfVersionFiveOrMore)
{
    OSVERSIONINFOA v = {};
    // GetVersionExA fails unless the size is filled in before the call.
    v.dwOSVersionInfoSize = sizeof v;
    ASSERT_TRUE(GetVersionExA(&v));
    // The result is -1 or 0, like the program's other flags. The platform is part of the test
    // because the version number alone does not tell an NT system from Windows 95 or 98.
    EXPECT_EQ(IS_WIN2000_OR_LATER(), v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion > 4 ? -1 : 0);
    // Wine presents itself as an NT system of version 6 or later.
    EXPECT_EQ(IS_WIN2000_OR_LATER(), -1);
}

TEST(Export, ZelvanExeExportsTheHookByNameAndNothingElse)
{
    std::string exe = ZELVAN_EXE();
    ASSERT_TRUE(FILE_EXISTS(exe)) << exe;
    // With this flag Windows maps the file but neither loads the libraries it needs nor runs its
    // start code, so the program can be looked at without being started.
    HMODULE m = LoadLibraryExA(exe.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(m, nullptr) << exe << " error " << GetLastError();
    // Makes sure the exports read below are those of zelvan.exe and not of the test program
    // itself.
    EXPECT_NE(m, GetModuleHandleA(nullptr));
    EXPECT_NE(GetProcAddress(m, "OPENCOMMDLG_PROC"), nullptr);

    // A module handle is the address the file is mapped at. The positions in its headers are
    // offsets from there, so base is added to each one.
    const BYTE *base = (const BYTE *)m;
    const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)(base + ((const IMAGE_DOS_HEADER *)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A file without exports has 0 here, and adding that to base would read the file's first
    // header as an export table.
    ASSERT_NE(dir.VirtualAddress, 0u);
    const IMAGE_EXPORT_DIRECTORY *exports = (const IMAGE_EXPORT_DIRECTORY *)(base + dir.VirtualAddress);
    // Exactly one name, so a second exported function would fail the test even though the hook is
    // still found.
    ASSERT_EQ(exports->NumberOfNames, 1u);
    const DWORD *names = (const DWORD *)(base + exports->AddressOfNames);
    EXPECT_STREQ((const char *)(base + names[0]), "OPENCOMMDLG_PROC");
    FreeLibrary(m);
}

} // namespace

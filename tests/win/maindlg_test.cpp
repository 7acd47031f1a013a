// The main window's behaviour on its real windows: the unsaved-changes flag
// and what sets and clears it, every way of closing with each answer to the
// question, Today and Now, the enable rules and the summary line, and a save
// that cannot write the settings file.
#include "harness.h"
#include "filelist.h"
#include "ini.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// Sections are numbered from 1 in the file, while SELECT_SLOT and the list count from 0, so
// [Collection 2] is reached with SELECT_SLOT(1). The date and time are the starting values that
// the picker cases must move away from and that CurrentTime checks as kept.
const char SETTINGS[] =
    "[Collection 2]\r\n"
    "zvName=Second\r\n"
    "zvDate=2004 3 17\r\n"
    "zvTime=5 20 0 0\r\n"
    "zvSetC=1\r\n";

// Compared as a whole, so any change to the wording of the question fails every closing test that
// expects it.
const char QUESTION[] = "Save recent changes?";

// A function and not a constant, so g_testFolder is read when a test asks. The name is appended as
// it is, which means g_testFolder must already end with a separator.
std::string SETTINGS_FILE() { return g_testFolder + "zelvan.ini"; }

// Slot 2 on show, nothing edited yet.
void START_ON_SLOT_2()
{
    START_MAIN_WINDOW(g_testFolder, SETTINGS);
    SELECT_SLOT(1);
}

// Nothing here says where the X lands in "Second". Tests that need the resulting name read it back
// with TEXT_OF.
void EDIT_NAME() { TYPE_TEXT(IDC_NAME, "X"); }

// Zero-based, so slot 2 gives 1; with no selection the list box answers LB_ERR, which is -1.
int SELECTED_ENTRY() { return (int)SendMessageA(ITEM(IDC_COLLECTIONS), LB_GETCURSEL, 0, 0); }

// These empty classes add nothing to MainWindowTest; they only give the tests their group names.
class Closing : public MainWindowTest {};
class EnableRules : public MainWindowTest {};
class FailedSave : public MainWindowTest {};
class Flag : public MainWindowTest {};
class Labels : public MainWindowTest {};

// --- the flag: what sets it -------------------------------------------------

struct EDIT_CASE {
    const char *name;
    // A plain function pointer: the lambdas in the table capture nothing and therefore convert to
    // it, reaching the window through globals.
    void (*edit)();
};
// GoogleTest finds this overload by argument type and prints the case's name in a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const EDIT_CASE &c, std::ostream *os) { *os << c.name; }

// The names become test name suffixes, so they must be unique and hold only letters and digits.
// The picker values differ from what slot 2 loads: another date for one, the same day at 8:09:10
// for the other.
const EDIT_CASE EDITS[] = {
    {"CheckBox", [] { CLICK(IDC_SET_CREATED); }},
    {"Name", [] { TYPE_TEXT(IDC_NAME, "ab"); }},
    {"DatePicker", [] { SET_PICKER(IDC_DATE, MAKE_TIME(2010, 6, 1)); }},
    {"TimePicker", [] { SET_PICKER(IDC_TIME, MAKE_TIME(2004, 3, 17, 8, 9, 10)); }},
    {"Today", [] { CLICK(IDC_TODAY); }},
    {"Now", [] { CLICK(IDC_NOW); }},
};

class FlagSetBy : public MainWindowTestWithParam<EDIT_CASE> {};

// The flag records that an edit took place, not that the values differ from the saved ones. A
// second click on the check box brings back its loaded state, and the flag must stay at -1 all the
// same.
TEST_P(FlagSetBy, EditSetsFlagAndEnablesSaveAndRepeatKeepsIt)
{
    START_ON_SLOT_2();
    // Without this starting state the checks after the edit would prove nothing, hence ASSERT.
    ASSERT_EQ(g_changesPending, 0);
    ASSERT_FALSE(ENABLED(IDC_SAVE));
    GetParam().edit();
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    GetParam().edit();   // the same edit again, or back to the old state
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    EXPECT_TRUE(g_boxesSeen.empty());
}

INSTANTIATE_TEST_SUITE_P(Edits, FlagSetBy, ::testing::ValuesIn(EDITS),
                         [](const auto &info) { return std::string(info.param.name); });

// Filling an edit control from code sends the same change notification as typing does, so loading
// has to keep its own notifications from counting as edits.
TEST_F(Flag, LoadingFillsTheNameBoxWithoutSettingIt)
{
    START_ON_SLOT_2();
    EXPECT_EQ(TEXT_OF(IDC_NAME), "Second");
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_EQ(IS_BUSY(), 0);
    EXPECT_FALSE(ENABLED(IDC_SAVE));
}

TEST_F(Flag, SaveChangesWritesTheSelectedSlotKeepsItSelectedAndClearsTheFlag)
{
    START_ON_SLOT_2();
    EDIT_NAME();
    std::string name = TEXT_OF(IDC_NAME);
    CLICK(IDC_SAVE);
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_FALSE(ENABLED(IDC_SAVE));
    EXPECT_EQ(SELECTED_ENTRY(), 1);
    EXPECT_EQ(SLOT_ENTRY(1), name);
    // The line end is part of the search, so a longer name that merely begins with this one does
    // not match.
    EXPECT_NE(READ_BYTES(SETTINGS_FILE()).find("zvName=" + name + "\r\n"), std::string::npos);
    EXPECT_TRUE(g_boxesSeen.empty());
}

TEST_F(Flag, SaveChangesWithoutSelectionDoesNothing)
{
    START_MAIN_WINDOW(g_testFolder);
    // Set by hand, because with no slot selected there is no collection to edit.
    g_changesPending = -1;
    // Sent straight to the dialog, so the command arrives whatever the enabled state of the
    // button.
    SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED), (LPARAM)ITEM(IDC_SAVE));
    PUMP();
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_FALSE(FILE_EXISTS(SETTINGS_FILE()));
}

// --- closing ----------------------------------------------------------------

struct CLOSE_ROUTE {
    const char *name;
    void (*close)();
};
void PrintTo(const CLOSE_ROUTE &c, std::ostream *os) { *os << c.name; }

// The key routes go to the collections list, a child control, so the keys must work while the
// focus is inside the dialog and not only on the dialog itself.
const CLOSE_ROUTE ROUTES[] = {
    {"ExitButton", [] { CLICK(IDCANCEL); }},
    {"EscKey", [] { PRESS_KEY(ITEM(IDC_COLLECTIONS), VK_ESCAPE); }},
    {"AltX", [] { PRESS_KEY(ITEM(IDC_COLLECTIONS), 'X', true); }},
    // What the title bar's close box and Close on the system menu send.
    {"SysCloseCommand", [] { SendMessageA(g_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0); PUMP(); }},
    {"AltF4", [] { PRESS_KEY(ITEM(IDC_COLLECTIONS), VK_F4, true); }},
};

struct CLOSE_ANSWER {
    const char *name;
    bool edited;
    // 0 means that no box is expected and no answer is queued.
    int answer;
    bool closed, saved;
    // The flag also ends at 0 after No, although nothing was saved; only Cancel leaves it at -1.
    int32_t flagAfter;
};
void PrintTo(const CLOSE_ANSWER &c, std::ostream *os) { *os << c.name; }

const CLOSE_ANSWER ANSWERS[] = {
    {"NoChanges", false, 0, true, false, 0},
    {"Yes", true, IDYES, true, true, 0},
    {"No", true, IDNO, true, false, 0},
    {"Cancel", true, IDCANCEL, false, false, -1},
};

// Each route is paired with each answer: 5 routes and 4 answers make 20 tests.
class ClosingWithAnswer : public MainWindowTestWithParam<std::tuple<CLOSE_ROUTE, CLOSE_ANSWER>> {};

TEST_P(ClosingWithAnswer, AsksOnlyWithChangesAndFollowsTheAnswer)
{
    const CLOSE_ROUTE &route = std::get<0>(GetParam());
    const CLOSE_ANSWER &c = std::get<1>(GetParam());
    START_ON_SLOT_2();
    if (c.edited) EDIT_NAME();
    // Read before the close, since the name box is gone once the window is destroyed.
    std::string name = TEXT_OF(IDC_NAME);
    std::string before = READ_BYTES(SETTINGS_FILE());
    if (c.answer) ANSWER_BOXES_WITH({c.answer});

    route.close();

    // ASSERT, because the lines below index the first box.
    ASSERT_EQ(g_boxesSeen.size(), c.edited ? 1u : 0u);
    if (c.edited) {
        EXPECT_EQ(g_boxesSeen[0].caption, MESSAGE_TITLE);
        EXPECT_EQ(g_boxesSeen[0].text, QUESTION);
        EXPECT_TRUE(g_boxesSeen[0].expected);
        EXPECT_TRUE(BOX_IS(g_boxesSeen[0], MB_YESNOCANCEL, MB_ICONQUESTION));
        // g_hDlg is compared as a value, which works even when the window it named has been
        // destroyed.
        EXPECT_EQ(g_boxesSeen[0].owner, g_hDlg);
    }
    EXPECT_EQ(IsWindow(g_hDlg) != 0, !c.closed);
    EXPECT_EQ(g_changesPending, c.flagAfter);
    std::string after = READ_BYTES(SETTINGS_FILE());
    if (c.saved) {
        EXPECT_NE(after.find("zvName=" + name + "\r\n"), std::string::npos) << after;
    } else {
        EXPECT_EQ(after, before);
    }
    if (!c.closed) {
        EXPECT_EQ(SELECTED_ENTRY(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(RoutesAndAnswers, ClosingWithAnswer, ::testing::Combine(::testing::ValuesIn(ROUTES), ::testing::ValuesIn(ANSWERS)),
                         [](const auto &info) {
                             // Gives names such as AltX_Cancel.
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

TEST_F(Closing, DestroyPutsTheListViewProcedureBack)
{
    START_MAIN_WINDOW(g_testFolder);
    // Start-up itself installed the list view's procedure and kept the old one.
    ASSERT_EQ(GetWindowLongPtrA(g_hFileList, GWLP_WNDPROC), (LONG_PTR)LISTVIEW_PROC);
    ASSERT_NE(g_oldListProc, nullptr);
    // If the saved procedure were the installed one, the last check would pass without anything
    // having been put back.
    ASSERT_NE((LONG_PTR)g_oldListProc, (LONG_PTR)LISTVIEW_PROC);
    // The dialog procedure is called directly, so the windows live on and the list view can still
    // be asked for its procedure afterwards.
    MAINDLG_PROC(g_hDlg, WM_DESTROY, 0, 0);
    EXPECT_EQ(GetWindowLongPtrA(g_hFileList, GWLP_WNDPROC), (LONG_PTR)g_oldListProc);
}

// --- a save that cannot write the settings file -------------------------------

class FailedSaveOnClosing : public MainWindowTestWithParam<CLOSE_ROUTE> {};

TEST_P(FailedSaveOnClosing, ReportsItAndKeepsTheWindowOpenWithTheEditsPending)
{
    START_ON_SLOT_2();
    EDIT_NAME();
    std::string name = TEXT_OF(IDC_NAME);
    std::string before = READ_BYTES(SETTINGS_FILE());
    HANDLE holder = HOLD_SETTINGS_FILE();
    // Answers are used in order: Yes to the question, then OK to the failure report.
    ANSWER_BOXES_WITH({IDYES, IDOK});

    GetParam().close();

    ASSERT_EQ(g_boxesSeen.size(), 2u);
    EXPECT_EQ(g_boxesSeen[0].text, QUESTION);
    EXPECT_EQ(g_boxesSeen[1].caption, MESSAGE_TITLE);
    EXPECT_EQ(g_boxesSeen[1].text, SAVE_FAILURE_TEXT());
    EXPECT_TRUE(BOX_IS(g_boxesSeen[1], MB_OK, MB_ICONEXCLAMATION));
    EXPECT_TRUE(IsWindow(g_hDlg));
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    EXPECT_EQ(SELECTED_ENTRY(), 1);
    // The failed attempt must leave the old file byte for byte, not cut short or half written.
    EXPECT_EQ(READ_BYTES(SETTINGS_FILE()), before);

    // Once the file can be written again, the same close saves and closes.
    CloseHandle(holder);
    ANSWER_BOXES_WITH({IDYES});
    GetParam().close();
    EXPECT_FALSE(IsWindow(g_hDlg));
    // The list of boxes was not cleared: two from the failed close and one question from this one.
    EXPECT_EQ(g_boxesSeen.size(), 3u);
    EXPECT_NE(READ_BYTES(SETTINGS_FILE()).find("zvName=" + name + "\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Routes, FailedSaveOnClosing, ::testing::ValuesIn(ROUTES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FailedSave, SaveChangesReportsItOnceAndKeepsTheEditsPending)
{
    START_ON_SLOT_2();
    EDIT_NAME();
    std::string name = TEXT_OF(IDC_NAME);
    std::string before = READ_BYTES(SETTINGS_FILE());
    HANDLE holder = HOLD_SETTINGS_FILE();
    ANSWER_BOXES_WITH({IDOK});

    CLICK(IDC_SAVE);

    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_boxesSeen[0].caption, MESSAGE_TITLE);
    EXPECT_EQ(g_boxesSeen[0].text, SAVE_FAILURE_TEXT());
    EXPECT_TRUE(g_boxesSeen[0].expected);
    EXPECT_TRUE(BOX_IS(g_boxesSeen[0], MB_OK, MB_ICONEXCLAMATION));
    EXPECT_EQ(g_boxesSeen[0].owner, g_hDlg);
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    EXPECT_EQ(SELECTED_ENTRY(), 1);
    EXPECT_EQ(READ_BYTES(SETTINGS_FILE()), before);
    // No temporary file is left beside the settings file.
    EXPECT_FALSE(FILE_EXISTS(INI_TEMP_PATH(g_settingsPath)));

    CloseHandle(holder);
    CLICK(IDC_SAVE);
    // Still the one box from the failed attempt, so the successful save showed none.
    EXPECT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_NE(READ_BYTES(SETTINGS_FILE()).find("zvName=" + name + "\r\n"), std::string::npos);
}

// A settings file that is there but cannot be read is not replaced by one
// that holds only the collection on show.
TEST_F(FailedSave, UnreadableSettingsFileIsNotOverwritten)
{
    // Started without settings, so no file occupies the path where the folder is created next.
    START_MAIN_WINDOW(g_testFolder);
    SELECT_SLOT(2);
    // A folder in the place of the file: it exists, and reading it fails.
    ASSERT_TRUE(CreateDirectoryA(g_settingsPath, nullptr));
    // The argument is the zero-based slot, as in SELECT_SLOT(2), and 0 reports failure.
    EXPECT_EQ(SAVE_COLLECTION(2), 0);
    EXPECT_EQ(GetFileAttributesA(g_settingsPath), (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    RemoveDirectoryA(g_settingsPath);
}

// --- Today and Now ----------------------------------------------------------

struct NOW_CASE {
    const char *name;
    // The button to click, the picker it must change and the picker it must leave alone.
    int button, changed, kept;
};
void PrintTo(const NOW_CASE &c, std::ostream *os) { *os << c.name; }

const NOW_CASE NOW_CASES[] = {
    {"Today", IDC_TODAY, IDC_DATE, IDC_TIME},
    {"Now", IDC_NOW, IDC_TIME, IDC_DATE},
};

class CurrentTime : public MainWindowTestWithParam<NOW_CASE> {};

// FILETIME counts units of 100 ns, so dividing by 10,000,000 gives whole seconds and drops the
// fraction: 5:20:00.000 and 5:20:00.900 compare as equal.
int64_t SECONDS_OF(const SYSTEMTIME &t)
{
    FILETIME f;
    SystemTimeToFileTime(&t, &f);
    return (int64_t)(((uint64_t)f.dwHighDateTime << 32 | f.dwLowDateTime) / 10000000);
}

// The click is enclosed between two clock readings, and the picker must lie between them with a
// second to spare on either side. The whole value is compared, so after Today the date picker must
// carry the current time of day too, and the other picker must keep its hidden date or time part.
TEST_P(CurrentTime, ChangesOnlyItsPickerAndSetsTheFlagEvenWithoutAChange)
{
    const NOW_CASE &c = GetParam();
    START_ON_SLOT_2();   // both pickers at 17 March 2004 5:20:00
    SYSTEMTIME kept = PICKER(c.kept);
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    CLICK(c.button);
    GetLocalTime(&after);

    SYSTEMTIME shown = PICKER(c.changed);
    int64_t s = SECONDS_OF(shown);
    EXPECT_GE(s, SECONDS_OF(before) - 1);
    EXPECT_LE(s, SECONDS_OF(after) + 1);
    SYSTEMTIME still = PICKER(c.kept);
    EXPECT_EQ(SECONDS_OF(still), SECONDS_OF(kept));
    EXPECT_EQ(g_changesPending, -1);

    // Clears the flag so that the second click can set it again. For Today that click normally
    // picks the date already shown, so the click itself has to count as the edit.
    CLICK(IDC_SAVE);
    ASSERT_EQ(g_changesPending, 0);
    CLICK(c.button);
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
}

INSTANTIATE_TEST_SUITE_P(Buttons, CurrentTime, ::testing::ValuesIn(NOW_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// --- enable rules and the summary line ----------------------------------------

const int SHOW_CONTROLS[] = {IDC_NAME, IDC_DATE,      IDC_TIME, IDC_TODAY, IDC_NOW,
                             IDC_SET_CREATED, IDC_FILE_LIST, IDC_ADD};

struct SUMMARY_CASE {
    const char *name;
    // One file is made for each entry, with that many bytes.
    std::vector<size_t> sizes;
    const char *summary;
};
void PrintTo(const SUMMARY_CASE &c, std::ostream *os) { *os << c.name; }

// 1000 + 234 gives 1,234, which also shows the thousands separator. The empty file tells the count
// apart from the total: 1 file, 0 bytes.
const SUMMARY_CASE SUMMARIES[] = {
    {"NoFiles", {}, "Files in collection: 0 file(s), with a total size of 0 bytes"},
    {"TwoFiles", {1000, 234}, "Files in collection: 2 file(s), with a total size of 1,234 bytes"},
    {"OneEmptyFile", {0}, "Files in collection: 1 file(s), with a total size of 0 bytes"},
};

class Summary : public MainWindowTestWithParam<SUMMARY_CASE> {};

TEST_P(Summary, SelectedSlotEnablesItsControlsAndShowsCountAndTotal)
{
    const SUMMARY_CASE &c = GetParam();
    std::string settings = "[Collection 4]\r\n";
    for (size_t i = 0; i < c.sizes.size(); i++) {
        std::string path = g_testFolder + "f" + std::to_string(i) + ".bin";
        // The settings carry only paths, so the total in the summary line has to come from these
        // files on disk.
        WRITE_BYTES(path, std::string(c.sizes[i], 'x'));
        // File keys count from 1: f0.bin is listed under F1.
        settings += "F" + std::to_string(i + 1) + "=" + path + "\r\n";
    }
    START_MAIN_WINDOW(g_testFolder, settings.c_str());
    // Until a slot is selected the line shows its bare text, without count or total.
    EXPECT_EQ(TEXT_OF(IDC_SUMMARY), "Files in collection:");
    SELECT_SLOT(3);
    EXPECT_EQ(g_fileCount, (int32_t)c.sizes.size());
    EXPECT_EQ(TEXT_OF(IDC_SUMMARY), c.summary);
    for (int id : SHOW_CONTROLS) EXPECT_TRUE(ENABLED(id)) << id;
    // Stamp depends on the number of files and not on their size, so it is enabled for the single
    // empty file.
    EXPECT_EQ(ENABLED(IDC_STAMP), !c.sizes.empty());
    EXPECT_FALSE(ENABLED(IDC_REMOVE));
    EXPECT_FALSE(ENABLED(IDC_SAVE));
    EXPECT_TRUE(ENABLED(IDC_COLLECTIONS));
    EXPECT_TRUE(ENABLED(IDC_INFO));
    EXPECT_TRUE(ENABLED(IDCANCEL));
}

INSTANTIATE_TEST_SUITE_P(Collections, Summary, ::testing::ValuesIn(SUMMARIES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EnableRules, WithoutSelectionAddStaysOffAndTheSummaryKeepsItsText)
{
    START_MAIN_WINDOW(g_testFolder);
    // Changing the variable does not touch the controls; UPDATE_CONTROLS works out their states
    // from it. Save follows the flag alone here, while Add and the name box need a selection.
    g_changesPending = -1;
    UPDATE_CONTROLS();
    EXPECT_FALSE(ENABLED(IDC_ADD));
    EXPECT_FALSE(ENABLED(IDC_NAME));
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    EXPECT_EQ(TEXT_OF(IDC_SUMMARY), "Files in collection:");
    g_changesPending = 0;
}

TEST_F(EnableRules, RemoveFollowsTheRowSelectionAtTheNextClick)
{
    std::string path = g_testFolder + "one.txt";
    WRITE_BYTES(path, "1");
    START_MAIN_WINDOW(g_testFolder, ("[Collection 1]\r\nF1=" + path + "\r\n").c_str());
    SELECT_SLOT(0);
    ASSERT_EQ(g_fileCount, 1);
    SELECT_ROWS({0});
    EXPECT_FALSE(ENABLED(IDC_REMOVE));   // keyboard selection alone does not recompute
    // A click on row 0 makes the dialog look at the selection again; the later call without a
    // position does the same for an empty selection.
    NOTIFY_LIST(NM_CLICK, 0, 0);
    EXPECT_TRUE(ENABLED(IDC_REMOVE));
    SELECT_ROWS({});
    NOTIFY_LIST(NM_CLICK);
    EXPECT_FALSE(ENABLED(IDC_REMOVE));
}

TEST_F(EnableRules, SavingMovesTheFocusOffTheButtonItDisables)
{
    START_ON_SLOT_2();
    EDIT_NAME();
    // The button must hold the focus before it is disabled, or the test would not reach the case.
    // A disabled control that kept the focus would leave the keyboard without a target.
    SetFocus(ITEM(IDC_SAVE));
    CLICK(IDC_SAVE);
    EXPECT_FALSE(ENABLED(IDC_SAVE));
    EXPECT_NE(GetFocus(), ITEM(IDC_SAVE));
    // This fails as well when no window has the focus, since GetFocus then returns null.
    EXPECT_TRUE(IsWindowEnabled(GetFocus()));
}

// --- the labels and the forwarded system messages -----------------------------

TEST_F(Labels, ClickOnALabelFocusesItsControl)
{
    START_ON_SLOT_2();
    const struct { int label, control; } LABELS[] = {
        {IDC_NAME_LABEL, IDC_NAME}, {IDC_DATE_LABEL, IDC_DATE}, {IDC_TIME_LABEL, IDC_TIME}};
    for (const auto &l : LABELS) {
        // Moved away each time, so every label has to bring the focus to its own control.
        SetFocus(ITEM(IDC_COLLECTIONS));
        SendMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(l.label, STN_CLICKED), (LPARAM)ITEM(l.label));
        EXPECT_EQ(GetFocus(), ITEM(l.control)) << l.label;
    }
}

} // namespace

// Collections between the settings file and the real main window: the slot
// labels, what a load puts into the controls and the file list, the text a
// save writes, the question when switching with unsaved edits, and a save
// at load time that cannot write the settings file.
#include "harness.h"
#include "filelist.h"
#include "filerow_win.h"
#include "ini.h"
#include <gtest/gtest.h>
#include <string>

namespace {

std::string SETTINGS_FILE() { return g_testFolder + "zelvan.ini"; }

void START(const std::string &settings)
{
    START_MAIN_WINDOW(g_testFolder, settings.c_str());
}

void START_WITHOUT_FILE()
{
    START_MAIN_WINDOW(g_testFolder);
}

// A key of the settings file on disk as a read gives it; "(none)" when absent.
std::string STORED(const char *section, const char *key)
{
    IniFile ini;
    INI_LOAD(ini, g_settingsPath);
    char buf[TEXT_LIMIT];
    int n = INI_READ(ini, section, key, "(none)", buf, sizeof buf);
    return std::string(buf, (size_t)n);
}

int SELECTED_ENTRY() { return (int)SendMessageA(ITEM(IDC_COLLECTIONS), LB_GETCURSEL, 0, 0); }
int CHECK_STATE() { return (int)SendMessageA(ITEM(IDC_SET_CREATED), BM_GETCHECK, 0, 0); }

void REPLACE_NAME(const std::string &name)
{
    SetWindowTextA(ITEM(IDC_NAME), "");
    TYPE_TEXT(IDC_NAME, name);
}

const char QUESTION[] = "Save recent changes?";

class Save : public MainWindowTest {};
class SlotLabels : public MainWindowTest {};

// --- the slot labels ----------------------------------------------------------

TEST_F(SlotLabels, NoSettingsFileListsCollection1To50AndSelectsNone)
{
    START_WITHOUT_FILE();
    HWND list = ITEM(IDC_COLLECTIONS);
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 50);
    for (int i = 0; i < 50; i++) EXPECT_EQ(SLOT_ENTRY(i), "Collection " + std::to_string(i + 1));
    EXPECT_EQ(SELECTED_ENTRY(), LB_ERR);
}

struct LABEL_CASE {
    const char *name;
    std::string settings;
    int index;
    std::string label;
};
void PrintTo(const LABEL_CASE &c, std::ostream *os) { *os << c.name; }

const LABEL_CASE LABELS[] = {
    {"Named", "[Collection 7]\r\nzvName=Release build\r\n", 6, "Release build"},
    {"BlanksTrimmed", "[Collection 7]\r\nzvName=  Padded  \r\n", 6, "Padded"},
    // A read trims the value, so blanks alone read as no name at all.
    {"OnlyBlanks", "[Collection 7]\r\nzvName=   \r\n", 6, "Collection 7"},
    {"EmptyValue", "[Collection 7]\r\nzvName=\r\n", 6, "Collection 7"},
    {"NoNameKey", "[Collection 7]\r\nzvDate=2004 3 17\r\n", 6, "Collection 7"},
    {"LongNameCut", "[Collection 7]\r\nzvName=" + std::string(300, 'n') + "\r\n", 6, std::string(259, 'n')},
    {"Collection51Ignored", "[Collection 51]\r\nzvName=Extra\r\n[Collection 50]\r\nzvName=Last\r\n", 49, "Last"},
};

class SlotLabel : public MainWindowTestWithParam<LABEL_CASE> {};

TEST_P(SlotLabel, ListsTheTrimmedNameOrTheSectionName)
{
    START(GetParam().settings);
    EXPECT_EQ(SendMessageA(ITEM(IDC_COLLECTIONS), LB_GETCOUNT, 0, 0), 50);
    EXPECT_EQ(SLOT_ENTRY(GetParam().index), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Files, SlotLabel, ::testing::ValuesIn(LABELS),
                         [](const auto &info) { return std::string(info.param.name); });

// --- saving -----------------------------------------------------------------

TEST_F(Save, NewSlotCreatesTheFileWithExactlyItsSection)
{
    START_WITHOUT_FILE();
    std::string app = g_testFolder + "app.exe", readme = g_testFolder + "readme.txt";
    WRITE_BYTES(app, "MZ");
    WRITE_BYTES(readme, "read me");
    SELECT_SLOT(2);
    REPLACE_NAME("Release build");
    SET_PICKER(IDC_DATE, MAKE_TIME(2004, 3, 17));
    SET_PICKER(IDC_TIME, MAKE_TIME(2004, 3, 17, 5, 20));
    // As Add files does: rows appended, the edit pending.
    ADD_FILE_ROW(g_testFolder, "app.exe");
    ADD_FILE_ROW(g_testFolder, "readme.txt");
    ASSERT_EQ(g_fileCount, 2);
    CLICK(IDC_SAVE);

    EXPECT_EQ(READ_BYTES(SETTINGS_FILE()), "[Collection 3]\r\n"
                                           "zvName=Release build\r\n"
                                           "zvDate=2004 3 17\r\n"
                                           "zvTime=5 20 0 0\r\n"
                                           "zvSetC=1\r\n"
                                           "F1=" + app + "\r\n"
                                           "F2=" + readme + "\r\n");
    EXPECT_EQ(SLOT_ENTRY(2), "Release build");
    EXPECT_EQ(SELECTED_ENTRY(), 2);
    EXPECT_TRUE(g_boxesSeen.empty());
}

struct NAME_CASE {
    const char *name;
    std::string typed, line;
    std::string entryNow, entryAfterRestart, nameBoxAfterRestart;
};
void PrintTo(const NAME_CASE &c, std::ostream *os) { *os << c.name; }

// The name reaches the file exactly as typed; reads trim it.
const NAME_CASE NAMES[] = {
    {"Plain", "Release build", "zvName=Release build", "Release build", "Release build", "Release build"},
    {"Empty", "", "zvName=", "", "Collection 3", "Collection 3"},
    {"BlanksAround", "  Padded  ", "zvName=  Padded  ", "  Padded  ", "Padded", "Padded"},
    {"Long", std::string(300, 'n'), "zvName=" + std::string(300, 'n'), std::string(300, 'n'), std::string(259, 'n'),
     std::string(259, 'n')},
};

class SavedName : public MainWindowTestWithParam<NAME_CASE> {};

TEST_P(SavedName, IsWrittenWholeListedAsTypedAndReadBackTrimmedAndCut)
{
    const NAME_CASE &c = GetParam();
    START_WITHOUT_FILE();
    SELECT_SLOT(2);
    REPLACE_NAME(c.typed);
    CLICK(IDC_SAVE);
    EXPECT_NE(READ_BYTES(SETTINGS_FILE()).find("\r\n" + c.line + "\r\n"), std::string::npos);
    EXPECT_EQ(SLOT_ENTRY(2), c.entryNow);
    // Loading again in this run takes the name from the list entry.
    SELECT_SLOT(2);
    EXPECT_EQ(TEXT_OF(IDC_NAME), c.entryNow.substr(0, 259));
    CLOSE_MAIN_WINDOW();

    START_MAIN_WINDOW(g_testFolder);
    EXPECT_EQ(SLOT_ENTRY(2), c.entryAfterRestart);
    SELECT_SLOT(2);
    EXPECT_EQ(TEXT_OF(IDC_NAME), c.nameBoxAfterRestart);
}

INSTANTIATE_TEST_SUITE_P(Names, SavedName, ::testing::ValuesIn(NAMES),
                         [](const auto &info) { return std::string(info.param.name); });

// A name another copy of the program or a hand edit put into the file after
// start-up is shown when the slot is loaded, and a save writes it back; once
// this run has saved a slot, its entry keeps the name saved.
TEST_F(Save, ANameChangedOnDiskSinceStartUpIsLoadedAndSavedBack)
{
    START("[Collection 5]\r\nzvName=Five\r\n");
    EXPECT_EQ(SLOT_ENTRY(4), "Five");
    WRITE_BYTES(SETTINGS_FILE(), "[Collection 5]\r\nzvName=Hand five\r\n\r\n[Collection 6]\r\nzvName=Hand six\r\n");
    SELECT_SLOT(4);
    EXPECT_EQ(TEXT_OF(IDC_NAME), "Hand five");
    EXPECT_EQ(SLOT_ENTRY(4), "Hand five");
    EXPECT_EQ(SELECTED_ENTRY(), 4);
    CLICK(IDC_SET_CREATED);
    CLICK(IDC_SAVE);
    EXPECT_EQ(STORED("Collection 5", "zvName"), "Hand five");
    EXPECT_EQ(STORED("Collection 6", "zvName"), "Hand six");

    // Saved in this run: the entry stays as saved. An unnamed slot named by
    // hand shows the new name.
    WRITE_BYTES(SETTINGS_FILE(), "[Collection 5]\r\nzvName=Later five\r\n\r\n[Collection 7]\r\nzvName=Seven\r\n");
    SELECT_SLOT(6);
    EXPECT_EQ(TEXT_OF(IDC_NAME), "Seven");
    SELECT_SLOT(4);
    EXPECT_EQ(TEXT_OF(IDC_NAME), "Hand five");
    EXPECT_EQ(SLOT_ENTRY(5), "Collection 6");

    // A file that cannot be read for the moment leaves the entries as they are.
    WRITE_BYTES(SETTINGS_FILE(), "[Collection 7]\r\nzvName=Other seven\r\n");
    HANDLE held = CreateFileA(g_settingsPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    SELECT_SLOT(6);
    EXPECT_EQ(TEXT_OF(IDC_NAME), "Seven");
    CloseHandle(held);
    SELECT_SLOT(4);
    SELECT_SLOT(6);
    EXPECT_EQ(TEXT_OF(IDC_NAME), "Other seven");
    EXPECT_TRUE(g_boxesSeen.empty());
}

TEST_F(Save, UnnamedSlotShowsItsSectionNameAndSavesIt)
{
    START_WITHOUT_FILE();
    SELECT_SLOT(6);
    EXPECT_EQ(TEXT_OF(IDC_NAME), "Collection 7");
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_NE(SAVE_COLLECTION(6), 0);
    EXPECT_EQ(STORED("Collection 7", "zvName"), "Collection 7");
    EXPECT_EQ(STORED("Collection 7", "zvSetC"), "1");
}

TEST_F(Save, MillisecondsOfTheTimePickerMakeTheRoundTrip)
{
    START_WITHOUT_FILE();
    SELECT_SLOT(0);
    SET_PICKER(IDC_DATE, MAKE_TIME(2004, 3, 17, 1, 2, 3));
    SET_PICKER(IDC_TIME, MAKE_TIME(1999, 1, 1, 14, 30, 5, 250));
    CLICK(IDC_SAVE);
    EXPECT_EQ(STORED("Collection 1", "zvDate"), "2004 3 17");
    EXPECT_EQ(STORED("Collection 1", "zvTime"), "14 30 5 250");
    CLOSE_MAIN_WINDOW();

    START_MAIN_WINDOW(g_testFolder);
    SELECT_SLOT(0);
    SYSTEMTIME t = PICKER(IDC_TIME);
    EXPECT_EQ(t.wHour, 14);
    EXPECT_EQ(t.wMinute, 30);
    EXPECT_EQ(t.wSecond, 5);
    EXPECT_EQ(t.wMilliseconds, 250);
    SYSTEMTIME d = PICKER(IDC_DATE);
    EXPECT_EQ(d.wYear, 2004);
    EXPECT_EQ(d.wMonth, 3);
    EXPECT_EQ(d.wDay, 17);
}

// Stored paths: a missing file gives no row, a value that is no Windows
// path is named and gives none, a path stored twice gives two rows, and the
// keys stop at the first gap. The save then rewrites the keys up to that gap
// only.
TEST_F(Save, RowsComeFromTheStoredPathsAndTheSaveRewritesTheirKeys)
{
    std::string a = MAKE_FILE("a.txt", "a"), b = MAKE_FILE("b.txt", "bb");
    START_MAIN_WINDOW(g_testFolder, ("[Collection 1]\r\nF1=" + a + "\r\nF2=" + folder + "gone.txt\r\nF3=noslash\r\nF4=" + a +
                                 "\r\nF6=" + b + "\r\n").c_str());
    ANSWER_BOXES_WITH({IDOK});
    SELECT_SLOT(0);
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_NE(g_boxesSeen[0].text.find("\n\nF3=noslash\n"), std::string::npos) << g_boxesSeen[0].text;
    ASSERT_EQ(g_fileCount, 2);
    EXPECT_EQ(ROW_PATH(g_fileRows[0]), a);
    EXPECT_EQ(ROW_PATH(g_fileRows[1]), a);
    CLICK(IDC_SET_CREATED);
    CLICK(IDC_SET_CREATED);
    CLICK(IDC_SAVE);
    const char *S = "Collection 1";
    EXPECT_EQ(STORED(S, "F1"), a);
    EXPECT_EQ(STORED(S, "F2"), a);
    EXPECT_EQ(STORED(S, "F3"), "(none)");
    EXPECT_EQ(STORED(S, "F4"), "(none)");
    EXPECT_EQ(STORED(S, "F6"), b);
}

// A Linux path or a relative one names no file: the load names every such
// entry in one box, twenty lines and then a count, shows the rows of the
// others, and leaves the file as it is.
TEST_F(Save, EntriesThatAreNoWindowsPathAreNamedInOneBoxAtLoad)
{
    std::string a = MAKE_FILE("a.txt", "a");
    std::string settings = "[Collection 2]\r\nzvName=Release\r\nF1=/home/user/release/file01.txt\r\nF2=" + a + "\r\n";
    for (int k = 3; k <= 26; k++) settings += "F" + std::to_string(k) + "=release/file" + std::to_string(k) + ".txt\r\n";
    START_MAIN_WINDOW(g_testFolder, settings.c_str());
    ANSWER_BOXES_WITH({IDOK});
    SELECT_SLOT(1);
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    std::string listed = "\nF1=/home/user/release/file01.txt";
    for (int k = 3; k <= 21; k++) listed += "\nF" + std::to_string(k) + "=release/file" + std::to_string(k) + ".txt";
    EXPECT_EQ(g_boxesSeen[0].text,
              "These entries of the collection are not Windows paths, so their files were left out:\n" + listed +
                  "\n... and 5 more\n\nA file is named from its drive letter (C:\\Work\\app.exe; under Wine "
                  "Z:\\home\\you\\app.exe for /home/you/app.exe) or as a network path (\\\\server\\share\\app.exe). "
                  "Saving the collection drops these entries.");
    EXPECT_EQ(g_boxesSeen[0].caption, MESSAGE_TITLE);
    EXPECT_TRUE(g_boxesSeen[0].expected);
    EXPECT_TRUE(BOX_IS(g_boxesSeen[0], MB_OK, MB_ICONEXCLAMATION));
    EXPECT_EQ(g_boxesSeen[0].owner, g_hDlg);
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(ROW_PATH(g_fileRows[0]), a);
    EXPECT_EQ(READ_BYTES(SETTINGS_FILE()), settings) << "a load changed the settings file";
}

// --- loading ----------------------------------------------------------------

struct TIME_CASE {
    const char *name;
    std::string keys;
    bool now;              // both pickers at the current local time
    int year, month, day, hour, minute, second, ms;
};
void PrintTo(const TIME_CASE &c, std::ostream *os) { *os << c.name; }

const TIME_CASE TIMES[] = {
    {"DateAndTime", "zvDate=2004 3 17\r\nzvTime=14 30 0 0\r\n", false, 2004, 3, 17, 14, 30, 0, 0},
    {"DateWithoutTime", "zvDate=2004 3 17\r\n", false, 2004, 3, 17, 0, 0, 0, 0},
    {"TimeWithoutDate", "zvTime=14 30 0 0\r\n", true, 0, 0, 0, 0, 0, 0, 0},
    {"EmptyDate", "zvDate=\r\nzvTime=14 30 0 0\r\n", true, 0, 0, 0, 0, 0, 0, 0},
    {"BlanksAround", "zvDate=  2004 3 17  \r\nzvTime= 9 5 7 250 \r\n", false, 2004, 3, 17, 9, 5, 7, 250},
    {"Milliseconds", "zvDate=2004 3 17\r\nzvTime=14 30 5 250\r\n", false, 2004, 3, 17, 14, 30, 5, 250},
};

int64_t SECONDS_OF(const SYSTEMTIME &t)
{
    FILETIME f;
    SystemTimeToFileTime(&t, &f);
    return (int64_t)(((uint64_t)f.dwHighDateTime << 32 | f.dwLowDateTime) / 10000000);
}

class StoredTime : public MainWindowTestWithParam<TIME_CASE> {};

TEST_P(StoredTime, GoesIntoBothPickers)
{
    const TIME_CASE &c = GetParam();
    START("[Collection 2]\r\nzvName=Second\r\n" + c.keys);
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    SELECT_SLOT(1);
    GetLocalTime(&after);
    SYSTEMTIME d = PICKER(IDC_DATE), t = PICKER(IDC_TIME);
    if (c.now) {
        for (const SYSTEMTIME &p : {d, t}) {
            EXPECT_GE(SECONDS_OF(p), SECONDS_OF(before) - 1);
            EXPECT_LE(SECONDS_OF(p), SECONDS_OF(after) + 1);
        }
    } else {
        EXPECT_EQ(d.wYear, c.year);
        EXPECT_EQ(d.wMonth, c.month);
        EXPECT_EQ(d.wDay, c.day);
        EXPECT_EQ(t.wHour, c.hour);
        EXPECT_EQ(t.wMinute, c.minute);
        EXPECT_EQ(t.wSecond, c.second);
        EXPECT_EQ(t.wMilliseconds, c.ms);
    }
    EXPECT_EQ(g_changesPending, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, StoredTime, ::testing::ValuesIn(TIMES),
                         [](const auto &info) { return std::string(info.param.name); });

struct SETC_CASE {
    const char *name;
    const char *before, *value;   // zvSetC lines of the slot shown before and of the slot loaded
    int check;
};
void PrintTo(const SETC_CASE &c, std::ostream *os) { *os << c.name; }

const SETC_CASE SETCS[] = {
    {"MissingTicks", "zvSetC=0\r\n", "", BST_CHECKED},
    {"ZeroClears", "zvSetC=1\r\n", "zvSetC=0\r\n", BST_UNCHECKED},
    {"OneTicks", "zvSetC=0\r\n", "zvSetC=1\r\n", BST_CHECKED},
    {"EmptyKeepsClear", "zvSetC=0\r\n", "zvSetC=\r\n", BST_UNCHECKED},
    {"EmptyKeepsTicked", "zvSetC=1\r\n", "zvSetC=\r\n", BST_CHECKED},
    {"BlanksAroundZero", "zvSetC=1\r\n", "zvSetC= 0 \r\n", BST_UNCHECKED},
};

class StoredOption : public MainWindowTestWithParam<SETC_CASE> {};

TEST_P(StoredOption, SetsTheCheckBoxOrLeavesIt)
{
    const SETC_CASE &c = GetParam();
    START(std::string("[Collection 1]\r\nzvName=One\r\n") + c.before + "[Collection 2]\r\nzvName=Two\r\n" + c.value);
    SELECT_SLOT(0);
    SELECT_SLOT(1);
    EXPECT_EQ(CHECK_STATE(), c.check);
    EXPECT_EQ(g_changesPending, 0);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredOption, ::testing::ValuesIn(SETCS),
                         [](const auto &info) { return std::string(info.param.name); });

// --- switching with unsaved edits ---------------------------------------------

const std::string TWO_AND_FIVE =
    "[Collection 2]\r\nzvName=Second\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n"
    "[Collection 5]\r\nzvName=Fifth\r\nzvDate=2001 2 3\r\nzvTime=4 5 6 0\r\nzvSetC=0\r\n";

// Slot 2 on show with its name and option edited.
std::string EDIT_SLOT_2()
{
    START(TWO_AND_FIVE);
    SELECT_SLOT(1);
    REPLACE_NAME("Second edited");
    CLICK(IDC_SET_CREATED);
    return "Second edited";
}

struct SWITCH_CASE {
    const char *name;
    int answer;
    bool byArrowKey;      // else a click on entry 4
    int target;
    const char *shownName;
};
void PrintTo(const SWITCH_CASE &c, std::ostream *os) { *os << c.name; }

const SWITCH_CASE SWITCHES[] = {
    {"ClickYes", IDYES, false, 4, "Fifth"},
    {"ClickNo", IDNO, false, 4, "Fifth"},
    {"ArrowKeyYes", IDYES, true, 2, "Collection 3"},
    {"ArrowKeyNo", IDNO, true, 2, "Collection 3"},
};

void MOVE_TO(bool byArrowKey, int target)
{
    if (byArrowKey) PRESS_KEY(ITEM(IDC_COLLECTIONS), VK_DOWN);
    else SELECT_SLOT(target);
}

class Switching : public MainWindowTestWithParam<SWITCH_CASE> {};

TEST_P(Switching, AsksThenSavesTheSlotOnShowOrDropsTheEditsAndShowsTheNewOne)
{
    const SWITCH_CASE &c = GetParam();
    std::string edited = EDIT_SLOT_2();
    std::string before = READ_BYTES(SETTINGS_FILE());
    ANSWER_BOXES_WITH({c.answer});

    MOVE_TO(c.byArrowKey, c.target);

    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_boxesSeen[0].caption, MESSAGE_TITLE);
    EXPECT_EQ(g_boxesSeen[0].text, QUESTION);
    EXPECT_TRUE(g_boxesSeen[0].expected);
    EXPECT_TRUE(BOX_IS(g_boxesSeen[0], MB_YESNO, MB_ICONQUESTION));   // a load cannot be cancelled
    EXPECT_EQ(g_boxesSeen[0].owner, g_hDlg);
    if (c.answer == IDYES) {
        EXPECT_EQ(STORED("Collection 2", "zvName"), edited);
        EXPECT_EQ(STORED("Collection 2", "zvSetC"), "0");
        EXPECT_EQ(STORED("Collection 2", "zvDate"), "2004 3 17");
        EXPECT_EQ(STORED("Collection 2", "zvTime"), "5 20 0 0");
        EXPECT_EQ(SLOT_ENTRY(1), edited);
    } else {
        EXPECT_EQ(READ_BYTES(SETTINGS_FILE()), before);
        EXPECT_EQ(SLOT_ENTRY(1), "Second");
    }
    EXPECT_EQ(SELECTED_ENTRY(), c.target);
    EXPECT_EQ(g_currentCollection, c.target);
    EXPECT_EQ(TEXT_OF(IDC_NAME), c.shownName);
    EXPECT_EQ(g_changesPending, 0);
    EXPECT_FALSE(ENABLED(IDC_SAVE));
    EXPECT_TRUE(ENABLED(IDC_COLLECTIONS));
}

INSTANTIATE_TEST_SUITE_P(Answers, Switching, ::testing::ValuesIn(SWITCHES),
                         [](const auto &info) { return std::string(info.param.name); });

class FailedSaveOnSwitching : public MainWindowTestWithParam<SWITCH_CASE> {};

TEST_P(FailedSaveOnSwitching, ReportsItAndStaysOnTheSlotOnShow)
{
    const SWITCH_CASE &c = GetParam();
    std::string edited = EDIT_SLOT_2();
    std::string before = READ_BYTES(SETTINGS_FILE());
    HANDLE holder = HOLD_SETTINGS_FILE();
    ANSWER_BOXES_WITH({IDYES, IDOK});

    MOVE_TO(c.byArrowKey, c.target);

    ASSERT_EQ(g_boxesSeen.size(), 2u);
    EXPECT_EQ(g_boxesSeen[0].text, QUESTION);
    EXPECT_EQ(g_boxesSeen[1].caption, MESSAGE_TITLE);
    EXPECT_EQ(g_boxesSeen[1].text, SAVE_FAILURE_TEXT());
    EXPECT_TRUE(BOX_IS(g_boxesSeen[1], MB_OK, MB_ICONEXCLAMATION));
    EXPECT_EQ(SELECTED_ENTRY(), 1);
    EXPECT_EQ(g_currentCollection, 1);
    EXPECT_EQ(TEXT_OF(IDC_NAME), edited);
    EXPECT_EQ(SLOT_ENTRY(1), "Second");
    EXPECT_EQ(CHECK_STATE(), BST_UNCHECKED);
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    EXPECT_TRUE(ENABLED(IDC_COLLECTIONS));
    EXPECT_EQ(IS_BUSY(), 0);
    EXPECT_EQ(READ_BYTES(SETTINGS_FILE()), before);

    // With the file writable again the same move saves and switches.
    CloseHandle(holder);
    ANSWER_BOXES_WITH({IDYES});
    MOVE_TO(c.byArrowKey, c.target);
    EXPECT_EQ(g_boxesSeen.size(), 3u);
    EXPECT_EQ(STORED("Collection 2", "zvName"), edited);
    EXPECT_EQ(g_currentCollection, c.target);
    EXPECT_EQ(TEXT_OF(IDC_NAME), c.shownName);
}

const SWITCH_CASE FAILED_SWITCHES[] = {
    {"Click", IDYES, false, 4, "Fifth"},
    {"ArrowKey", IDYES, true, 2, "Collection 3"},
};

INSTANTIATE_TEST_SUITE_P(Moves, FailedSaveOnSwitching, ::testing::ValuesIn(FAILED_SWITCHES),
                         [](const auto &info) { return std::string(info.param.name); });

// The reload after stamping loads the slot on show: a Yes saves it first and
// the slot stays the selected entry with its saved name.
struct RELOAD_CASE {
    const char *name;
    bool fileHeld;
    int32_t loaded, flagAfter;
};
void PrintTo(const RELOAD_CASE &c, std::ostream *os) { *os << c.name; }

const RELOAD_CASE RELOADS[] = {
    {"Saved", false, 1, 0},
    {"SaveFails", true, 0, -1},
};

class ReloadOnShow : public MainWindowTestWithParam<RELOAD_CASE> {};

TEST_P(ReloadOnShow, KeepsTheSlotSelectedWithTheEditedName)
{
    const RELOAD_CASE &c = GetParam();
    std::string edited = EDIT_SLOT_2();
    std::string before = READ_BYTES(SETTINGS_FILE());
    HANDLE holder = c.fileHeld ? HOLD_SETTINGS_FILE() : INVALID_HANDLE_VALUE;
    ANSWER_BOXES_WITH({IDYES, IDOK});

    EXPECT_EQ(LOAD_COLLECTION(1), c.loaded);
    PUMP();

    EXPECT_EQ(g_boxesSeen.size(), c.fileHeld ? 2u : 1u);
    EXPECT_EQ(SELECTED_ENTRY(), 1);
    EXPECT_EQ(TEXT_OF(IDC_NAME), edited);
    // A failed save keeps the entry at the saved name: the edits may still be dropped.
    EXPECT_EQ(SLOT_ENTRY(1), c.fileHeld ? "Second" : edited);
    EXPECT_EQ(g_changesPending, c.flagAfter);
    if (c.fileHeld) {
        EXPECT_EQ(READ_BYTES(SETTINGS_FILE()), before);
    } else {
        EXPECT_EQ(STORED("Collection 2", "zvName"), edited);
    }
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
}

INSTANTIATE_TEST_SUITE_P(Saves, ReloadOnShow, ::testing::ValuesIn(RELOADS),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

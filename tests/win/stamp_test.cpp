// Stamping real files in a fresh folder through the program's own window:
// the times each file gets (read back with GetFileTime and FindFirstFileA),
// the questions and failure messages and their order, the reload, and a
// local stamp in winter and in summer (the zones' rules are tested in
// localtime_test.cpp).
#include "stamp_support.h"
#include "filelist.h"
#include "filerow_win.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// The stamp of SLOT_SETTINGS's default collection: 17 March 2004, 05:20.
const SYSTEMTIME STORED_STAMP = MAKE_TIME(2004, 3, 17, 5, 20);

std::string QUESTION() { return BOX(MESSAGE_TITLE, CONFIRM); }

bool SAME_LOCAL_TIME(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

enum ZONE { OTHER_ZONE, BERLIN, NEW_YORK };

ZONE CURRENT_ZONE()
{
    TIME_ZONE_INFORMATION tz;
    GetTimeZoneInformation(&tz);
    if (tz.Bias == -60 && tz.DaylightBias == -60 && tz.DaylightDate.wMonth == 3 && tz.StandardDate.wMonth == 10)
        return BERLIN;
    if (tz.Bias == 300 && tz.DaylightBias == -60 && tz.DaylightDate.wMonth == 3 && tz.StandardDate.wMonth == 11)
        return NEW_YORK;
    return OTHER_ZONE;
}

class StampTest : public ::testing::Test {
protected:
    std::string folder;   // ends in "\"
    FILE_TIMES kept;      // OLD as this file system keeps it

    void SetUp() override
    {
        folder = NEW_TEST_FOLDER();
        std::string probe = MAKE_STAMPED_FILE(folder, "old_probe.tmp", OLD);
        kept = READ_TIMES(probe);
        DeleteFileA(probe.c_str());
    }

    void TearDown() override
    {
        g_whileBoxOpen = nullptr;
        CLOSE_MAIN_WINDOW();
    }

    std::vector<std::string> MAKE_FILES(std::initializer_list<const char *> names)
    {
        std::vector<std::string> paths;
        for (const char *name : names) paths.push_back(MAKE_STAMPED_FILE(folder, name, OLD));
        return paths;
    }

    void RESET_TIMES(const std::vector<std::string> &paths)
    {
        for (const std::string &p : paths) SET_TIMES(p, OLD);
    }

    // The window on a settings file whose slot 1 holds these files, with
    // that slot selected as a user's click would select it.
    void OPEN_SLOT(const std::string &settings)
    {
        START_MAIN_WINDOW(folder, settings.c_str());
        SELECT_SLOT(0);
    }

    void STAMP(std::initializer_list<int> answers)
    {
        g_boxesSeen.clear();
        ANSWER_BOXES_WITH(answers);
        STAMP_COLLECTION();
        PUMP();
    }

    std::string FIELD(int row, int n) { return std::string(ROW_FIELD(g_fileRows[(size_t)row], n)); }

    // How the creation time can be checked here: through SetFileTime's
    // arguments (watched), on disk (creationKept), or not at all (false).
    bool watched = false, creationKept = false;
    FILETIME stamp = {};   // STORED_STAMP as UTC
    bool PREPARE_CREATION_CHECKS()
    {
        watched = WATCH_SET_FILE_TIME();
        creationKept = CREATION_TIME_KEPT(folder);
        EXPECT_NE(LOCAL_STAMP_TO_FILETIME(STORED_STAMP, stamp), 0);
        return watched || creationKept;
    }

    // All three times as the file was made (a creation time the file system
    // does not keep reads back as it always does there).
    void EXPECT_UNTOUCHED(const std::string &path)
    {
        FILE_TIMES t = READ_TIMES(path);
        EXPECT_EQ(TICKS(t.write), TICKS(kept.write)) << path << ": written " << SHOW_TIME(t.write);
        EXPECT_EQ(TICKS(t.access), TICKS(kept.access)) << path << ": accessed " << SHOW_TIME(t.access);
        EXPECT_EQ(TICKS(t.creation), TICKS(kept.creation)) << path << ": created " << SHOW_TIME(t.creation);
    }
};

void EXPECT_WRITE_TIME(const std::string &path, const SYSTEMTIME &local)
{
    FILE_TIMES t = READ_TIMES(path);
    EXPECT_TRUE(SAME_LOCAL_TIME(LOCAL_OF(t.write), local))
        << path << ": " << SHOW_TIME(LOCAL_OF(t.write)) << " instead of " << SHOW_TIME(local);
    EXPECT_EQ(TICKS(FOUND_WRITE_TIME(path)), TICKS(t.write)) << path;
}

// A copy of this program started before main holds a file for a test.
[[maybe_unused]] const int g_holdingChild = HOLD_FILE_FOR_PARENT();

// --- Times set on the files ---------------------------------------------

TEST_F(StampTest, WriteTimeBecomesTheStampAndAccessTimeStays)
{
    std::vector<std::string> files = MAKE_FILES({"a.txt", "b.bin"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    for (int check : {BST_CHECKED, BST_UNCHECKED}) {
        SCOPED_TRACE(check);
        RESET_TIMES(files);
        SET_CHECK_QUIETLY(check);
        STAMP({IDYES});
        EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{QUESTION()});
        for (const std::string &f : files) {
            EXPECT_WRITE_TIME(f, STORED_STAMP);
            EXPECT_EQ(TICKS(READ_TIMES(f).access), TICKS(kept.access)) << f;
        }
    }
}

// What each stamp asks of SetFileTime: the stamp as last-write time, as
// creation time only with the option, the last-access time never.
void EXPECT_CALL_ASKS(const SET_FILE_TIME_CALL &call, const FILETIME &stamp, bool creation)
{
    EXPECT_TRUE(call.writeGiven);
    EXPECT_EQ(TICKS(call.write), TICKS(stamp)) << SHOW_TIME(call.write);
    EXPECT_FALSE(call.accessGiven) << SHOW_TIME(call.access);
    EXPECT_EQ(call.creationGiven, creation) << SHOW_TIME(call.creation);
    if (creation) {
        EXPECT_EQ(TICKS(call.creation), TICKS(stamp)) << SHOW_TIME(call.creation);
    }
}

// The times asked for are checked through SetFileTime's arguments on any
// file system, the times kept where the file system keeps a creation time.
TEST_F(StampTest, CreationTimeOnlyWithTheOption)
{
    if (!PREPARE_CREATION_CHECKS())
        GTEST_SKIP() << "SetFileTime cannot be watched here and this file system does not keep a creation time";
    std::vector<std::string> files = MAKE_FILES({"a.txt", "b.bin"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    for (int check : {BST_CHECKED, BST_UNCHECKED}) {
        SCOPED_TRACE(check);
        RESET_TIMES(files);
        SET_CHECK_QUIETLY(check);
        g_setFileTimeCalls.clear();
        STAMP({IDYES});
        if (watched) {
            ASSERT_EQ(g_setFileTimeCalls.size(), files.size());
            for (const SET_FILE_TIME_CALL &call : g_setFileTimeCalls) EXPECT_CALL_ASKS(call, stamp, check == BST_CHECKED);
        }
        if (creationKept)
            for (const std::string &f : files) {
                FILE_TIMES t = READ_TIMES(f);
                EXPECT_EQ(TICKS(t.creation), check == BST_CHECKED ? TICKS(t.write) : TICKS(OLD.creation)) << f;
            }
    }
}

TEST_F(StampTest, ChosenLocalDateAndTimeInWinterAndSummer)
{
    // The date picker's own time of day and the time picker's date and
    // milliseconds are not part of the stamp.
    struct Case { SYSTEMTIME date, time, local; SYSTEMTIME berlinUtc; const char *clock; };
    const Case CASES[] = {
        {MAKE_TIME(2004, 3, 17, 23, 59, 59, 999), MAKE_TIME(2000, 1, 1, 5, 20, 0, 123), MAKE_TIME(2004, 3, 17, 5, 20),
         MAKE_TIME(2004, 3, 17, 4, 20), "5:20"},
        {MAKE_TIME(2004, 7, 17), MAKE_TIME(2000, 1, 1, 5, 20, 45, 999), MAKE_TIME(2004, 7, 17, 5, 20, 45),
         MAKE_TIME(2004, 7, 17, 3, 20, 45), "5:20"},
        {MAKE_TIME(2004, 1, 1, 12), MAKE_TIME(2011, 11, 11, 0, 30), MAKE_TIME(2004, 1, 1, 0, 30),
         MAKE_TIME(2003, 12, 31, 23, 30), "0:30"},
    };
    std::vector<std::string> files = MAKE_FILES({"stamp.txt"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    for (const Case &c : CASES) {
        SCOPED_TRACE(SHOW_TIME(c.local));
        SET_STAMP_QUIETLY(c.date, c.time);
        STAMP({IDYES});
        EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{QUESTION()});
        EXPECT_WRITE_TIME(files[0], c.local);
        if (CURRENT_ZONE() == BERLIN) {
            EXPECT_EQ(TICKS(READ_TIMES(files[0]).write), UTC_TICKS(c.berlinUtc));
        }
        // The reload rebuilt the row from the disk.
        ASSERT_EQ(g_fileCount, 1);
        std::string modified = FIELD(0, 4);
        EXPECT_EQ(modified, MODIFIED_TEXT(c.local));
        size_t gap = modified.find("  ");
        ASSERT_NE(gap, std::string::npos) << modified;
        std::string clock = modified.substr(gap + 2);
        if (clock[0] == '0' && clock[1] != ':') clock.erase(0, 1);
        EXPECT_EQ(clock.compare(0, strlen(c.clock), c.clock), 0) << modified;
        EXPECT_FALSE(isdigit((unsigned char)clock[strlen(c.clock)])) << modified;
    }
}

// --- Questions and what they lead to ------------------------------------

TEST_F(StampTest, NoTouchesNothingAndReloadsNothing)
{
    std::vector<std::string> files = MAKE_FILES({"a.txt", "b.txt"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    SYSTEMTIME edited = MAKE_TIME(2010, 5, 6, 7, 8);
    SET_PICKER(IDC_DATE, edited);   // an unsaved edit: a reload would ask about it
    ASSERT_NE(g_changesPending, 0);
    STAMP({IDNO});
    EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{QUESTION()});
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_boxesSeen[0].owner, g_hDlg);
    EXPECT_TRUE(BOX_IS(g_boxesSeen[0], MB_YESNO, MB_ICONQUESTION));
    for (const std::string &f : files) EXPECT_UNTOUCHED(f);
    EXPECT_NE(g_changesPending, 0);
    SYSTEMTIME shown = PICKER(IDC_DATE);
    EXPECT_EQ(shown.wYear * 10000 + shown.wMonth * 100 + shown.wDay, 20100506);
    EXPECT_EQ(g_fileCount, 2);
}

TEST_F(StampTest, EmptyCollectionAsksNothing)
{
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({}).c_str());
    STAMP({});   // nothing selected yet
    SELECT_SLOT(0);
    ASSERT_EQ(g_fileCount, 0);
    g_changesPending = -1;   // a reload would ask about it
    STAMP({});
    EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{});
    EXPECT_NE(g_changesPending, 0);
}

TEST_F(StampTest, FileDeletedAfterLoadingIsSkippedWithoutAMessage)
{
    std::vector<std::string> files = MAKE_FILES({"gone.txt", "kept.txt"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    ASSERT_EQ(g_fileCount, 2);
    ASSERT_TRUE(DeleteFileA(files[0].c_str()));
    STAMP({IDYES});
    EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{QUESTION()});
    EXPECT_FALSE(FILE_EXISTS(files[0]));
    EXPECT_WRITE_TIME(files[1], STORED_STAMP);
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(FIELD(0, 1), "kept.txt");
}

TEST_F(StampTest, FileHeldOpenGivesOneMessageAndTheOthersAreStamped)
{
    std::vector<std::string> files = MAKE_FILES({"a.txt", "held.txt", "c.txt"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    const struct { const char *by; HELD_FILE (*hold)(const std::string &); } HOLDERS[] = {
        {"this process", HOLD_HERE},
        {"another process", HOLD_IN_CHILD},
        {"a reader that shares it with everyone", HOLD_SHARING_HERE},
    };
    for (const auto &holder : HOLDERS) {
        SCOPED_TRACE(holder.by);
        RESET_TIMES(files);
        HELD_FILE held = holder.hold(files[1]);
        STAMP({IDYES, IDOK});
        RELEASE(held);
        EXPECT_EQ(BOXES_SEEN(), (std::vector<std::string>{QUESTION(), FAILURE_BOX(files[1])}));
        ASSERT_EQ(g_boxesSeen.size(), 2u);
        EXPECT_EQ(g_boxesSeen[1].owner, g_hDlg);
        EXPECT_TRUE(BOX_IS(g_boxesSeen[1], MB_OK, MB_ICONEXCLAMATION));
        EXPECT_WRITE_TIME(files[0], STORED_STAMP);
        EXPECT_UNTOUCHED(files[1]);
        EXPECT_WRITE_TIME(files[2], STORED_STAMP);
        EXPECT_EQ(g_fileCount, 3);
    }
}

TEST_F(StampTest, ThreeFailingFilesGiveThreeMessagesInListOrder)
{
    std::vector<std::string> files = MAKE_FILES({"f0.txt", "f1.txt", "f2.txt", "f3.txt", "f4.txt"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    HELD_FILE held[] = {HOLD_HERE(files[0]), HOLD_HERE(files[2]), HOLD_HERE(files[4])};
    STAMP({IDYES, IDOK, IDOK, IDOK});
    for (HELD_FILE &h : held) RELEASE(h);
    EXPECT_EQ(BOXES_SEEN(),
              (std::vector<std::string>{QUESTION(), FAILURE_BOX(files[0]), FAILURE_BOX(files[2]), FAILURE_BOX(files[4])}));
    for (int i : {0, 2, 4}) EXPECT_UNTOUCHED(files[(size_t)i]);
    for (int i : {1, 3}) EXPECT_WRITE_TIME(files[(size_t)i], STORED_STAMP);
}

TEST_F(StampTest, SameFileTwiceIsStampedBothTimes)
{
    // A handle left open by the first stamp would make the second one fail.
    std::vector<std::string> files = MAKE_FILES({"twice.txt", "other.txt"});
    OPEN_SLOT(SLOT_SETTINGS({files[0], files[1], files[0]}));
    ASSERT_EQ(g_fileCount, 3);
    STAMP({IDYES});
    EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{QUESTION()});
    EXPECT_WRITE_TIME(files[0], STORED_STAMP);
    EXPECT_WRITE_TIME(files[1], STORED_STAMP);
    ASSERT_EQ(g_fileCount, 3);
    for (int row = 0; row < 3; row++) EXPECT_EQ(FIELD(row, 4), MODIFIED_TEXT(STORED_STAMP)) << row;
}

TEST_F(StampTest, ReadOnlyFileIsReportedAndTheOthersAreStamped)
{
    if (READ_ONLY_IS_WRITABLE(folder))
        GTEST_SKIP() << "this user opens read-only files for writing (root under Wine); "
                        "tests/e2e/readonly_stamp_test.sh runs this case as another user";
    std::vector<std::string> files = MAKE_FILES({"a.txt", "readonly.txt", "c.txt"});
    ASSERT_TRUE(SetFileAttributesA(files[1].c_str(), FILE_ATTRIBUTE_READONLY));
    OPEN_SLOT(SLOT_SETTINGS(files));
    STAMP({IDYES, IDOK});
    EXPECT_EQ(BOXES_SEEN(), (std::vector<std::string>{QUESTION(), FAILURE_BOX(files[1])}));
    EXPECT_WRITE_TIME(files[0], STORED_STAMP);
    EXPECT_UNTOUCHED(files[1]);
    EXPECT_WRITE_TIME(files[2], STORED_STAMP);
    SetFileAttributesA(files[1].c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A date the file system cannot hold (ext4 keeps nothing before 13 December
// 1901): one box after the last file lists every file with the time it
// keeps, at most twenty lines and a count of the rest; a refused file still
// gets its own box at once.
TEST_F(StampTest, FilesKeptAtAnotherTimeAreListedInOneBoxAfterTheLast)
{
    const SYSTEMTIME distant = MAKE_TIME(1900, 1, 1, 5, 20);
    FILETIME farStamp = {};
    ASSERT_NE(LOCAL_STAMP_TO_FILETIME(distant, farStamp), 0);
    // Asked of the platform, not of the stamp engine that is tested here.
    FILETIME keptTime = KEPT_WRITE_TIME(folder, farStamp);
    if (TICKS(keptTime) == TICKS(farStamp)) GTEST_SKIP() << "this file system holds 1900";
    std::string kept = FILE_TIME_TEXT(keptTime);

    std::vector<std::string> files;
    for (int i = 0; i < 23; i++) files.push_back(MAKE_STAMPED_FILE(folder, "f" + std::to_string(i) + ".txt", OLD));
    OPEN_SLOT(SLOT_SETTINGS(files));
    SET_STAMP_QUIETLY(distant, distant);
    HELD_FILE holder = HOLD_HERE(files[1]);
    STAMP({IDYES, IDOK, IDOK});
    RELEASE(holder);

    std::string list = "These files cannot hold the chosen date and time:\n";
    int listed = 0;
    for (size_t i = 0; i < files.size(); i++)
        if (i != 1 && listed < 20) {
            list += "\n" + files[i] + " was stamped as " + kept;
            listed++;
        }
    list += "\n... and 2 more";
    EXPECT_EQ(BOXES_SEEN(), (std::vector<std::string>{QUESTION(), FAILURE_BOX(files[1]), BOX(MESSAGE_TITLE, list)}));
    ASSERT_EQ(g_boxesSeen.size(), 3u);
    EXPECT_EQ(g_boxesSeen[2].owner, g_hDlg);
    // The rows show what the files keep.
    ASSERT_EQ(g_fileCount, 23);
    EXPECT_EQ(FIELD(0, 4), kept);
}

// --- When the window is read -------------------------------------------

// The stamp's instant and option are fixed when it starts: while it runs
// (here while a "File is active!" box is open) the pickers, the check box
// and the name box take no edit, and a picker changed all the same changes
// nothing for the files after the box. Afterwards they take edits again.
TEST_F(StampTest, TheStampIsFixedWhenItStartsAndItsControlsTakeNoEdit)
{
    std::vector<std::string> files = MAKE_FILES({"a.txt", "held.txt", "c.txt"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    const SYSTEMTIME later = MAKE_TIME(2006, 8, 9, 7, 8, 9);
    const int HELD_CONTROLS[] = {IDC_NAME, IDC_DATE, IDC_TIME, IDC_TODAY, IDC_NOW, IDC_SET_CREATED};
    std::vector<int> enabledDuringBox;
    g_whileBoxOpen = [&](const SEEN_BOX &m) {
        if (m.caption != ACTIVE) return;
        for (int id : HELD_CONTROLS)
            if (IsWindowEnabled(ITEM(id))) enabledDuringBox.push_back(id);
        // A user's keys reach no disabled control; a program's change of a
        // picker is not read again either.
        PostMessageA(ITEM(IDC_DATE), WM_KEYDOWN, VK_UP, 0);
        SET_STAMP_QUIETLY(later, later);
    };
    HELD_FILE held = HOLD_HERE(files[1]);
    STAMP({IDYES, IDOK});
    RELEASE(held);
    EXPECT_EQ(BOXES_SEEN(), (std::vector<std::string>{QUESTION(), FAILURE_BOX(files[1])}));
    EXPECT_TRUE(enabledDuringBox.empty()) << "control " << (enabledDuringBox.empty() ? 0 : enabledDuringBox[0])
                                          << " took edits during the stamp";
    EXPECT_WRITE_TIME(files[0], STORED_STAMP);
    EXPECT_WRITE_TIME(files[2], STORED_STAMP);
    for (int id : HELD_CONTROLS) EXPECT_TRUE(IsWindowEnabled(ITEM(id))) << id;
}

TEST_F(StampTest, CheckBoxIsReadOnceForTheWholeRun)
{
    if (!PREPARE_CREATION_CHECKS())
        GTEST_SKIP() << "SetFileTime cannot be watched here and this file system does not keep a creation time";
    std::vector<std::string> files = MAKE_FILES({"a.txt", "held.txt", "c.txt"});
    OPEN_SLOT(SLOT_SETTINGS(files));
    for (int check : {BST_CHECKED, BST_UNCHECKED}) {
        SCOPED_TRACE(check);
        RESET_TIMES(files);
        SET_CHECK_QUIETLY(check);
        g_whileBoxOpen = [&](const SEEN_BOX &m) {
            if (m.caption == ACTIVE) SET_CHECK_QUIETLY(check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        };
        HELD_FILE held = HOLD_HERE(files[1]);
        g_setFileTimeCalls.clear();
        STAMP({IDYES, IDOK});
        RELEASE(held);
        if (watched) {
            // The held file never gets as far as SetFileTime.
            ASSERT_EQ(g_setFileTimeCalls.size(), 2u);
            for (const SET_FILE_TIME_CALL &call : g_setFileTimeCalls) EXPECT_CALL_ASKS(call, stamp, check == BST_CHECKED);
        }
        if (creationKept) {
            FILE_TIMES last = READ_TIMES(files[2]);
            EXPECT_EQ(TICKS(last.creation), check == BST_CHECKED ? TICKS(last.write) : TICKS(OLD.creation));
        }
    }
}

// --- Unsaved edits ------------------------------------------------------

TEST_F(StampTest, UnsavedEditsAreAskedAboutAfterTheLastFile)
{
    const SYSTEMTIME edited = MAKE_TIME(2005, 6, 7, 5, 20);
    for (int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        folder = NEW_TEST_FOLDER();
        std::vector<std::string> files = MAKE_FILES({"a.txt", "b.txt", "added.txt"});
        OPEN_SLOT(SLOT_SETTINGS({files[0], files[1]}));
        // Edits since the last save: the date, and a file added to the list.
        SET_PICKER(IDC_DATE, edited);
        ADD_FILE_ROW(folder, "added.txt");
        REFRESH_FILE_LIST(LVSICF_NOINVALIDATEALL);
        ASSERT_EQ(g_fileCount, 3);
        ASSERT_NE(g_changesPending, 0);
        std::string name = TEXT_OF(IDC_NAME);

        std::vector<FILETIME> atQuestion;
        g_whileBoxOpen = [&](const SEEN_BOX &m) {
            if (m.text == "Save recent changes?")
                for (const std::string &f : files) atQuestion.push_back(READ_TIMES(f).write);
        };
        STAMP({IDYES, answer});
        g_whileBoxOpen = nullptr;

        EXPECT_EQ(BOXES_SEEN(), (std::vector<std::string>{QUESTION(), BOX(MESSAGE_TITLE, "Save recent changes?")}));
        ASSERT_EQ(atQuestion.size(), files.size());
        for (size_t i = 0; i < files.size(); i++)
            EXPECT_TRUE(SAME_LOCAL_TIME(LOCAL_OF(atQuestion[i]), edited)) << files[i] << " not stamped before the question";
        for (const std::string &f : files) EXPECT_WRITE_TIME(f, edited);   // the added file too

        EXPECT_EQ(SendMessageA(ITEM(IDC_COLLECTIONS), LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(g_changesPending, 0);
        SYSTEMTIME shown = PICKER(IDC_DATE);
        std::string settings = READ_BYTES(folder + "zelvan.ini");
        if (answer == IDYES) {
            EXPECT_EQ(g_fileCount, 3);
            EXPECT_EQ(TEXT_OF(IDC_NAME), name);
            EXPECT_EQ(SLOT_ENTRY(0), name);
            EXPECT_NE(settings.find("zvDate=2005 6 7"), std::string::npos) << settings;
            EXPECT_NE(settings.find("F3=" + files[2]), std::string::npos) << settings;
            EXPECT_EQ(shown.wYear * 10000 + shown.wMonth * 100 + shown.wDay, 20050607);
            EXPECT_EQ(TEXT_OF(IDC_SUMMARY).rfind("Files in collection: 3 file(s)", 0), 0u) << TEXT_OF(IDC_SUMMARY);
            EXPECT_TRUE(ENABLED(IDC_STAMP));
            EXPECT_TRUE(ENABLED(IDC_ADD));
        } else {
            // The stored slot again: the added file is gone from the list.
            ASSERT_EQ(g_fileCount, 2);
            EXPECT_EQ(FIELD(0, 1), "a.txt");
            EXPECT_EQ(FIELD(1, 1), "b.txt");
            EXPECT_EQ(settings.find("F3="), std::string::npos) << settings;
            EXPECT_EQ(shown.wYear * 10000 + shown.wMonth * 100 + shown.wDay, 20040317);
        }
        CLOSE_MAIN_WINDOW();
    }
}

// A Yes at the reload that cannot be saved keeps the edits on show, and the
// rows are still built again from the disk so they show the new times.
TEST_F(StampTest, RefusedReloadKeepsTheEditsAndShowsTheNewTimes)
{
    const SYSTEMTIME edited = MAKE_TIME(2005, 6, 7, 5, 20);
    std::vector<std::string> files = MAKE_FILES({"a.txt", "b.txt"});
    OPEN_SLOT(SLOT_SETTINGS({files[0], files[1]}));
    SET_PICKER(IDC_DATE, edited);
    std::string before = READ_BYTES(folder + "zelvan.ini");
    HANDLE holder = HOLD_SETTINGS_FILE();

    STAMP({IDYES, IDYES, IDOK});
    CloseHandle(holder);

    ASSERT_EQ(g_boxesSeen.size(), 3u);
    EXPECT_EQ(g_boxesSeen[2].text, SAVE_FAILURE_TEXT());
    EXPECT_EQ(READ_BYTES(folder + "zelvan.ini"), before);
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    SYSTEMTIME shown = PICKER(IDC_DATE);
    EXPECT_EQ(shown.wYear * 10000 + shown.wMonth * 100 + shown.wDay, 20050607);
    ASSERT_EQ(g_fileCount, 2);
    for (int row = 0; row < 2; row++) EXPECT_EQ(FIELD(row, 4), MODIFIED_TEXT(edited)) << row;
}

} // namespace

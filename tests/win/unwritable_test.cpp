// A settings file that really cannot be written: every way of saving says
// so once, keeps the edits pending on the collection on show, and leaves
// the file byte for byte. The file is made unwritable from outside (an
// immutable file, a read-only folder, a full disk, a read-only file) by
// tests/e2e/unwritable_settings_test.sh, which names it in
// ZELVAN_UNWRITABLE_SETTINGS and the way in ZELVAN_UNWRITABLE_CASE; without
// them every case reports itself skipped.
#include "harness.h"
#include "filelist.h"
#include "ini.h"
#include "stamp_support.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

const char QUESTION[] = "Save recent changes?";
const char STAMP_QUESTION[] = "Set given date and time to the file(s) in selected collection?";
const int SHOWN_SLOT = 1;      // Collection 2: named, with one file to stamp
const int OTHER_SLOT = 4;      // Collection 5

struct PREPARED {
    std::string path, folder, way;
};

// Empty path: not prepared (plain ctest).
PREPARED PREPARED_FILE()
{
    PREPARED p;
    const char *path = getenv("ZELVAN_UNWRITABLE_SETTINGS");
    const char *way = getenv("ZELVAN_UNWRITABLE_CASE");
    if (!path || !*path) return p;
    p.path = path;
    p.way = way ? way : "unnamed";
    size_t slash = p.path.rfind('\\');
    p.folder = slash == std::string::npos ? std::string() : p.path.substr(0, slash + 1);
    return p;
}

std::set<std::string> FOLDER_LISTING(const std::string &folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.insert(found.cFileName);
    while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

std::string FAILURE_TEXT()
{
    return std::string("The changes were not saved: the settings file ") + g_settingsPath + " could not be written.";
}

int SELECTED_ENTRY() { return (int)SendMessageA(ITEM(IDC_COLLECTIONS), LB_GETCURSEL, 0, 0); }

struct WAY {
    const char *name;
    void (*attempt)();
    std::vector<int> answers;                // for every box, the failure's OK last
    std::vector<const char *> questions;     // the boxes before the failure
};
void PrintTo(const WAY &w, std::ostream *os) { *os << w.name; }

const WAY WAYS[] = {
    {"SaveChanges", [] { CLICK(IDC_SAVE); }, {IDOK}, {}},
    {"ExitButtonYes", [] { CLICK(IDCANCEL); }, {IDYES, IDOK}, {QUESTION}},
    {"EscYes", [] { PRESS_KEY(ITEM(IDC_NAME), VK_ESCAPE); }, {IDYES, IDOK}, {QUESTION}},
    {"CloseBoxYes", [] { SendMessageA(g_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0); PUMP(); }, {IDYES, IDOK}, {QUESTION}},
    {"OtherSlotYes", [] { SELECT_SLOT(OTHER_SLOT); }, {IDYES, IDOK}, {QUESTION}},
    {"ReloadAfterStampYes", [] { CLICK(IDC_STAMP); }, {IDYES, IDYES, IDOK}, {STAMP_QUESTION, QUESTION}},
};

class UnwritableSettings : public ::testing::TestWithParam<WAY> {};

TEST_P(UnwritableSettings, ShowsTheFailureOnceKeepsTheEditsAndTheFile)
{
    PREPARED prepared = PREPARED_FILE();
    if (prepared.path.empty())
        GTEST_SKIP() << "no unwritable settings file prepared: tests/e2e/unwritable_settings_test.sh makes one "
                        "(immutable file, read-only folder, full disk, read-only file) and runs this program with "
                        "ZELVAN_UNWRITABLE_SETTINGS and ZELVAN_UNWRITABLE_CASE set";
    ASSERT_EQ(prepared.path.substr(prepared.folder.size()), "zelvan.ini") << prepared.path;
    const std::string before = READ_BYTES(prepared.path);
    ASSERT_FALSE(before.empty()) << "case " << prepared.way << ": nothing to read at " << prepared.path;
    const std::set<std::string> listing = FOLDER_LISTING(prepared.folder);

    START_MAIN_WINDOW(prepared.folder);
    ASSERT_EQ(std::string(g_settingsPath), prepared.path);
    SELECT_SLOT(SHOWN_SLOT);
    ASSERT_EQ(TEXT_OF(IDC_NAME), "Second") << "case " << prepared.way << ": the prepared file did not load";
    ASSERT_GE(g_fileCount, 1) << "case " << prepared.way << ": the file to stamp is missing";
    TYPE_TEXT(IDC_NAME, " edited");
    const std::string edited = TEXT_OF(IDC_NAME);
    const int32_t rows = g_fileCount;
    ASSERT_EQ(g_changesPending, -1);
    ASSERT_TRUE(g_boxesSeen.empty());

    const WAY &way = GetParam();
    for (int answer : way.answers) ANSWER_BOXES_WITH({answer});
    // A stamp in a folder that takes no new file cannot write its restore
    // point either: going on without one is answered here and left out of
    // the boxes compared below.
    const std::string noRestorePoint = "The restore point could not be written";
    g_whileBoxOpen = [&](const SEEN_BOX &m) {
        if (m.text.compare(0, noRestorePoint.size(), noRestorePoint) == 0) g_boxAnswers.push_front(IDYES);
    };
    way.attempt();
    g_whileBoxOpen = nullptr;
    auto restoreBox = [&](const auto &b) { return b.text.compare(0, noRestorePoint.size(), noRestorePoint) == 0; };
    g_boxesSeen.erase(std::remove_if(g_boxesSeen.begin(), g_boxesSeen.end(), restoreBox), g_boxesSeen.end());

    SCOPED_TRACE("case " + prepared.way + ", " + way.name);
    ASSERT_EQ(g_boxesSeen.size(), way.questions.size() + 1);
    for (size_t i = 0; i < way.questions.size(); i++) EXPECT_EQ(g_boxesSeen[i].text, way.questions[i]);
    for (const SEEN_BOX &box : g_boxesSeen) {
        EXPECT_EQ(box.caption, "Tevo Zelvane message");
        EXPECT_TRUE(box.expected) << box.text;
    }
    EXPECT_EQ(g_boxesSeen.back().text, FAILURE_TEXT());
    EXPECT_EQ(g_boxesSeen.back().owner, g_hDlg);

    // The edits stay pending on the collection on show, the window open.
    EXPECT_TRUE(IsWindow(g_hDlg) && IsWindowVisible(g_hDlg));
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(ENABLED(IDC_SAVE));
    EXPECT_EQ(SELECTED_ENTRY(), SHOWN_SLOT);
    EXPECT_EQ(g_currentCollection, SHOWN_SLOT);
    EXPECT_EQ(TEXT_OF(IDC_NAME), edited);
    EXPECT_EQ(g_fileCount, rows);

    // The file as it was, and nothing left beside it.
    EXPECT_TRUE(READ_BYTES(prepared.path) == before) << "the settings file changed";
    // A stamp leaves its restore point where the folder takes it.
    std::set<std::string> after = FOLDER_LISTING(prepared.folder);
    after.erase("zelvan.restore");
    EXPECT_EQ(after, listing);
    EXPECT_FALSE(FILE_EXISTS(INI_TEMP_PATH(prepared.path.c_str())));
    CLOSE_MAIN_WINDOW();
}

INSTANTIATE_TEST_SUITE_P(Ways, UnwritableSettings, ::testing::ValuesIn(WAYS),
                         [](const auto &info) { return std::string(info.param.name); });

// A second try after a failure fails the same way: the box every time, the
// edits still there.
TEST(UnwritableSettingsAgain, EachTryShowsTheFailureOnce)
{
    PREPARED prepared = PREPARED_FILE();
    if (prepared.path.empty()) GTEST_SKIP() << "no unwritable settings file prepared (see the cases above)";
    const std::string before = READ_BYTES(prepared.path);
    START_MAIN_WINDOW(prepared.folder);
    SELECT_SLOT(SHOWN_SLOT);
    TYPE_TEXT(IDC_NAME, " edited");
    for (int attempt = 1; attempt <= 3; attempt++) {
        ANSWER_BOXES_WITH({IDOK});
        CLICK(IDC_SAVE);
        ASSERT_EQ(g_boxesSeen.size(), (size_t)attempt) << "case " << prepared.way;
        EXPECT_EQ(g_boxesSeen.back().text, FAILURE_TEXT());
        EXPECT_TRUE(ENABLED(IDC_SAVE));
    }
    EXPECT_EQ(g_changesPending, -1);
    EXPECT_TRUE(READ_BYTES(prepared.path) == before) << "case " << prepared.way << ": the settings file changed";
    CLOSE_MAIN_WINDOW();
}

} // namespace

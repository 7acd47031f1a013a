// A stamp of many files keeps the window alive: a timer that fires while the
// files are being stamped reads the summary line (the count done), the
// cursor and the collection list box, checks that the window still paints,
// and posts commands that must wait until the stamp has ended.
#include "stamp_support.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each file's SetFileTime waits 1 ms (through the watch on its arguments),
// so the stamp lasts over a second on any machine.
enum { FILE_COUNT = 1000, TICK_MS = 40, DELAY_MS = 1 };

struct TICK {
    std::string summary;
    bool waitCursor, listEnabled, busy, summaryPainted;
};
std::vector<TICK> g_ticks;
bool g_postCommands, g_postClose;

// The count shown while files are still being stamped (the last count, all
// done, stays on show until the reload).
bool IS_STAMPING_TEXT(const std::string &s)
{
    unsigned long done = 0, total = 0;
    return sscanf(s.c_str(), "Stamping files: %lu of %lu done", &done, &total) == 2 && done < total;
}

void CALLBACK ON_TICK(HWND, UINT, UINT_PTR, DWORD)
{
    TICK t;
    t.summary = TEXT_OF(IDC_SUMMARY);
    t.waitCursor = GetCursor() == LoadCursorA(nullptr, IDC_WAIT);
    t.listEnabled = ENABLED(IDC_COLLECTIONS);
    t.busy = IS_BUSY() != 0;
    // Invalidated at the tick before: painted since when its update region is empty.
    t.summaryPainted = !GetUpdateRect(ITEM(IDC_SUMMARY), nullptr, FALSE);
    bool first = std::none_of(g_ticks.begin(), g_ticks.end(), [](const TICK &k) { return IS_STAMPING_TEXT(k.summary); });
    g_ticks.push_back(t);
    if (!IS_STAMPING_TEXT(t.summary)) return;
    InvalidateRect(ITEM(IDC_SUMMARY), nullptr, TRUE);
    if (!first) return;
    // What a user might click during the stamp: each acts on the collection.
    if (g_postCommands) {
        PostMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_STAMP, BN_CLICKED), (LPARAM)ITEM(IDC_STAMP));
        PostMessageA(g_hDlg, WM_COMMAND, MAKEWPARAM(IDC_REMOVE, BN_CLICKED), (LPARAM)ITEM(IDC_REMOVE));
        PostMessageA(g_hFileList, WM_KEYDOWN, VK_DELETE, 0);
        PostMessageA(g_hFileList, WM_KEYUP, VK_DELETE, 0xC0000001);
    }
    if (g_postClose) PostMessageA(g_hDlg, WM_SYSCOMMAND, SC_CLOSE, 0);
}

class LongStamp : public ::testing::Test {
protected:
    std::string folder;
    std::vector<std::string> files;
    FILETIME stamp = {};

    void SetUp() override
    {
        folder = NEW_TEST_FOLDER();
        for (int i = 0; i < FILE_COUNT; i++) files.push_back(MAKE_STAMPED_FILE(folder, "f" + std::to_string(i), OLD));
        ASSERT_NE(LOCAL_STAMP_TO_FILETIME(MAKE_TIME(2004, 3, 17, 5, 20), stamp), 0);
        START_MAIN_WINDOW(folder, SLOT_SETTINGS(files).c_str());
        SELECT_SLOT(0);
        ASSERT_EQ(g_fileCount, FILE_COUNT);
        g_ticks.clear();
        g_postCommands = g_postClose = false;
    }
    void TearDown() override { CLOSE_MAIN_WINDOW(); }

    void STAMP_WITH_TIMER()
    {
        if (!WATCH_SET_FILE_TIME()) GTEST_SKIP() << "SetFileTime cannot be watched here, so a stamp cannot be slowed";
        g_setFileTimeDelayMs = DELAY_MS;
        UINT_PTR timer = SetTimer(nullptr, 0, TICK_MS, ON_TICK);
        ANSWER_BOXES_WITH({IDYES});
        CLICK(IDC_STAMP);
        KillTimer(nullptr, timer);
        g_setFileTimeDelayMs = 0;
        PUMP();
    }

    void EXPECT_ALL_STAMPED()
    {
        for (size_t i : {(size_t)0, files.size() / 2, files.size() - 1})
            EXPECT_EQ(TICKS(READ_TIMES(files[i]).write), TICKS(stamp)) << files[i];
    }

    std::vector<TICK> DURING()
    {
        std::vector<TICK> during;
        for (const TICK &t : g_ticks)
            if (IS_STAMPING_TEXT(t.summary)) during.push_back(t);
        return during;
    }
};

TEST_F(LongStamp, ShowsTheCountDoneKeepsPaintingAndIgnoresCommandsOnTheCollection)
{
    SELECT_ROWS({0, 1, 2});
    UPDATE_CONTROLS();
    ASSERT_TRUE(ENABLED(IDC_REMOVE));
    g_postCommands = true;
    STAMP_WITH_TIMER();
    if (IsSkipped()) return;

    std::vector<TICK> during = DURING();
    ASSERT_GE(during.size(), 2u) << "the window let no messages through while stamping";
    size_t last = 0;
    for (size_t i = 0; i < during.size(); i++) {
        const TICK &t = during[i];
        SCOPED_TRACE(t.summary);
        unsigned long done = 0, total = 0;
        ASSERT_EQ(sscanf(t.summary.c_str(), "Stamping files: %lu of %lu done", &done, &total), 2);
        EXPECT_EQ(total, (unsigned long)FILE_COUNT);
        EXPECT_GT(done, 0ul);
        EXPECT_LT(done, total);
        EXPECT_GE(done, last);
        last = done;
        EXPECT_TRUE(t.waitCursor);
        EXPECT_FALSE(t.listEnabled);
        EXPECT_TRUE(t.busy);
        if (i > 0) {
            EXPECT_TRUE(t.summaryPainted) << "the summary line was not painted between two ticks";
        }
    }
    // The second Stamp asked nothing, Remove and Delete removed nothing.
    EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{BOX(MESSAGE_TITLE, CONFIRM)});
    EXPECT_EQ(g_fileCount, FILE_COUNT);
    EXPECT_EQ(TEXT_OF(IDC_SUMMARY).rfind("Files in collection: " + std::to_string(FILE_COUNT) + " file(s)", 0), 0u)
        << TEXT_OF(IDC_SUMMARY);
    EXPECT_TRUE(ENABLED(IDC_COLLECTIONS));
    EXPECT_FALSE(IS_BUSY());
    EXPECT_ALL_STAMPED();
}

TEST_F(LongStamp, CloseRequestedDuringTheStampIsCarriedOutAfterIt)
{
    g_postClose = true;
    STAMP_WITH_TIMER();
    if (IsSkipped()) return;
    ASSERT_FALSE(DURING().empty()) << "the window let no messages through while stamping";
    EXPECT_FALSE(IsWindow(g_hDlg)) << "the window did not close after the stamp";
    EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{BOX(MESSAGE_TITLE, CONFIRM)});
    EXPECT_ALL_STAMPED();
}

} // namespace

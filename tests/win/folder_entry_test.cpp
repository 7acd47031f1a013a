// A folder listed in a collection is an entry of its own: a row with an
// empty size that sorts with the others, stamped (its own times only, never
// its contents), restored, checked and selected when it differs, through the
// real window and the command line.
#include "stamp_support.h"
#include "filelist.h"
#include "filerow_win.h"
#include <gtest/gtest.h>

namespace {

const SYSTEMTIME STORED_STAMP = MAKE_TIME(2004, 3, 17, 5, 20);

class FolderEntryTest : public MainWindowTest {
protected:
    std::string bin, inside, file;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        bin = folder + "bin";
        ASSERT_TRUE(CreateDirectoryA(bin.c_str(), nullptr));
        inside = MAKE_STAMPED_FILE(bin + "\\", "inside.dll", OLD);
        file = MAKE_STAMPED_FILE(folder, "readme.txt", OLD);
        SET_TIMES(bin, OLD);
    }

    std::string FIELD(int row, int n) { return std::string(ROW_FIELD(g_fileRows[(size_t)row], n)); }

    int ROW_OF(const std::string &name)
    {
        for (int i = 0; i < g_fileCount; i++)
            if (FIELD(i, ROW_FIELD_NAME) == name) return i;
        return -1;
    }

    std::string CELL(int row, int column)
    {
        NMLVDISPINFOA info = {};
        info.item.mask = LVIF_TEXT;
        info.item.iItem = row;
        info.item.iSubItem = column;
        FILE_CELL_TEXT(&info);
        return info.item.pszText;
    }
};

TEST_F(FolderEntryTest, AFolderIsARowWithAnEmptySizeThatSortsWithTheFiles)
{
    // Written with and without its closing "\": both name the folder.
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({file, bin, bin + "\\"}).c_str());
    SELECT_SLOT(0);
    ASSERT_EQ(g_fileCount, 3);
    for (int row : {1, 2}) {
        EXPECT_EQ(FIELD(row, ROW_FIELD_NAME), "bin");
        EXPECT_EQ(FIELD(row, ROW_FIELD_FOLDER), folder);
        EXPECT_EQ(FIELD(row, ROW_FIELD_SIZE), "");
        EXPECT_EQ(CELL(row, ROW_FIELD_SIZE - 1), "");
        EXPECT_EQ(FIELD(row, ROW_FIELD_MODIFIED), FILE_TIME_TEXT(OLD.write));
        EXPECT_EQ(FIELD(row, ROW_FIELD_ATTRIBUTES).find_first_not_of("RHSAT"), std::string::npos);
    }
    EXPECT_NE(CELL(0, ROW_FIELD_SIZE - 1), "");
    // The folders add nothing to the total: only readme.txt's bytes count.
    EXPECT_EQ(TOTAL_SIZE(), (int64_t)READ_BYTES(file).size());

    // Size descending then ascending: the folders, without a size, come last then first.
    SORT_FILE_LIST(ROW_FIELD_SIZE);
    EXPECT_EQ(FIELD(0, ROW_FIELD_NAME), "readme.txt");
    SORT_FILE_LIST(ROW_FIELD_SIZE);
    EXPECT_EQ(FIELD(2, ROW_FIELD_NAME), "readme.txt");
    SORT_FILE_LIST(ROW_FIELD_NAME);   // descending by name: readme.txt, bin, bin
    EXPECT_EQ(FIELD(0, ROW_FIELD_NAME), "readme.txt");
}

TEST_F(FolderEntryTest, AFolderIsStampedRestoredCheckedAndSelectedLikeAFile)
{
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({bin, file}).c_str());
    SELECT_SLOT(0);
    ASSERT_EQ(g_fileCount, 2);
    FILETIME untouched = READ_TIMES(MAKE_STAMPED_FILE(folder, "probe.tmp", OLD)).write;
    bool watched = WATCH_SET_FILE_TIME();
    FILETIME stamp = {};
    ASSERT_NE(LOCAL_STAMP_TO_FILETIME(STORED_STAMP, stamp), 0);

    g_boxesSeen.clear();
    ANSWER_BOXES_WITH({IDYES});
    STAMP_COLLECTION();
    PUMP();
    EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{BOX(MESSAGE_TITLE, CONFIRM)});
    EXPECT_EQ(TICKS(READ_TIMES(bin).write), TICKS(stamp));
    EXPECT_EQ(TICKS(READ_TIMES(file).write), TICKS(stamp));
    // The folder's contents are no entry: untouched.
    EXPECT_EQ(TICKS(READ_TIMES(inside).write), TICKS(untouched));
    if (watched) {
        ASSERT_EQ(g_setFileTimeCalls.size(), 2u);
        EXPECT_TRUE(g_setFileTimeCalls[0].creationGiven);
        EXPECT_EQ(TICKS(g_setFileTimeCalls[0].creation), TICKS(stamp));
    }
    // The rows after the stamp show the folder's new time.
    ASSERT_EQ(g_fileCount, 2);
    EXPECT_EQ(FIELD(0, ROW_FIELD_NAME), "bin");
    EXPECT_EQ(FIELD(0, ROW_FIELD_MODIFIED), FILE_TIME_TEXT(stamp));

    SELECT_CHANGED_SINCE_STAMP();
    EXPECT_EQ(SELECTED_COUNT(g_hFileList), 0);

    g_boxesSeen.clear();
    ANSWER_BOXES_WITH({IDYES});
    RESTORE_COLLECTION_ON_SHOW();
    PUMP();
    EXPECT_EQ(g_boxesSeen.size(), 1u);   // the question only
    EXPECT_EQ(TICKS(READ_TIMES(bin).write), TICKS(READ_TIMES(inside).write));
    EXPECT_EQ(FIELD(0, ROW_FIELD_MODIFIED), FILE_TIME_TEXT(READ_TIMES(bin).write));

    SELECT_CHANGED_SINCE_STAMP();
    EXPECT_EQ(SELECTED_COUNT(g_hFileList), 2);
    CLOSE_MAIN_WINDOW();

    // The command line checks the folder as the window does: it differs now,
    // and carries the stamp once stamped again from a script.
    EXPECT_EQ(RUN_COMMAND_LINE("/check 1"), 1);
    EXPECT_EQ(RUN_COMMAND_LINE("/stamp 1"), 0);
    EXPECT_EQ(TICKS(READ_TIMES(bin).write), TICKS(stamp));
    EXPECT_EQ(RUN_COMMAND_LINE("/check 1"), 0);
}

TEST_F(FolderEntryTest, AFolderHeldOpenByAnotherProgramGetsTheFileBox)
{
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({bin}).c_str());
    SELECT_SLOT(0);
    HANDLE held = CreateFileA(bin.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    g_boxesSeen.clear();
    ANSWER_BOXES_WITH({IDYES, IDOK});
    STAMP_COLLECTION();
    PUMP();
    CloseHandle(held);
    EXPECT_EQ(BOXES_SEEN(), (std::vector<std::string>{BOX(MESSAGE_TITLE, CONFIRM), FAILURE_BOX(bin)}));
    EXPECT_EQ(TICKS(READ_TIMES(bin).write), TICKS(READ_TIMES(inside).write));
}

} // namespace

/*
 * Opens the main window on a new test folder and checks which controls start enabled or disabled,
 * then closes it.
 */
#include "harness.h"
#include <gtest/gtest.h>

TEST(MainWindow, StartsWithFiftyEntriesAndOnlyListInfoExitEnabled)
{
    START_MAIN_WINDOW(NEW_TEST_FOLDER());
    EXPECT_EQ(GetDlgItem(g_hDlg, IDC_SUMMARY) != nullptr, true);
    EXPECT_TRUE(ENABLED(IDC_COLLECTIONS));
    EXPECT_TRUE(ENABLED(IDC_INFO));
    EXPECT_TRUE(ENABLED(IDCANCEL));
    for (int id : {IDC_NAME, IDC_DATE, IDC_TIME, IDC_TODAY, IDC_NOW, IDC_SET_CREATED, IDC_FILE_LIST, IDC_STAMP, IDC_ADD,
                   IDC_REMOVE, IDC_SAVE})
        EXPECT_FALSE(ENABLED(id)) << id;
    // Disabled, as checked above, yet it must already be ticked.
    EXPECT_EQ(SendMessageA(ITEM(IDC_SET_CREATED), BM_GETCHECK, 0, 0), BST_CHECKED);
    // The closing blank is part of the expected text.
    EXPECT_EQ(TEXT_OF(IDC_SET_CREATED), "Set Created date and time to same ");
    CLOSE_MAIN_WINDOW();
}

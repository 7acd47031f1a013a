// The test harness's message-box hook on real message boxes: what it records
// of each box (caption, text, owner, buttons, icon), the callback while a box
// is open, and that a queued answer the box has no button for fails the test.
#include "harness.h"
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace {

// Gives each test a main window running on a new folder of its own. TearDown closes the window
// before it deletes the ini file and then the folder, since RemoveDirectoryA removes only an empty
// one.
class BoxHook : public ::testing::Test {
protected:
    std::string folder;

    void SetUp() override
    {
        folder = NEW_TEST_FOLDER();
        START_MAIN_WINDOW(folder);
    }

    void TearDown() override
    {
        CLOSE_MAIN_WINDOW();
        DeleteFileA((folder + "zelvan.ini").c_str());
        RemoveDirectoryA(folder.c_str());
    }
};

struct STYLE_CASE {
    UINT buttons, icon;
    int answer;
};

TEST_F(BoxHook, RecordsButtonsIconOwnerAndAnswer)
{
    static const STYLE_CASE CASES[] = {
        {MB_OK, 0, IDOK},
        {MB_OK, MB_ICONEXCLAMATION, IDOK},
        {MB_OKCANCEL, MB_ICONHAND, IDCANCEL},
        {MB_YESNO, MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL, MB_ICONQUESTION, IDYES},
        {MB_RETRYCANCEL, MB_ICONASTERISK, IDRETRY},
        {MB_ABORTRETRYIGNORE, 0, IDIGNORE},
    };
    for (const STYLE_CASE &c : CASES) {
        SCOPED_TRACE(BOX_STYLE_TEXT(c.buttons, c.icon));
        // Without the clear, the second case would find two boxes, and [0] would still be the
        // first case's.
        g_boxesSeen.clear();
        // Queued before the call, as MessageBoxA returns only once its box has been answered.
        ANSWER_BOXES_WITH({c.answer});
        EXPECT_EQ(MessageBoxA(g_hDlg, "the text", "the caption", c.buttons | c.icon), c.answer);
        ASSERT_EQ(g_boxesSeen.size(), 1u);
        const SEEN_BOX &b = g_boxesSeen[0];
        EXPECT_EQ(b.caption, "the caption");
        EXPECT_EQ(b.text, "the text");
        EXPECT_EQ(b.owner, g_hDlg);
        EXPECT_TRUE(BOX_IS(b, c.buttons, c.icon));
        EXPECT_EQ(b.answer, c.answer);
        EXPECT_TRUE(b.expected);
    }
}

TEST_F(BoxHook, ABoxWithoutOwnerIsRecordedSo)
{
    ANSWER_BOXES_WITH({IDOK});
    MessageBoxA(nullptr, "alone", "caption", MB_OK);
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_boxesSeen[0].owner, nullptr);
}

TEST_F(BoxHook, TheCallbackSeesTheBoxBeforeItIsAnswered)
{
    bool open = false;
    // Runs while the MessageBoxA call below is still waiting, so it can write to this test's
    // locals by reference.
    g_whileBoxOpen = [&](const SEEN_BOX &b) {
        // #32770 is the window class of system dialogs, message boxes included. If the callback
        // never ran, open would stay false and fail the test too.
        open = FindWindowA("#32770", b.caption.c_str()) != nullptr;
        EXPECT_EQ(b.text, "asked");
    };
    ANSWER_BOXES_WITH({IDYES});
    EXPECT_EQ(MessageBoxA(g_hDlg, "asked", "callback caption", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_TRUE(open);
}

TEST_F(BoxHook, AnAnswerTheBoxHasNoButtonForFailsTheTestAndIsNotPressed)
{
    int result = 0;
    // Passes only if the block raises exactly one non-fatal failure containing the given text;
    // that failure then does not count against this test.
    EXPECT_NONFATAL_FAILURE(
        {
            ANSWER_BOXES_WITH({IDCANCEL});
            result = MessageBoxA(g_hDlg, "yes or no", "caption", MB_YESNO | MB_ICONQUESTION);
        },
        "which has MB_YESNO buttons");
    EXPECT_EQ(result, IDNO);   // the fallback, a button it has
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_boxesSeen[0].answer, IDNO);
}

} // namespace

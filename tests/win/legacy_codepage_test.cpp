// As on a Windows that ignores the manifest's request for UTF-8 (this test
// program is built without it): the program works in the system's code page,
// Windows-1252 here, and a name that page cannot hold never reaches a call
// as a pattern of "?" and is never stored: the file is used by its short
// name, or left out with a message naming it.
#include "harness.h"
#include "collection.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string MARK = "\xEF\xBB\xBF";
const std::string TEST_TXT = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt";   // тест.txt, "????.txt" in the code page
const std::string TOST_TXT = "\xD1\x82\xD0\xBE\xD1\x81\xD1\x82.txt";   // тост.txt, read alike
const std::string CAFE_TXT = "Caf\xC3\xA9.txt";                       // Café.txt, which the code page holds

std::wstring WIDE(const std::string &utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring w((size_t)(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &w[0], n);
    return w;
}

void MAKE_FILE(const std::wstring &path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

std::string SHORT_NAME(const std::wstring &path)
{
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(path.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    FindClose(h);
    char s[64] = "";
    WideCharToMultiByte(CP_ACP, 0, d.cAlternateFileName, -1, s, sizeof s, nullptr, nullptr);
    return s;
}

std::vector<std::string> ROW_FIELDS(int field)
{
    std::vector<std::string> v;
    for (int32_t i = 0; i < g_fileCount; i++) v.emplace_back(ROW_FIELD(g_fileRows[(size_t)i], field));
    return v;
}

class LegacyCodePage : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override
    {
        if (GetACP() != 1252) GTEST_SKIP() << "the system's code page here is " << GetACP() << ", not Windows-1252";
        folder = NEW_TEST_FOLDER();
        for (const char *decoy : {"abcd.txt", "xy.txt"}) WRITE_BYTES(folder + decoy, decoy);
        MAKE_FILE(WIDE(folder) + WIDE(TEST_TXT));
        MAKE_FILE(WIDE(folder) + WIDE(CAFE_TXT));
    }
    void TearDown() override { CLOSE_MAIN_WINDOW(); }
};

TEST_F(LegacyCodePage, AUtf8NameTheCodePageCannotHoldLoadsByItsShortNameAndIsSavedSo)
{
    std::string shortName = SHORT_NAME(WIDE(folder) + WIDE(TEST_TXT));
    if (shortName.empty()) GTEST_SKIP() << "the file system gives " << TEST_TXT << " no short name";
    std::string settings = MARK + "[Collection 1]\r\nzvName=Mixed\r\nF1=" + folder + TEST_TXT + "\r\nF2=" + folder + CAFE_TXT + "\r\n";
    START_MAIN_WINDOW(folder, settings.c_str());
    SELECT_SLOT(0);
    // not abcd.txt, which "????.txt" would match as a pattern
    EXPECT_EQ(ROW_FIELDS(FIELD_NAME), (std::vector<std::string>{shortName, "Caf\xE9.txt"}));
    EXPECT_EQ(g_boxesSeen.size(), 0u);

    SendMessageA(ITEM(IDC_NAME), WM_SETTEXT, 0, (LPARAM)"Mixed 2");
    CLICK(IDC_SAVE);
    std::string after = READ_BYTES(folder + "zelvan.ini");
    EXPECT_NE(after.find("F1=" + folder + shortName + "\r\n"), std::string::npos);
    EXPECT_NE(after.find("F2=" + folder + CAFE_TXT + "\r\n"), std::string::npos);
    EXPECT_EQ(after.find('?'), std::string::npos) << "a lost character was stored";
}

TEST_F(LegacyCodePage, ADialogNameWithLostCharactersIsNoWildcard)
{
    std::string shortName = SHORT_NAME(WIDE(folder) + WIDE(TEST_TXT));
    if (shortName.empty()) GTEST_SKIP() << "the file system gives " << TEST_TXT << " no short name";
    // what the open-file dialog hands back for тест.txt in this code page
    std::vector<std::string> fields = {folder, "????.txt", "Caf\xE9.txt"};
    std::vector<std::wstring> refused;
    EXPECT_TRUE(KEEP_FINDABLE_NAMES(fields, refused));
    EXPECT_EQ(fields, (std::vector<std::string>{folder, shortName, "Caf\xE9.txt"}));
    EXPECT_TRUE(refused.empty());

    // two names that read alike cannot be told apart: left out, named in the box
    MAKE_FILE(WIDE(folder) + WIDE(TOST_TXT));
    fields = {folder + "????.txt"};
    EXPECT_FALSE(KEEP_FINDABLE_NAMES(fields, refused));
    ASSERT_EQ(refused.size(), 1u);
    START_MAIN_WINDOW(folder);
    ANSWER_BOXES_WITH({IDOK});
    REPORT_LOST_NAMES(refused);
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_NE(g_boxesSeen[0].text.find("These files were left out"), std::string::npos);
    EXPECT_NE(g_boxesSeen[0].text.find(folder), std::string::npos) << g_boxesSeen[0].text;
}

} // namespace

// As on a Windows that ignores the manifest's request for UTF-8 (this test
// program is built without it): the program works in the system's code page,
// Windows-1252 here, and a name that page cannot hold never reaches a call
// as a pattern of "?" and is never stored: the file is used by its short
// name, or left out with a message naming it.
#include "harness.h"
#include "cmdline.h"
#include "cmdline_support.h"
#include "collection.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string MARK = "\xEF\xBB\xBF";
const std::string TEST_TXT = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt";   // тест.txt, "????.txt" in the code page
const std::string TOST_TXT = "\xD1\x82\xD0\xBE\xD1\x81\xD1\x82.txt";   // тост.txt, read alike
const std::string CAFE_TXT = "Caf\xC3\xA9.txt";                       // Café.txt, which the code page holds
const std::string NIHON_TXT = "\xE6\x97\xA5\xE6\x9C\xAC.txt";            // 日本.txt, "??.txt" in the code page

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
    EXPECT_EQ(ROW_FIELDS(ROW_FIELD_NAME), (std::vector<std::string>{shortName, "Caf\xE9.txt"}));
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

// A tree added (a drop, Add a folder) reaches a name the code page cannot
// hold by its short name, never as "????.txt", which would match abcd.txt.
TEST_F(LegacyCodePage, ATreeAddedReachesALostNameByItsShortName)
{
    std::string shortName = SHORT_NAME(WIDE(folder) + WIDE(TEST_TXT));
    if (shortName.empty()) GTEST_SKIP() << "the file system gives " << TEST_TXT << " no short name";
    START_MAIN_WINDOW(folder, "[Collection 1]\r\nzvName=Tree\r\n");
    SELECT_SLOT(0);
    ADD_PATHS({folder.substr(0, folder.size() - 1)}, TreeChoices());
    std::vector<std::string> names = ROW_FIELDS(ROW_FIELD_NAME);
    EXPECT_EQ(std::count(names.begin(), names.end(), shortName), 1) << shortName;
    EXPECT_EQ(std::count(names.begin(), names.end(), "Caf\xE9.txt"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "abcd.txt"), 1) << "a lost name matched as a pattern";
    for (const std::string &n : names) EXPECT_EQ(n.find('?'), std::string::npos) << n;
    EXPECT_EQ(g_boxesSeen.size(), 0u);
}

uint64_t WRITTEN(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA d = {};
    if (!GetFileAttributesExW(WIDE(path).c_str(), GetFileExInfoStandard, &d)) return 0;
    return ((uint64_t)d.ftLastWriteTime.dwHighDateTime << 32) | d.ftLastWriteTime.dwLowDateTime;
}

// The command line resolves the stored names as the window does: "????.txt"
// would match abcd.txt and "??.txt" ab.txt as patterns, and "Итог" would
// name the collection Тест, both "????" in this code page.
TEST_F(LegacyCodePage, TheCommandLineStampsTheListedFilesAndNoOther)
{
    WRITE_BYTES(folder + "ab.txt", "ab");
    MAKE_FILE(WIDE(folder) + WIDE(NIHON_TXT));
    bool shortNames = !SHORT_NAME(WIDE(folder) + WIDE(TEST_TXT)).empty() && !SHORT_NAME(WIDE(folder) + WIDE(NIHON_TXT)).empty();
    std::string settings = MARK + "[Collection 1]\r\nzvName=\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82\r\nzvDate=2004 3 17\r\n"
                           "zvTime=5 20 0 0\r\nzvSetC=0\r\nF1=" + folder + TEST_TXT + "\r\nF2=" + folder + CAFE_TXT +
                           "\r\nF3=" + folder + NIHON_TXT + "\r\n";
    WRITE_BYTES(folder + "zelvan.ini", settings);
    std::vector<std::string> decoys = {folder + "abcd.txt", folder + "ab.txt", folder + "xy.txt"};
    std::vector<uint64_t> before;
    for (const std::string &d : decoys) before.push_back(WRITTEN(d));
    uint64_t cafeBefore = WRITTEN(folder + CAFE_TXT);

    COMMAND_RUN run = RUN_IN_PROCESS(folder, "/stamp 1");
    for (size_t i = 0; i < decoys.size(); i++) EXPECT_EQ(WRITTEN(decoys[i]), before[i]) << decoys[i] << " was stamped";
    EXPECT_EQ(run.out.find("abcd"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("abcd"), std::string::npos) << run.err;
    uint64_t stamp = WRITTEN(folder + CAFE_TXT);
    EXPECT_NE(stamp, cafeBefore);
    if (shortNames) {
        EXPECT_EQ(run.exitCode, EXIT_DONE) << run.out << run.err;
        EXPECT_NE(run.out.find("Stamped 3 of 3 files"), std::string::npos) << run.out << run.err;
        EXPECT_EQ(WRITTEN(folder + TEST_TXT), stamp);
        EXPECT_EQ(WRITTEN(folder + NIHON_TXT), stamp);
        COMMAND_RUN check = RUN_IN_PROCESS(folder, "/check 1");
        EXPECT_EQ(check.exitCode, EXIT_DONE) << check.out << check.err;
        EXPECT_NE(check.out.find("All 3 files carry the stamp"), std::string::npos) << check.out;
    } else {
        // Without short names they are left out, named and counted, never guessed at.
        EXPECT_EQ(run.exitCode, EXIT_SOME_FAILED);
        EXPECT_NE(run.err.find("left out"), std::string::npos) << run.err;
        EXPECT_NE(run.out.find("could not be changed"), std::string::npos) << run.out;
    }

    // "Итог" is no collection, whatever the code page makes of it.
    std::string settingsNow = READ_BYTES(folder + "zelvan.ini");
    before = {WRITTEN(folder + CAFE_TXT), WRITTEN(decoys[0])};
    COMMAND_RUN other = RUN_IN_PROCESS(folder, "/stamp \xD0\x98\xD1\x82\xD0\xBE\xD0\xB3 /at \"2010-01-01 00:00\"");
    EXPECT_EQ(other.exitCode, EXIT_BAD_COMMAND) << other.out << other.err;
    EXPECT_NE(other.err.find("unknown collection"), std::string::npos) << other.err;
    EXPECT_EQ(WRITTEN(folder + CAFE_TXT), before[0]);
    EXPECT_EQ(WRITTEN(decoys[0]), before[1]);
    // Its own name, in any script, still picks it.
    COMMAND_RUN byName = RUN_IN_PROCESS(folder, "/check \xD1\x82\xD0\xB5\xD1\x81\xD1\x82");   // тест, lower case
    EXPECT_NE(byName.exitCode, EXIT_BAD_COMMAND) << byName.err;
    EXPECT_EQ(READ_BYTES(folder + "zelvan.ini"), settingsNow);
}

} // namespace

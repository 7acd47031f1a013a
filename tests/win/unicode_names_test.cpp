// Files named in Cyrillic, Greek, CJK and with an emoji, real files on disk:
// a collection of them loads from a settings file in UTF-8 with and without
// a mark, stamps every one, saves their names exactly and adds them through
// the real open-file dialog; a Windows-1252 file of an earlier version loads
// every name and path before and after a save. The files are checked on disk
// through the wide calls, apart from the program's own code page.
#include "harness.h"
#include "cmdline.h"
#include "cmdline_support.h"
#include "dialogs_support.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <objbase.h>
#include <string>
#include <vector>

namespace {

const std::string MARK = "\xEF\xBB\xBF";
// "Папка Φάκελος 日本 😀" and the four names, one with capitals on disk.
const std::string FOLDER_NAME = "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xCE\xA6\xCE\xAC\xCE\xBA\xCE\xB5\xCE\xBB\xCE\xBF\xCF\x82 "
                                "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
const std::vector<std::string> NAMES = {
    "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt",                        // тест.txt
    "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.TXT",                // Ωμέγα.TXT
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",                    // 日本語.txt
    "\xF0\x9F\x98\x80.txt",                                        // 😀.txt
};
// What a lost character would turn "тест.txt" and "😀.txt" into as patterns.
const std::vector<std::string> DECOYS = {"abcd.txt", "xy.txt"};
// The collection's name: "Коллекция Ω 日本 😀".
const std::string COLLECTION = "\xD0\x9A\xD0\xBE\xD0\xBB\xD0\xBB\xD0\xB5\xD0\xBA\xD1\x86\xD0\xB8\xD1\x8F \xCE\xA9 "
                               "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
const char OPEN_TITLE[] = "Press Ctrl or Shift to select multiple files";

std::wstring WIDE(const std::string &utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring w((size_t)(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), &w[0], n);
    return w;
}

// The name as the disk holds it, read through the wide calls.
std::string NAME_ON_DISK(const std::string &path)
{
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(WIDE(path).c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return "(missing)";
    FindClose(h);
    int n = WideCharToMultiByte(CP_UTF8, 0, d.cFileName, -1, nullptr, 0, nullptr, nullptr);
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, d.cFileName, -1, &s[0], n, nullptr, nullptr);
    s.resize((size_t)n - 1);
    return s;
}

uint64_t WRITE_TIME(const std::string &path)
{
    WIN32_FILE_ATTRIBUTE_DATA a = {};
    if (!GetFileAttributesExW(WIDE(path).c_str(), GetFileExInfoStandard, &a)) return 0;
    return (uint64_t)a.ftLastWriteTime.dwHighDateTime << 32 | a.ftLastWriteTime.dwLowDateTime;
}

std::vector<std::string> ROW_FIELDS(int field)
{
    std::vector<std::string> v;
    for (int32_t i = 0; i < g_fileCount; i++) v.emplace_back(ROW_FIELD(g_fileRows[(size_t)i], field));
    return v;
}

class UnicodeNames : public ::testing::Test {
protected:
    std::string base, folder, ini;

    void SetUp() override
    {
        ASSERT_EQ(GetACP(), (UINT)CP_UTF8) << "the manifest asks for the UTF-8 code page";
        base = NEW_TEST_FOLDER();
        folder = base + FOLDER_NAME + "\\";
        ini = base + "zelvan.ini";
        ASSERT_TRUE(CreateDirectoryW(WIDE(folder).c_str(), nullptr)) << "the test needs LANG=C.UTF-8 under Wine";
        for (const std::string &n : NAMES) WRITE_BYTES(folder + n, n);
        for (const std::string &n : DECOYS) WRITE_BYTES(folder + n, n);
        for (const std::string &n : NAMES) ASSERT_EQ(NAME_ON_DISK(folder + n), n);
    }

    void TearDown() override { CLOSE_MAIN_WINDOW(); }

    // [Collection 1] with the four files, the first two named in another case.
    std::string SETTINGS_TEXT()
    {
        std::string s = "[Collection 1]\r\nzvName=" + COLLECTION + "\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=0\r\n";
        const std::string stored[] = {"\xD0\xA2\xD0\x95\xD0\xA1\xD0\xA2.txt",   // ТЕСТ.txt
                                      "\xCF\x89\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1.txt", NAMES[2], NAMES[3]};  // ωμέγα.txt
        for (int i = 0; i < 4; i++) s += "F" + std::to_string(i + 1) + "=" + folder + stored[i] + "\r\n";
        return s;
    }
};

TEST_F(UnicodeNames, ACollectionInUtf8WithAndWithoutAMarkLoadsStampsAndSavesEveryName)
{
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "with a mark" : "without a mark");
        std::string before = (marked ? MARK : "") + SETTINGS_TEXT();
        START_MAIN_WINDOW(base, before.c_str());
        EXPECT_EQ(SLOT_ENTRY(0), COLLECTION);
        SELECT_SLOT(0);
        EXPECT_EQ(TEXT_OF(IDC_NAME), COLLECTION);
        // every row, with the name's letter case as on disk, no decoy
        EXPECT_EQ(ROW_FIELDS(ROW_FIELD_NAME), NAMES);
        EXPECT_EQ(ROW_FIELDS(ROW_FIELD_FOLDER), std::vector<std::string>(4, folder));

        FILETIME stamp;
        ASSERT_NE(LOCAL_STAMP_TO_FILETIME(MAKE_TIME(2004, 3, 17, 5, 20), stamp), 0);
        uint64_t want = (uint64_t)stamp.dwHighDateTime << 32 | stamp.dwLowDateTime;
        for (const std::string &n : NAMES) ASSERT_NE(WRITE_TIME(folder + n), want);
        uint64_t decoyTime = WRITE_TIME(folder + DECOYS[0]);
        ANSWER_BOXES_WITH({IDYES});
        STAMP_COLLECTION();
        PUMP();
        for (const std::string &n : NAMES) EXPECT_EQ(WRITE_TIME(folder + n), want) << n;
        EXPECT_EQ(WRITE_TIME(folder + DECOYS[0]), decoyTime);
        EXPECT_EQ(ROW_FIELDS(ROW_FIELD_NAME), NAMES) << "after the reload";

        // A save keeps the names exactly (the rows give the disk's case) and
        // marks a file that had no mark.
        SendMessageA(ITEM(IDC_NAME), WM_SETTEXT, 0, (LPARAM)(COLLECTION + " 2").c_str());
        CLICK(IDC_SAVE);
        std::string after = READ_BYTES(ini);
        EXPECT_EQ(after.compare(0, 3, MARK), 0);
        EXPECT_NE(after.find("zvName=" + COLLECTION + " 2\r\n"), std::string::npos);
        for (int i = 0; i < 4; i++)
            EXPECT_NE(after.find("F" + std::to_string(i + 1) + "=" + folder + NAMES[(size_t)i] + "\r\n"), std::string::npos)
                << NAMES[(size_t)i];
        EXPECT_EQ(after.find('?'), std::string::npos);
        CLOSE_MAIN_WINDOW();

        START_MAIN_WINDOW(base);
        EXPECT_EQ(SLOT_ENTRY(0), COLLECTION + " 2");
        SELECT_SLOT(0);
        EXPECT_EQ(ROW_FIELDS(ROW_FIELD_NAME), NAMES);
        CLOSE_MAIN_WINDOW();
        for (const std::string &n : NAMES) WRITE_BYTES(folder + n, n);   // new write times for the next round
    }
}

TEST_F(UnicodeNames, AWindows1252FileOfAnEarlierVersionLoadsTheSameBeforeAndAfterASave)
{
    // C:\Café\Résumé.txt under the test's folder, and a name "Résumé été"
    std::string cafe = base + "Caf\xC3\xA9\\";
    ASSERT_TRUE(CreateDirectoryW(WIDE(cafe).c_str(), nullptr));
    WRITE_BYTES(cafe + "R\xC3\xA9sum\xC3\xA9.txt", "cv");
    std::string legacy = "[Collection 1]\r\nzvName=R\xE9sum\xE9 \xE9t\xE9\r\nF1=" + base + "Caf\xE9\\R\xE9sum\xE9.txt\r\n"
                         "[Collection 2]\r\nzvName=Na\xEFve \x80 \xA9\r\n";
    START_MAIN_WINDOW(base, legacy.c_str());
    EXPECT_EQ(SLOT_ENTRY(0), "R\xC3\xA9sum\xC3\xA9 \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(SLOT_ENTRY(1), "Na\xC3\xAFve \xE2\x82\xAC \xC2\xA9");
    SELECT_SLOT(0);
    EXPECT_EQ(ROW_FIELDS(ROW_FIELD_NAME), std::vector<std::string>{"R\xC3\xA9sum\xC3\xA9.txt"});
    EXPECT_EQ(ROW_FIELDS(ROW_FIELD_FOLDER), std::vector<std::string>{cafe});
    EXPECT_EQ(READ_BYTES(ini), legacy) << "loading changed the file";

    CLICK(IDC_NOW);
    CLICK(IDC_SAVE);
    std::string after = READ_BYTES(ini);
    EXPECT_EQ(after.compare(0, 3, MARK), 0) << "saved as UTF-8 behind a mark";
    EXPECT_NE(after.find("zvName=Na\xC3\xAFve \xE2\x82\xAC \xC2\xA9\r\n"), std::string::npos) << "the other slot's line keeps its text";
    CLOSE_MAIN_WINDOW();

    START_MAIN_WINDOW(base);
    EXPECT_EQ(SLOT_ENTRY(0), "R\xC3\xA9sum\xC3\xA9 \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(SLOT_ENTRY(1), "Na\xC3\xAFve \xE2\x82\xAC \xC2\xA9");
    SELECT_SLOT(0);
    EXPECT_EQ(ROW_FIELDS(ROW_FIELD_FOLDER), std::vector<std::string>{cafe});
    EXPECT_EQ(ROW_FIELDS(ROW_FIELD_NAME), std::vector<std::string>{"R\xC3\xA9sum\xC3\xA9.txt"});
}

TEST_F(UnicodeNames, AddFilesThroughTheOpenDialogAddsThePickedNamesAndNoOthers)
{
    CoInitialize(nullptr);
    START_MAIN_WINDOW(base);
    SELECT_SLOT(0);
    ASSERT_TRUE(SetCurrentDirectoryW(WIDE(folder).c_str()));   // the dialog opens there
    std::wstring picked;
    for (const std::string &n : NAMES) picked += (picked.empty() ? L"\"" : L" \"") + WIDE(n) + L"\"";
    std::vector<DIALOG_STEP> steps = {WAIT_TICKS(2),
                                      [&](HWND dlg) {   // the names put into the box as a paste does
                                          HWND box = NAME_EDIT(dlg);
                                          return box && SendMessageW(box, WM_SETTEXT, 0, (LPARAM)picked.c_str());
                                      },
                                      POST_COMMAND(IDOK)};
    DRIVE_RESULT r = DRIVE_MODAL(OPEN_TITLE, steps, [] { ADD_FILES(g_hDlg); });
    PUMP();
    ASSERT_TRUE(r.dialog);
    EXPECT_FALSE(r.timedOut);
    std::vector<std::string> names = ROW_FIELDS(ROW_FIELD_NAME), sorted = NAMES;
    std::sort(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(ROW_FIELDS(ROW_FIELD_FOLDER), std::vector<std::string>(names.size(), folder));
    SetCurrentDirectoryW(WIDE(base).c_str());
    CLOSE_MAIN_WINDOW();
    CoUninitialize();
}

// On the command line a name is picked as the file holds it, letter case
// and Unicode normal form aside: "Café" typed as one character or as "e"
// and a combining accent is one name, so two such slots are ambiguous.
TEST_F(UnicodeNames, TheCommandLinePicksANameInAnyCaseAndNormalForm)
{
    const std::string CAFE_ONE = "Caf\xC3\xA9", CAFE_TWO = "Cafe\xCC\x81";   // é, e + U+0301
    const std::string GROESSE = "Gr\xC3\xB6\xC3\x9F" "e", GROESSE_LOWER_DECOMPOSED = "gro\xCC\x88\xC3\x9F" "e";
    std::string s = SETTINGS_TEXT() + "[Collection 3]\r\nzvName=" + CAFE_ONE + "\r\n[Collection 4]\r\nzvName=" + CAFE_TWO +
                    "\r\n[Collection 5]\r\nzvName=" + GROESSE + "\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\n";
    WRITE_BYTES(ini, MARK + s);
    struct {
        std::string name;
        int exitCode;
        const char *said;
    } CASES[] = {
        {CAFE_ONE, EXIT_BAD_COMMAND, "slots 3 and 4"},
        {CAFE_TWO, EXIT_BAD_COMMAND, "slots 3 and 4"},
        {GROESSE_LOWER_DECOMPOSED, EXIT_DONE, "All 0 files carry the stamp"},
        {COLLECTION, EXIT_SOME_FAILED, "4 files differ"},
        {"Gro\xC3\xA9" "e", EXIT_BAD_COMMAND, "unknown collection"},
    };
    for (const auto &c : CASES) {
        COMMAND_RUN run = RUN_IN_PROCESS(base, "/check \"" + c.name + "\"");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << c.name << ": " << run.out << run.err;
    }
}

} // namespace

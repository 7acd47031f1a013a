// Rows built from real directory entries in a scratch folder: the name as the
// entry spells it, sizes past 32 bits, attribute letters, the modified text in
// the zone rules of the file's own date, and the searches that find nothing.
#include "harness.h"
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>
#include "../../core/filelist.h"
#include "../../core/filerow_win.h"

namespace {

// Each test works in a scratch folder of its own. Rows go into the globals g_fileRows and
// g_fileCount, which outlive a test, so the list is reset both before and after each one; that is
// what lets the tests expect their first row at index 0.
class FileRowTest : public ::testing::Test {
protected:
    std::string dir;   // ends in "\"

    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        // The process id keeps test programs running side by side apart, the test name keeps tests
        // within one process apart.
        dir = std::string(temp) + "rows" + std::to_string(GetCurrentProcessId()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        // Creation fails if the folder exists already, so leftovers stop the test here instead of
        // turning up in a wildcard search.
        ASSERT_TRUE(CreateDirectoryA(dir.c_str(), NULL)) << dir;
        RESET_FILE_LIST();
    }

    void TearDown() override
    {
        REMOVE_TREE(dir);
        RESET_FILE_LIST();
    }

    std::string MAKE_FILE(const std::string &name, uint64_t size = 0) { return MAKE_SIZED_FILE(dir + name, size); }

    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // string does not allow.
    std::string MAKE_FOLDER(const std::string &name)
    {
        std::string path = dir + name;
        EXPECT_TRUE(CreateDirectoryA(path.c_str(), NULL)) << path;
        return path;
    }

    // Takes the time as UTC, since SystemTimeToFileTime applies no zone. A failed ASSERT leaves
    // only this helper, not the calling test.
    void SET_WRITE_TIME(const std::string &path, const SYSTEMTIME &utc)
    {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, NULL, OPEN_EXISTING, 0,
                               NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // Not fatal, so that the handle is closed even when the call fails.
        EXPECT_TRUE(SetFileTime(h, NULL, NULL, &ft));
        CloseHandle(h);
    }

    // Fields count from 1: name, folder, size, modified, attributes.
    std::string FIELD(int row, int n) { return std::string(ROW_FIELD(g_fileRows[row], n)); }
};

TEST_F(FileRowTest, NameComesFromTheDirectoryEntry)
{
    MAKE_FILE("app.exe", 3);
    // Folder in other letters too: it is kept as passed, the name as the disk spells it.
    std::string folder = dir;
    CharUpperA(&folder[0]);
    ADD_FILE_ROW(folder, "APP.EXE");
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(FIELD(0, 1), "app.exe");
    EXPECT_EQ(FIELD(0, 2), folder);
    // The size text starts with a blank, so 3 bytes read " 3".
    EXPECT_EQ(FIELD(0, 3), " 3");
}

TEST_F(FileRowTest, WildcardGivesTheFirstMatchUnderItsOwnName)
{
    MAKE_FILE("one.txt");
    MAKE_FILE("two.txt");
    MAKE_FILE("three.dat");
    ADD_FILE_ROW(dir, "*.txt");
    ASSERT_EQ(g_fileCount, 1);
    std::string name = FIELD(0, 1);
    // Which match comes first is up to the file system, so either name will do.
    EXPECT_TRUE(name == "one.txt" || name == "two.txt") << name;
    EXPECT_EQ(ROW_PATH(g_fileRows[0]), dir + name);

    ADD_FILE_ROW(dir, "thr??.dat");
    ASSERT_EQ(g_fileCount, 2);
    EXPECT_EQ(FIELD(1, 1), "three.dat");
}

TEST_F(FileRowTest, FolderGivesARowOfItsOwn)
{
    MAKE_FOLDER("sub");
    ADD_FILE_ROW(dir, "sub");
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(FIELD(0, 1), "sub");
    EXPECT_EQ(FIELD(0, 3), "");   // a folder has no size of its own
    // An empty field passes as well, because the file system decides which bits a new folder gets.
    // Any letter outside the set, such as one for the folder itself, would fail.
    EXPECT_EQ(FIELD(0, 5).find_first_not_of("RHSAT"), std::string::npos) << FIELD(0, 5);
}

TEST_F(FileRowTest, FolderWithTheArchiveBitShowsA)
{
    std::string sub = MAKE_FOLDER("sub");
    SetFileAttributesA(sub.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    if (GetFileAttributesA(sub.c_str()) != (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE))
        GTEST_SKIP() << "this file system does not keep the archive bit on a folder";
    ADD_FILE_ROW(dir, "sub");
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(FIELD(0, 5), "A");
}

TEST_F(FileRowTest, SearchesThatFindNothingAddNoRow)
{
    MAKE_FOLDER("sub");
    MAKE_FILE("here.txt");
    ADD_FILE_ROW(dir, "missing.txt");
    // here.txt exists in the scratch folder, so only the missing folder can make this search fail.
    ADD_FILE_ROW(dir + "nofolder\\", "here.txt");
    ADD_FILE_ROW(dir + "sub\\", "");   // a stored value ending in "\"
    ADD_FILE_ROW(dir, "*.none");
    EXPECT_EQ(g_fileCount, 0);
    // An empty list still holds one empty string, so the number of rows is g_fileCount and not the
    // size of g_fileRows.
    ASSERT_EQ(g_fileRows.size(), 1u);
    EXPECT_EQ(g_fileRows[0], "");
}

TEST_F(FileRowTest, SizesPast32Bits)
{
    struct Case { const char *name; uint64_t size; const char *field; };
    // The last two sizes are 2^32 and 2^32 + 5. Their low 32 bits alone would read 0 and 5, so a
    // row that dropped the high half shows up at once.
    static const Case CASES[] = {
        { "empty.bin", 0, " 0" },
        { "small.bin", 12345, " 12345" },
        { "four.bin", 4294967296ull, " 4294967296" },
        { "fourplus.bin", 4294967301ull, " 4294967301" },
    };
    for (const Case &c : CASES) {
        MAKE_FILE(c.name, c.size);
        // Rows pile up over the loop, so the count before the add is the index of the new row.
        int32_t before = g_fileCount;
        ADD_FILE_ROW(dir, c.name);
        ASSERT_EQ(g_fileCount, before + 1) << c.name;
        EXPECT_EQ(FIELD(before, 3), c.field) << c.name;
    }
    // The sum itself needs more than 32 bits: 8589946942, to which empty.bin adds nothing.
    EXPECT_EQ(TOTAL_SIZE(), 12345LL + 4294967296LL + 4294967301LL);
}

// Every case carries the archive bit: Wine reports it on every file whatever was set.
TEST_F(FileRowTest, AttributeLetters)
{
    struct Case { const char *name; DWORD set; const char *letters; };
    static const Case CASES[] = {
        { "archive.txt", FILE_ATTRIBUTE_ARCHIVE, "A" },
        { "readonly.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, "RA" },
        { "rha.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
          "RHA" },
        { "hsa.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
          "HSA" },
        { "rhsa.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
          FILE_ATTRIBUTE_ARCHIVE, "RHSA" },
    };
    for (const Case &c : CASES) {
        std::string path = MAKE_FILE(c.name);
        // Wine keeps H and S beside the file, which needs a writable file for
        // an owner who is not root: set them before R.
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.set & ~FILE_ATTRIBUTE_READONLY)) << c.name;
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.set)) << c.name;
        // Reads the bits back first, so that wrong letters below point to the row and not to the
        // file system.
        ASSERT_EQ(GetFileAttributesA(path.c_str()), c.set) << c.name;
        int32_t before = g_fileCount;
        ADD_FILE_ROW(dir, c.name);
        ASSERT_EQ(g_fileCount, before + 1) << c.name;
        EXPECT_EQ(FIELD(before, 5), c.letters) << c.name;
    }
}

// Bits that only some file systems keep: probed first, skipped where not kept.
TEST_F(FileRowTest, NormalFileHasNoLettersAndItsRowEndsWithATab)
{
    std::string path = MAKE_FILE("normal.txt");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    if (GetFileAttributesA(path.c_str()) != FILE_ATTRIBUTE_NORMAL)
        GTEST_SKIP() << "this file system sets the archive bit on every file";
    ADD_FILE_ROW(dir, "normal.txt");
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(FIELD(0, 5), "");
    // The attributes are the last field: when they are empty, the tab before them is the last
    // character of the row.
    EXPECT_EQ(g_fileRows[0].back(), '\t');
}

TEST_F(FileRowTest, TemporaryFileShowsT)
{
    std::string path = MAKE_FILE("temp.txt");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE));
    if (GetFileAttributesA(path.c_str()) != (FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_ARCHIVE))
        GTEST_SKIP() << "this file system does not keep the temporary bit";
    ADD_FILE_ROW(dir, "temp.txt");
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(FIELD(0, 5), "AT");
}

TEST_F(FileRowTest, DateAndTimeAreSeparatedByTwoBlanks)
{
    MAKE_FILE("stamp.txt");
    ADD_FILE_ROW(dir, "stamp.txt");
    ASSERT_EQ(g_fileCount, 1);
    std::string modified = FIELD(0, 4);
    size_t gap = modified.find("  ");
    ASSERT_NE(gap, std::string::npos) << modified;
    EXPECT_GT(gap, 0u) << modified;
    // If nothing followed the gap, this would read the string's closing null and pass; the next
    // check catches that case.
    EXPECT_NE(modified[gap + 2], ' ') << modified;
    EXPECT_LT(gap + 2, modified.size()) << modified;
    EXPECT_EQ(modified.find("  ", gap + 2), std::string::npos) << modified;
}

TEST_F(FileRowTest, LongPathIsCutTo259Characters)
{
    // Folder and name make 300 characters together. With a folder of 60, the name has 240 and the
    // cut one 199, and only the cut one exists on disk, so a row proves that the search used the
    // shortened path.
    std::string name(300 - dir.size(), 'n');
    // The search sees only the first 259 characters of folder and name.
    std::string cut = name.substr(0, 259 - dir.size());
    MAKE_FILE(cut);
    ADD_FILE_ROW(dir, name);
    ASSERT_EQ(g_fileCount, 1);
    EXPECT_EQ(FIELD(0, 1), cut);
    EXPECT_EQ(FIELD(0, 2), dir);
}

TEST_F(FileRowTest, UnreadableTimeGivesEmptyParts)
{
    // With its top bit set, this value is beyond what FileTimeToSystemTime accepts. Date and time
    // both come out empty and only the two blanks between them remain.
    FILETIME ft = { 0xFFFFFFFFu, 0xFFFFFFFFu };
    EXPECT_EQ(FILE_TIME_TEXT(ft), "  ");
}

// Formats a local time the way the row should show it.
std::string EXPECTED_TEXT(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    char d[64] = "", h[64] = "";
    // The short date follows the locale, so the expected text is formatted by the system instead
    // of being written out in the cases.
    GetDateFormatA(0, DATE_SHORTDATE, &t, NULL, d, 64);
    GetTimeFormatA(0, TIME_NOSECONDS | TIME_FORCE24HOURFORMAT, &t, NULL, h, 64);
    return std::string(d) + "  " + h;
}

bool ZONE_IS_BERLIN()
{
    TIME_ZONE_INFORMATION tz;
    GetTimeZoneInformation(&tz);
    // Bias is in minutes and is added to local time to get UTC, so UTC+1 is -60 and summer takes
    // off another 60. Any zone with these offsets and change months passes.
    return tz.Bias == -60 && tz.StandardBias == 0 && tz.DaylightBias == -60 &&
           tz.DaylightDate.wMonth == 3 && tz.StandardDate.wMonth == 10;
}

TEST_F(FileRowTest, WinterAndSummerShowTheirOwnLocalHour)
{
    if (!ZONE_IS_BERLIN())
        GTEST_SKIP() << "needs TZ=Europe/Berlin (UTC+1, summer UTC+2)";

    // Both fall across midnight, so the local date moves on too. Whatever the
    // season the test runs in, one of them differs from today's offset.
    struct Case { const char *name; SYSTEMTIME utc; WORD y, mo, d, h, mi; const char *clock; };
    // The third number of each SYSTEMTIME is the day of the week, which the conversion ignores. In
    // 2021 the clocks changed at 1:00 UTC on 28 March and 31 October. So lastday, 23:15 UTC on the
    // 30th, is still UTC+2 and shows 1:15 on the 31st; firstday, 1:15 UTC, is 15 minutes into
    // summer time and shows 3:15.
    const Case CASES[] = {
        { "winter.txt", { 2021, 1, 0, 15, 23, 30, 0, 0 }, 2021, 1, 16, 0, 30, "0:30" },
        { "summer.txt", { 2021, 7, 0, 15, 22, 30, 0, 0 }, 2021, 7, 16, 0, 30, "0:30" },
        { "lastday.txt", { 2021, 10, 0, 30, 23, 15, 0, 0 }, 2021, 10, 31, 1, 15, "1:15" },
        { "firstday.txt", { 2021, 3, 0, 28, 1, 15, 0, 0 }, 2021, 3, 28, 3, 15, "3:15" },
    };
    for (const Case &c : CASES) {
        std::string path = MAKE_FILE(c.name);
        // Must come before the row is added, which takes its text from the time the file has then.
        SET_WRITE_TIME(path, c.utc);
        int32_t before = g_fileCount;
        ADD_FILE_ROW(dir, c.name);
        ASSERT_EQ(g_fileCount, before + 1);
        std::string modified = FIELD(before, 4);
        EXPECT_EQ(modified, EXPECTED_TEXT(c.y, c.mo, c.d, c.h, c.mi)) << c.name;
        size_t gap = modified.find("  ");
        ASSERT_NE(gap, std::string::npos);
        // Searching from the gap keeps the date from matching by chance. "0:30" is also found in
        // "00:30", so a leading zero does no harm.
        EXPECT_NE(modified.find(c.clock, gap), std::string::npos) << c.name << ": " << modified;
    }
}

} // namespace

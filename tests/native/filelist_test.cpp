// The file list: row fields, paths, total size, attribute letters, sort keys,
// the header-click sort and row removal.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>
#include "../../core/filelist.h"

namespace {

std::string ROW(const char *name, const char *folder, uint64_t size, const char *modified = "",
                const char *attributes = "")
{
    return MAKE_FILE_ROW(name, folder, size, modified, attributes);
}

void FILL(const std::vector<std::string> &rows)
{
    RESET_FILE_LIST();
    for (const std::string &r : rows)
        ASSERT_EQ(APPEND_FILE_ROW(r), 1);
}

std::vector<std::string> FIELDS_OF_ROWS(int field)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < g_fileCount; i++)
        out.emplace_back(ROW_FIELD(g_fileRows[(size_t)i], field));
    return out;
}

TEST(FileRow, GoldenText)
{
    EXPECT_EQ(ROW("app.exe", "C:\\Work\\", 12345, "17.03.2004  14:30", "RHA"),
              "app.exe\tC:\\Work\\\t 12345\t17.03.2004  14:30\tRHA");
    EXPECT_EQ(ROW("empty.txt", "C:\\", 0, "x", ""), "empty.txt\tC:\\\t 0\tx\t");
    EXPECT_EQ(ROW("big", "D:\\", 4294967296ull), "big\tD:\\\t 4294967296\t\t");
    // From 10^15 bytes the size takes the exponent form of 15 significant digits.
    EXPECT_EQ(ROW_FIELD(ROW("huge", "D:\\", 1234567890123456ull), 3), " 1.23456789012346E+15");
    // A folder has no size of its own: the field is empty.
    EXPECT_EQ(MAKE_FOLDER_ROW("bin", "C:\\Work\\", "x", "A"), "bin\tC:\\Work\\\t\tx\tA");
}

TEST(FileRow, Fields)
{
    struct Case { const char *row; int n; const char *field; };
    static const Case CASES[] = {
        { "a\tb\\\t 1\tm\tRA", 1, "a" },
        { "a\tb\\\t 1\tm\tRA", 2, "b\\" },
        { "a\tb\\\t 1\tm\tRA", 3, " 1" },
        { "a\tb\\\t 1\tm\tRA", 4, "m" },
        { "a\tb\\\t 1\tm\tRA", 5, "RA" },
        { "a\tb\\\t 1\tm\t", 5, "" },           // no attributes: the row ends with a tab
        { "a\tb\\", 3, "" },                    // a field that does not exist
        { "a\tb\\", 5, "" },
        { "", 1, "" },
        { "\t\t\t\t", 2, "" },
        { "a\tb\\\t 1\tm\tRA", 0, "" },
        { "a\tb\\\t 1\tm\tRA", 6, "" },
    };
    for (const Case &c : CASES)
        EXPECT_EQ(ROW_FIELD(c.row, c.n), c.field) << "row \"" << c.row << "\" field " << c.n;
}

TEST(FileRow, PathIsFolderThenName)
{
    EXPECT_EQ(ROW_PATH(ROW("app.exe", "C:\\Work\\", 1)), "C:\\Work\\app.exe");
    EXPECT_EQ(ROW_PATH(ROW("", "C:\\Work\\", 1)), "C:\\Work\\");
    EXPECT_EQ(ROW_PATH("name only"), "name only");
}

TEST(FileRow, PathSplitsAtItsLastBackslash)
{
    struct Case { const char *path; bool split; const char *folder, *name; };
    static const Case CASES[] = {
        { "C:\\Work\\app.exe", true, "C:\\Work\\", "app.exe" },
        { "C:\\app.exe", true, "C:\\", "app.exe" },
        { "C:\\Work\\", true, "C:\\Work\\", "" },
        { "\\\\server\\share\\a b.txt", true, "\\\\server\\share\\", "a b.txt" },
        { "app.exe", false, "kept", "kept" },
        { "", false, "kept", "kept" },
    };
    for (const Case &c : CASES) {
        std::string folder = "kept", name = "kept";
        EXPECT_EQ(SPLIT_AT_LAST_BACKSLASH(c.path, folder, name), c.split) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
}

TEST(FileRow, AttributeLetters)
{
    struct Case { uint32_t bits; const char *text; };
    static const Case CASES[] = {
        { 0, "" },
        { 1, "R" },
        { 2, "H" },
        { 4, "S" },
        { 32, "A" },
        { 256, "T" },
        { 1 | 2 | 32, "RHA" },
        { 1 | 2 | 4 | 32 | 256, "RHSAT" },
        { 256 | 1, "RT" },
        { 16, "" },            // folder
        { 16 | 32, "A" },      // folder with the archive bit
        { 128, "" },           // normal
        { 8 | 64 | 512 | 1024 | 2048 | 4096 | 8192 | 16384, "" },
        { 0xFFFFFFFFu, "RHSAT" },
    };
    for (const Case &c : CASES)
        EXPECT_EQ(ATTRIBUTE_TEXT(c.bits), c.text) << "bits " << c.bits;
}

TEST(FileList, ResetLeavesOneEmptyElement)
{
    FILL({ ROW("a", "C:\\", 1), ROW("b", "C:\\", 2) });
    RESET_FILE_LIST();
    EXPECT_EQ(g_fileCount, 0);
    ASSERT_EQ(g_fileRows.size(), 1u);
    EXPECT_EQ(g_fileRows[0], "");
}

TEST(FileList, AppendKeepsOrderAndDuplicates)
{
    std::string r = ROW("same.txt", "C:\\W\\", 5);
    FILL({ r, ROW("other", "C:\\W\\", 6), r });
    EXPECT_EQ(g_fileCount, 3);
    EXPECT_EQ(g_fileRows[0], r);
    EXPECT_EQ(g_fileRows[2], r);
    EXPECT_GE(g_fileRows.size(), 3u);
}

TEST(FileList, TotalIsExactBeyond32Bits)
{
    FILL({ ROW("a", "C:\\", 1000000000), ROW("b", "C:\\", 1000000000),
           ROW("c", "C:\\", 1000000000) });
    EXPECT_EQ(TOTAL_SIZE(), 3000000000LL);

    FILL({ ROW("a", "C:\\", 4294967296ull), ROW("b", "C:\\", 0), ROW("c", "C:\\", 7) });
    EXPECT_EQ(TOTAL_SIZE(), 4294967303LL);

    RESET_FILE_LIST();
    EXPECT_EQ(TOTAL_SIZE(), 0);
}

TEST(FileList, TotalCountsOnlyTheRows)
{
    FILL({ ROW("a", "C:\\", 10), ROW("b", "C:\\", 20) });
    REMOVE_MARKED_ROWS({ 0, 1 });
    // The array may keep elements past the rows; they are not counted.
    g_fileRows.resize(3, ROW("ghost", "C:\\", 999));
    EXPECT_EQ(TOTAL_SIZE(), 10);
}

TEST(FileList, SortKeys)
{
    struct Case { const char *row; int field; const char *key; };
    static const Case CASES[] = {
        { "Name.TXT\tC:\\A\\\t 10\tm\tRA", 1, "Name.TXT" },   // letters are not changed in the key
        { "Name.TXT\tC:\\A\\\t 10\tm\tRA", 2, "C:\\A\\" },
        { "Name.TXT\tC:\\A\\\t 10\tm\tRA", 4, "m" },
        { "Name.TXT\tC:\\A\\\t 10\tm\tRA", 5, "RA" },
        { "n\tf\\\t 10\tm\t", 3, "          10" },
        { "n\tf\\\t 0\tm\t", 3, "           0" },
        { "n\tf\\\t 9999999999\tm\t", 3, "  9999999999" },   // 11 characters: 1 blank added
        { "n\tf\\\t 10000000000\tm\t", 3, "  10000000000" }, // 12 characters: still 1 blank
        { "n\tf\\\t 1E+15\tm\t", 3, "       1E+15" },
        { "n\tf\\\t\tm\t", 3, "            " },
        { "n\tf\\", 3, "            " },
    };
    for (const Case &c : CASES)
        EXPECT_EQ(SORT_KEY(c.row, c.field), c.key) << "row \"" << c.row << "\" field " << c.field;
}

TEST(FileListSort, SizesDescendingThenAscending)
{
    FILL({ ROW("ten", "C:\\", 10), ROW("two", "C:\\", 2), ROW("three hundred", "C:\\", 300) });
    SORT_ROWS(3, true);
    EXPECT_EQ(FIELDS_OF_ROWS(3), (std::vector<std::string>{ " 300", " 10", " 2" }));
    SORT_ROWS(3, false);
    EXPECT_EQ(FIELDS_OF_ROWS(3), (std::vector<std::string>{ " 2", " 10", " 300" }));
    // Rows move with their keys.
    EXPECT_EQ(FIELDS_OF_ROWS(1), (std::vector<std::string>{ "two", "ten", "three hundred" }));
    // A folder's empty size comes before every size, and adds nothing to the total.
    FILL({ ROW("ten", "C:\\", 10), MAKE_FOLDER_ROW("bin", "C:\\", "", ""), ROW("zero", "C:\\", 0) });
    SORT_ROWS(3, false);
    EXPECT_EQ(FIELDS_OF_ROWS(1), (std::vector<std::string>{ "bin", "zero", "ten" }));
    EXPECT_EQ(TOTAL_SIZE(), 10);
}

TEST(FileListSort, SizesFromTenDigitsUpSortAsText)
{
    FILL({ ROW("a", "C:\\", 10000000000ull), ROW("b", "C:\\", 9999999999ull),
           ROW("c", "C:\\", 5) });
    SORT_ROWS(3, false);
    // The 12-character field of 10^10 gets a longer key that comes before 9999999999.
    EXPECT_EQ(FIELDS_OF_ROWS(1), (std::vector<std::string>{ "c", "a", "b" }));
}

TEST(FileListSort, ModifiedSortsAsText)
{
    FILL({ ROW("a", "C:\\", 1, "15.12.2003  10:00"), ROW("b", "C:\\", 1, "02.01.2004  10:00") });
    SORT_ROWS(4, false);
    EXPECT_EQ(FIELDS_OF_ROWS(4),
              (std::vector<std::string>{ "02.01.2004  10:00", "15.12.2003  10:00" }));
}

TEST(FileListSort, KeyComparison)
{
    // Only a-z are raised; bytes above 127 compare unsigned; a prefix comes first.
    FILL({ ROW("\xE9t\xE9", "C:\\", 1), ROW("zeta", "C:\\", 1), ROW("Alpha", "C:\\", 1),
           ROW("_under", "C:\\", 1), ROW("alp", "C:\\", 1), ROW("\xC9T\xC9", "C:\\", 1) });
    SORT_ROWS(1, false);
    // '_' (95) lies between 'Z' (90) and 'a' (97): after every raised letter.
    EXPECT_EQ(FIELDS_OF_ROWS(1), (std::vector<std::string>{ "alp", "Alpha", "zeta", "_under",
                                                             "\xC9T\xC9", "\xE9t\xE9" }));
}

// Names equal but for letter case have equal keys; the quicksort is not stable.
// Worked through by hand, ascending, keys B.TXT README A.TXT README:
//   partition 0..3, pivot README (index 1): i stops at 1, j at 3, swap 1/3;
//     i runs to 3, j stays 2: split into 0..2 (3..3 is done).
//   partition 0..2, pivot README (index 1): i 1, j 2, swap 1/2 -> 0..1.
//   partition 0..1, pivot B.TXT (index 0): i 0, j 1, swap 0/1.
// giving a.txt b.txt README.TXT(B) readme.txt(A).
TEST(FileListSort, EqualKeysFollowThePartitionSteps)
{
    const std::vector<std::string> start = {
        ROW("b.txt", "C:\\1\\", 1), ROW("readme.txt", "C:\\A\\", 1),
        ROW("a.txt", "C:\\2\\", 1), ROW("README.TXT", "C:\\B\\", 1),
    };
    FILL(start);
    SORT_ROWS(1, false);
    EXPECT_EQ(ROW_PATHS(), (std::vector<std::string>{ "C:\\2\\a.txt", "C:\\1\\b.txt",
                                                          "C:\\B\\README.TXT",
                                                          "C:\\A\\readme.txt" }));

    // Descending from the same start:
    //   partition 0..3, pivot README: i 0, j 3, swap 0/3; then i 1, j falls to 1,
    //     i == j, step on: i 2, j 0 -> only 2..3.
    //   partition 2..3, pivot A.TXT (index 2): swap 2/3.
    FILL(start);
    SORT_ROWS(1, true);
    EXPECT_EQ(ROW_PATHS(), (std::vector<std::string>{ "C:\\B\\README.TXT",
                                                          "C:\\A\\readme.txt", "C:\\1\\b.txt",
                                                          "C:\\2\\a.txt" }));
}

TEST(FileListSort, ShortListsAndFieldsBeyondTheRow)
{
    RESET_FILE_LIST();
    SORT_ROWS(1, true);
    EXPECT_EQ(g_fileCount, 0);

    FILL({ ROW("only", "C:\\", 1) });
    SORT_ROWS(3, false);
    EXPECT_EQ(g_fileRows[0], ROW("only", "C:\\", 1));

    // Elements past the rows are never moved into them.
    FILL({ ROW("b", "C:\\", 1), ROW("a", "C:\\", 1) });
    g_fileRows.resize(4, "zz ghost");
    SORT_ROWS(1, false);
    EXPECT_EQ(FIELDS_OF_ROWS(1), (std::vector<std::string>{ "a", "b" }));
    EXPECT_EQ(g_fileRows[2], "zz ghost");
}

TEST(FileListSort, MarksMoveWithTheirRows)
{
    // Two identical rows: the marks tell them apart only by travelling along.
    FILL({ ROW("b", "C:\\", 1), ROW("a", "C:\\", 1), ROW("c", "C:\\", 1), ROW("a", "C:\\", 1),
           ROW("d", "C:\\", 1) });
    std::vector<char> marks{ 'b', 'a', 'c', 'A', 'd' };
    SORT_ROWS_AND_MARKS(1, true, marks);
    EXPECT_EQ(FIELDS_OF_ROWS(1), (std::vector<std::string>{ "d", "c", "b", "a", "a" }));
    ASSERT_EQ(marks.size(), 5u);
    for (int32_t i = 0; i < g_fileCount; i++)
        EXPECT_EQ(toupper(marks[(size_t)i]), toupper(ROW_FIELD(g_fileRows[(size_t)i], 1)[0])) << i;
    EXPECT_NE(marks[3], marks[4]);

    // Marks left out count as 0 and come back one per row.
    std::vector<char> few{ 1 };
    SORT_ROWS_AND_MARKS(1, false, few);
    EXPECT_EQ(few, (std::vector<char>{ 0, 0, 0, 0, 1 }));
}

TEST(FileListSort, ManyRowsEndOrdered)
{
    // Runs of equal keys, ascending and descending runs: every neighbour in order.
    RESET_FILE_LIST();
    const int n = 50000;
    for (int i = 0; i < n; i++) {
        int v = i < n / 3 ? 7 : i < 2 * n / 3 ? i : n - i;
        ASSERT_EQ(APPEND_FILE_ROW(ROW("f", "C:\\", (uint64_t)v)), 1);
    }
    SORT_ROWS(3, false);
    for (int32_t i = 1; i < g_fileCount; i++)
        ASSERT_LE(SORT_KEY(g_fileRows[(size_t)i - 1], 3), SORT_KEY(g_fileRows[(size_t)i], 3));
    SORT_ROWS(3, true);
    for (int32_t i = 1; i < g_fileCount; i++)
        ASSERT_GE(SORT_KEY(g_fileRows[(size_t)i - 1], 3), SORT_KEY(g_fileRows[(size_t)i], 3));
}

TEST(FileList, RemoveRows)
{
    FILL({ ROW("1", "C:\\", 1), ROW("2", "C:\\", 1), ROW("3", "C:\\", 1), ROW("4", "C:\\", 1),
           ROW("5", "C:\\", 1), ROW("6", "C:\\", 1) });
    // Rows 2 and 4 (counted from 1).
    REMOVE_MARKED_ROWS({ 0, 1, 0, 1, 0, 0 });
    EXPECT_EQ(g_fileCount, 4);
    EXPECT_EQ(FIELDS_OF_ROWS(1), (std::vector<std::string>{ "1", "3", "5", "6" }));

    // Nothing marked, and marks past the rows, remove nothing.
    REMOVE_MARKED_ROWS({});
    REMOVE_MARKED_ROWS({ 0, 0, 0, 0, 1, 1 });
    EXPECT_EQ(g_fileCount, 4);

    REMOVE_MARKED_ROWS({ 1, 1, 1, 1 });
    EXPECT_EQ(g_fileCount, 0);
    EXPECT_GE(g_fileRows.size(), 1u);
}

TEST(FileList, KnownPathsAreExact)
{
    FILL({ ROW("app.exe", "C:\\Work\\", 1), ROW("readme.txt", "C:\\Work\\", 1) });
    std::unordered_set<std::string> known = KNOWN_PATHS();
    EXPECT_EQ(known.size(), 2u);
    EXPECT_EQ(known.count("C:\\Work\\app.exe"), 1u);
    EXPECT_EQ(known.count("C:\\WORK\\APP.EXE"), 0u);   // another case is another file here
    RESET_FILE_LIST();
    EXPECT_TRUE(KNOWN_PATHS().empty());
}

} // namespace

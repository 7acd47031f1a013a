// Rows built from one read per folder against rows built one look-up per
// file: over a table of tricky folders, ADD_FILE_ROWS must give exactly the
// rows of ADD_FILE_ROW called for each listed file, field for field and in
// order. Each case also says how much the folder read must settle itself, so
// a case cannot pass by having every file looked up on its own.
#include "harness.h"
#include "filelist.h"
#include "filerow_win.h"
#include "unix_side.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

struct LISTED {
    std::string folder, name;
};

void MAKE_SIZED(const std::string &path, uint64_t size)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)size;
    SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
}

void SET_TIME(const std::string &path, const SYSTEMTIME &utc)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    FILETIME ft;
    SystemTimeToFileTime(&utc, &ft);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

// A case builds its folder under `dir` and says what is listed; false: the
// case cannot be made here (it is then skipped, never passed).
typedef std::function<bool(const std::string &dir, std::vector<LISTED> &listed)> SETUP;

struct CASE {
    const char *name;
    SETUP setup;
    int settledAtLeast;   // files the folder reads must settle without a look-up of their own
};
void PrintTo(const CASE &c, std::ostream *os) { *os << c.name; }

LISTED LISTED_AT(const std::string &folder, const std::string &name) { return LISTED{folder, name}; }

std::string KEY_OF_ASCII(std::string name)
{
    for (char &c : name)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return name;
}

bool PLAIN(const std::string &d, std::vector<LISTED> &l)
{
    for (const char *n : {"alpha.txt", "beta-long-name.txt", "gamma.bin", "delta"}) WRITE_BYTES(d + n, n);
    SET_TIME(d + "alpha.txt", MAKE_TIME(2004, 3, 17, 10, 20));
    SET_TIME(d + "gamma.bin", MAKE_TIME(2021, 7, 15, 22, 30));
    l = {LISTED_AT(d, "gamma.bin"), LISTED_AT(d, "alpha.txt"), LISTED_AT(d, "missing-for-certain.txt"), LISTED_AT(d, "delta"),
         LISTED_AT(d, "gone.txt"), LISTED_AT(d, "beta-long-name.txt")};
    return true;
}

bool EMPTY_FOLDER(const std::string &d, std::vector<LISTED> &l)
{
    l = {LISTED_AT(d, "nothing-here.txt"), LISTED_AT(d, "none.txt")};
    return true;
}

bool SIZES(const std::string &d, std::vector<LISTED> &l)
{
    MAKE_SIZED(d + "empty.dat", 0);
    MAKE_SIZED(d + "four-gib-sparse.dat", 4294967296ull);
    MAKE_SIZED(d + "over-four-gib.dat", 4294967296ull + 12345);
    l = {LISTED_AT(d, "four-gib-sparse.dat"), LISTED_AT(d, "empty.dat"), LISTED_AT(d, "over-four-gib.dat")};
    return true;
}

bool ATTRIBUTES(const std::string &d, std::vector<LISTED> &l)
{
    const struct { const char *name; DWORD attributes; } FILES[] = {
        {"readonly.txt", FILE_ATTRIBUTE_READONLY},
        {"hidden.txt", FILE_ATTRIBUTE_HIDDEN},
        {"rha.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {"system-temp.txt", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY},
        {"normal.txt", FILE_ATTRIBUTE_NORMAL},
    };
    for (const auto &f : FILES) {
        WRITE_BYTES(d + f.name, f.name);
        // Hidden and system before read-only: as an ordinary user under
        // Wine, one call setting R and H together drops H.
        SetFileAttributesA((d + f.name).c_str(), f.attributes & ~(DWORD)FILE_ATTRIBUTE_READONLY);
        if (f.attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA((d + f.name).c_str(), f.attributes);
        l.push_back(LISTED_AT(d, f.name));
    }
    return true;
}

bool CASE_OF_NAMES(const std::string &d, std::vector<LISTED> &l)
{
    WRITE_BYTES(d + "readme.txt", "r");
    WRITE_BYTES(d + "MixedCase.Txt", "m");
    l = {LISTED_AT(d, "README.TXT"), LISTED_AT(d, "mixedcase.txt"), LISTED_AT(d, "ReadMe.txt"), LISTED_AT(d, "readme.txt")};
    return true;
}

bool TWO_ENTRIES_ONE_NAME(const std::string &d, std::vector<LISTED> &l)
{
    WRITE_BYTES(d + "other-file.txt", "o");
    if (!UNIX_SHELL(d, "printf a > dup-name.txt; printf bb > DUP-NAME.TXT")) return false;
    l = {LISTED_AT(d, "dup-name.txt"), LISTED_AT(d, "DUP-NAME.TXT"), LISTED_AT(d, "Dup-Name.txt"), LISTED_AT(d, "other-file.txt")};
    return true;
}

bool WILDCARDS(const std::string &d, std::vector<LISTED> &l)
{
    for (const char *n : {"w1.txt", "w2.txt", "word.doc", "xyz-long-name.txt"}) WRITE_BYTES(d + n, n);
    l = {LISTED_AT(d, "*.txt"), LISTED_AT(d, "w?.txt"), LISTED_AT(d, "*"), LISTED_AT(d, "<.doc"), LISTED_AT(d, "word\"doc"), LISTED_AT(d, "w>.txt"),
         LISTED_AT(d, "xyz-long-name.txt"), LISTED_AT(d, "*.none")};
    return true;
}

bool TRAILING_DOT_AND_BLANK(const std::string &d, std::vector<LISTED> &l)
{
    WRITE_BYTES(d + "notes-file.txt", "n");
    l = {LISTED_AT(d, "notes-file.txt."), LISTED_AT(d, "notes-file.txt "), LISTED_AT(d, "notes-file.txt.. "), LISTED_AT(d, "notes-file.txt"),
         LISTED_AT(d, "."), LISTED_AT(d, "..")};
    return true;
}

bool SHORT_NAMES(const std::string &d, std::vector<LISTED> &l)
{
    std::string longName = "A long file name with blanks.text";
    WRITE_BYTES(d + longName, "l");
    WRITE_BYTES(d + "plain-other-name.txt", "p");
    char shortPath[MAX_PATH] = "";
    GetShortPathNameA((d + longName).c_str(), shortPath, sizeof shortPath);
    std::string shortName = shortPath;
    shortName = shortName.substr(shortName.rfind('\\') + 1);
    l = {LISTED_AT(d, shortName), LISTED_AT(d, longName), LISTED_AT(d, "ALONGF~1.TEX"), LISTED_AT(d, "plain-other-name.txt")};
    return true;
}

bool FOLDERS_LISTED(const std::string &d, std::vector<LISTED> &l)
{
    CreateDirectoryA((d + "sub-folder").c_str(), nullptr);
    CreateDirectoryA((d + "sub").c_str(), nullptr);
    SetFileAttributesA((d + "sub").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE);
    WRITE_BYTES(d + "sub-folder\\inside-file.txt", "i");
    WRITE_BYTES(d + "file-beside.txt", "f");
    l = {LISTED_AT(d, "sub-folder"), LISTED_AT(d, "sub"), LISTED_AT(d + "sub-folder\\", "inside-file.txt"), LISTED_AT(d, "file-beside.txt")};
    return true;
}

bool LINKS(const std::string &d, std::vector<LISTED> &l)
{
    WRITE_BYTES(d + "target-file.txt", "target");
    CreateDirectoryA((d + "target-folder").c_str(), nullptr);
    if (!UNIX_SHELL(d, "ln -s target-file.txt link-file.txt; ln -s no-such-target dangling-link.txt; "
                       "ln -s target-folder link-folder"))
        return false;
    l = {LISTED_AT(d, "link-file.txt"), LISTED_AT(d, "dangling-link.txt"), LISTED_AT(d, "link-folder"), LISTED_AT(d, "target-file.txt")};
    return true;
}

bool TWICE_AND_INTERLEAVED(const std::string &d, std::vector<LISTED> &l)
{
    std::string a = d + "first\\", b = d + "second\\";
    CreateDirectoryA(a.c_str(), nullptr);
    CreateDirectoryA(b.c_str(), nullptr);
    for (const char *n : {"one-file.txt", "two-file.txt"}) {
        WRITE_BYTES(a + n, n);
        WRITE_BYTES(b + n, std::string(n) + n);
    }
    l = {LISTED_AT(a, "one-file.txt"), LISTED_AT(b, "one-file.txt"), LISTED_AT(a, "one-file.txt"), LISTED_AT(b, "TWO-FILE.TXT"),
         LISTED_AT(a, "two-file.txt"), LISTED_AT(a, "ONE-FILE.TXT"), LISTED_AT(b, "two-file.txt")};
    return true;
}

bool MISSING_FOLDER(const std::string &d, std::vector<LISTED> &l)
{
    std::string gone = d + "no-such-folder\\";
    l = {LISTED_AT(gone, "long-name-missing.txt"), LISTED_AT(gone, "short.txt"), LISTED_AT(d + "no\\such\\", "deep-missing.txt")};
    return true;
}

bool LONG_PATHS(const std::string &d, std::vector<LISTED> &l)
{
    // Paths that the 260-character limit cuts: the cut path is what is searched.
    std::string deep = d + std::string(120, 'd') + "\\";
    CreateDirectoryA(deep.c_str(), nullptr);
    std::string fits = std::string(259 - deep.size(), 'f');
    WRITE_BYTES(deep + fits, "f");
    l = {LISTED_AT(deep, fits), LISTED_AT(deep, fits + "-beyond-the-limit.txt"), LISTED_AT(deep, "short-enough.txt")};
    WRITE_BYTES(deep + "short-enough.txt", "s");
    return true;
}

bool OTHER_LETTERS(const std::string &d, std::vector<LISTED> &l)
{
    // Names beyond plain ASCII: their case rules are the file system's.
    std::string cafe = "caf\xc3\xa9-file.txt", upper = "CAF\xc3\x89-FILE.TXT";
    WRITE_BYTES(d + cafe, "c");
    WRITE_BYTES(d + "plain-name-here.txt", "p");
    // A dotless i, which some case rules raise to I, beside the plain name.
    WRITE_BYTES(d + "f\xc4\xb1le-name.txt", "i");
    WRITE_BYTES(d + "file-name.txt", "plain");
    l = {LISTED_AT(d, cafe), LISTED_AT(d, upper), LISTED_AT(d, "plain-name-here.txt"), LISTED_AT(d, "absent-plain-name.txt"),
         LISTED_AT(d, "FILE-NAME.TXT"), LISTED_AT(d, "file-name.txt")};
    return true;
}

bool BIG_FOLDER_FEW_LISTED(const std::string &d, std::vector<LISTED> &l)
{
    for (int i = 0; i < 300; i++) WRITE_BYTES(d + "bulk-" + std::to_string(i) + ".txt", "");
    l = {LISTED_AT(d, "bulk-7.txt"), LISTED_AT(d, "bulk-250.txt")};
    return true;
}

bool MANY_LISTED(const std::string &d, std::vector<LISTED> &l)
{
    for (int i = 0; i < 300; i++) {
        std::string n = "many-" + std::to_string(i) + ".txt";
        WRITE_BYTES(d + n, std::string((size_t)i, 'm'));
        if (i % 3 != 1) l.push_back(LISTED_AT(d, i % 2 ? n : "MANY-" + std::to_string(i) + ".TXT"));
    }
    std::reverse(l.begin(), l.end());
    return true;
}

// The names of a folder in the order a read gives them.
std::vector<std::string> READ_ORDER(const std::string &d)
{
    std::vector<std::string> order;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileExA((d + "*").c_str(), FindExInfoBasic, &f, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return order;
    do order.push_back(f.cFileName);
    while (FindNextFileA(h, &f));
    FindClose(h);
    return order;
}

// Pairs of entries differing only in case (pair-k.txt, PAIR-K.TXT), a few
// single files named to be read before them and bulk files after them
// (a read gives the names in a sorted order here), made from the Unix side.
bool MAKE_CASE_PAIRS(const std::string &d, int pairs, int bulk)
{
    return UNIX_SHELL(d, "i=0; while [ $i -lt " + std::to_string(pairs) + " ]; do printf a > pair-$i.txt; printf bb > PAIR-$i.TXT; "
                         "i=$((i+1)); done; for i in 0 1 2 3; do printf s > a-single-$i.txt; done; i=0; while [ $i -lt " +
                         std::to_string(bulk) + " ]; do printf c > z-bulk-$i.txt; i=$((i+1)); done");
}

// A read given up part way in a folder with pairs differing only in case:
// the read is made to stop between the two entries of one pair. A name met
// exactly before the stop is settled by the read; the pair's second entry,
// listed exactly, must not take the first one's row, nor may a name met
// only without regard to case, nor one not met.
bool GIVEN_UP_WITH_CASE_PAIRS(const std::string &d, std::vector<LISTED> &l)
{
    if (!MAKE_CASE_PAIRS(d, 20, 200)) return false;
    std::vector<std::string> order = READ_ORDER(d);
    // Eight names are listed, so the read stops after entry 8 x entriesPerLookup.
    auto twins = [&](size_t p) { return p + 1 < order.size() && KEY_OF_ASCII(order[p]) == KEY_OF_ASCII(order[p + 1]); };
    size_t stop = 16;
    while (stop < order.size() && !twins(stop)) stop += 8;
    size_t before = 0;
    while (before + 1 < stop && !twins(before)) before++;
    if (stop >= order.size() || before + 1 >= stop) return false;
    g_rowLookupRule.entriesPerLookup = stop / 8;   // the fixture restores the rule
    std::string first = order[stop], second = order[stop + 1], third = first, bothBefore = order[before];
    third[1] = third[1] == 'a' ? 'A' : 'a';        // neither entry's case: a search takes the first one
    l = {LISTED_AT(d, second), LISTED_AT(d, bothBefore), LISTED_AT(d, third), LISTED_AT(d, first),
         LISTED_AT(d, "A-SINGLE-1.TXT"), LISTED_AT(d, "pair-missing.txt"), LISTED_AT(d, "z-bulk-7.txt"),
         LISTED_AT(d, "a-single-2.txt")};
    return true;
}

// Every listed name met exactly before the read's end: the read stops there
// and settles them all, case twins or not.
bool ALL_MET_EXACTLY(const std::string &d, std::vector<LISTED> &l)
{
    if (!MAKE_CASE_PAIRS(d, 4, 200)) return false;
    g_rowLookupRule.entriesPerLookup = 1000;   // room to read the whole folder (the fixture restores the rule)
    l = {LISTED_AT(d, "PAIR-3.TXT"), LISTED_AT(d, "pair-0.txt"), LISTED_AT(d, "z-bulk-17.txt"), LISTED_AT(d, "PAIR-0.TXT"),
         LISTED_AT(d, "pair-0.txt")};
    return true;
}

// Device names: a search of CON.txt or lpt1.log finds the device, with or
// without such a file in the folder.
bool DEVICE_NAMES(const std::string &d, std::vector<LISTED> &l)
{
    if (!UNIX_SHELL(d, "printf a > con.txt; printf b > nul; printf c > console.txt; printf d > comx.log")) return false;
    for (const char *n : {"con.txt", "nul", "CON.txt", "prn.longextension", "lpt1.log", "aux", "com9.dat", "nul .txt",
                          "conin$", "console.txt", "comx.log"})
        l.push_back(LISTED_AT(d, n));
    return true;
}

const CASE CASES[] = {
    {"PlainFilesAndMissingOnes", PLAIN, 5},
    {"EmptyFolder", EMPTY_FOLDER, 1},
    {"ZeroBytesAndFourGiBSparse", SIZES, 3},
    {"ReadOnlyHiddenSystemTemporary", ATTRIBUTES, 5},
    {"LetterCaseOfTheEntry", CASE_OF_NAMES, 4},
    {"TwoEntriesDifferingOnlyInCase", TWO_ENTRIES_ONE_NAME, 3},
    {"Wildcards", WILDCARDS, 1},
    {"TrailingDotOrBlank", TRAILING_DOT_AND_BLANK, 1},
    {"ShortNames", SHORT_NAMES, 2},
    {"FoldersListedAsFiles", FOLDERS_LISTED, 2},
    {"SymbolicLinks", LINKS, 1},
    {"SameFileTwiceAndTwoFoldersInterleaved", TWICE_AND_INTERLEAVED, 7},
    {"FolderThatIsNotThere", MISSING_FOLDER, 2},
    {"PathsAtTheLengthLimit", LONG_PATHS, 1},
    {"NamesBeyondAscii", OTHER_LETTERS, 1},
    {"BigFolderFewListed", BIG_FOLDER_FEW_LISTED, 0},
    {"ManyListedInOneFolder", MANY_LISTED, 200},
    {"GivenUpReadWithCaseTwins", GIVEN_UP_WITH_CASE_PAIRS, 3},
    {"EveryNameMetExactly", ALL_MET_EXACTLY, 5},
    {"DeviceNames", DEVICE_NAMES, 2},
};

std::vector<std::string> ROWS_NOW()
{
    return std::vector<std::string>(g_fileRows.begin(), g_fileRows.begin() + g_fileCount);
}

std::vector<std::string> ONE_BY_ONE(const std::vector<LISTED> &listed)
{
    RESET_FILE_LIST();
    for (const LISTED &f : listed) ADD_FILE_ROW(f.folder, f.name);
    return ROWS_NOW();
}

std::vector<std::string> BATCHED(const std::vector<LISTED> &listed)
{
    std::vector<std::string> folders, names;
    for (const LISTED &f : listed) folders.push_back(f.folder), names.push_back(f.name);
    RESET_FILE_LIST();
    ADD_FILE_ROWS(folders, names);
    return ROWS_NOW();
}

void EXPECT_SAME_ROWS(const std::vector<std::string> &expected, const std::vector<std::string> &got)
{
    ASSERT_EQ(got.size(), expected.size()) << "row count";
    for (size_t i = 0; i < expected.size(); i++)
        for (int f = ROW_FIELD_NAME; f <= ROW_FIELD_ATTRIBUTES; f++)
            EXPECT_EQ(ROW_FIELD(got[i], f), ROW_FIELD(expected[i], f)) << "row " << i << ", field " << f;
}

// Every folder read however few files it holds listed, so that the table's
// small folders reach the read.
class ReadEveryFolder : public ::testing::Test {
protected:
    void SetUp() override { g_rowLookupRule = RowLookupRule{1, 8, 0}; }
    void TearDown() override { g_rowLookupRule = kept; }
    RowLookupRule kept = g_rowLookupRule;
};
class BatchedRows : public ReadEveryFolder, public ::testing::WithParamInterface<CASE> {};

TEST_P(BatchedRows, EqualThePerFileRowsFieldForFieldInOrder)
{
    const CASE &c = GetParam();
    std::string dir = NEW_TEST_FOLDER();
    std::vector<LISTED> listed;
    if (!c.setup(dir, listed)) GTEST_SKIP() << "this case needs the Unix side of Wine to make its files";
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> expected = ONE_BY_ONE(listed);
    EXPECT_SAME_ROWS(expected, BATCHED(listed));
    EXPECT_GE(g_rowLookupCounts.fromFolderRead, c.settledAtLeast);
    EXPECT_EQ(g_rowLookupCounts.fromFolderRead + g_rowLookupCounts.oneByOne, (int)listed.size());
    RESET_FILE_LIST();
}

// The command line uses the entries without row texts: one result per
// path, found exactly where a look-up of the path finds a row, with that
// row's name and both of the times the look-up gives.
TEST_P(BatchedRows, GiveOneEntryPerPathWithTheTimesOfALookUp)
{
    const CASE &c = GetParam();
    std::string dir = NEW_TEST_FOLDER();
    std::vector<LISTED> listed;
    if (!c.setup(dir, listed)) GTEST_SKIP() << "this case needs the Unix side of Wine to make its files";
    ASSERT_FALSE(HasFatalFailure());
    std::vector<std::string> folders, names;
    for (const LISTED &f : listed) folders.push_back(f.folder), names.push_back(f.name);
    std::vector<PathRow> rows = ROWS_OF_PATHS(folders, names, false);
    ASSERT_EQ(rows.size(), listed.size());
    for (size_t i = 0; i < listed.size(); i++) {
        RESET_FILE_LIST();
        ADD_FILE_ROW(folders[i], names[i]);
        ASSERT_EQ(rows[i].found, g_fileCount == 1) << folders[i] << names[i];
        EXPECT_TRUE(rows[i].text.empty());
        if (!rows[i].found) continue;
        EXPECT_EQ(rows[i].name, ROW_FIELD(g_fileRows[0], ROW_FIELD_NAME));
        EXPECT_EQ(ROW_TEXT(folders[i], rows[i]), g_fileRows[0]);
        WIN32_FIND_DATAA d;
        HANDLE h = FindFirstFileA(CUT_TO_LIMIT(folders[i] + names[i]).c_str(), &d);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FindClose(h);
        // ".." is the folder every test of the run makes its own folder in:
        // its times move between the read and this look-up when tests run
        // side by side.
        if (names[i] == "..") continue;
        EXPECT_EQ(CompareFileTime(&rows[i].created, &d.ftCreationTime), 0) << names[i];
        EXPECT_EQ(CompareFileTime(&rows[i].written, &d.ftLastWriteTime), 0) << names[i];
    }
    RESET_FILE_LIST();
}

INSTANTIATE_TEST_SUITE_P(Folders, BatchedRows, ::testing::ValuesIn(CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// With the program's own rule: two listed files are looked up on their
// own; a folder with many more entries than its listed files is given up
// part way, the files met exactly before that come from the read and the
// others are looked up on their own.
TEST(BatchedRowsCost, AFolderOfManyEntriesIsNotReadForFewFiles)
{
    std::string dir = NEW_TEST_FOLDER();
    std::vector<LISTED> listed;
    BIG_FOLDER_FEW_LISTED(dir, listed);
    BATCHED(listed);
    EXPECT_EQ(g_rowLookupCounts.foldersNotRead, 1);
    EXPECT_EQ(g_rowLookupCounts.foldersRead + g_rowLookupCounts.foldersGivenUp, 0);
    EXPECT_EQ(g_fileCount, 2);

    listed.clear();
    for (size_t i = 0; i < g_rowLookupRule.minListed; i++) listed.push_back(LISTED_AT(dir, "bulk-" + std::to_string(i) + ".txt"));
    RowLookupRule kept = g_rowLookupRule;
    g_rowLookupRule.entriesPerLookup = 1;   // stops after one entry per listed file, before the folder's end
    g_rowLookupRule.entriesPerFound = 0;
    std::vector<std::string> expected = ONE_BY_ONE(listed);
    EXPECT_SAME_ROWS(expected, BATCHED(listed));
    EXPECT_EQ(g_rowLookupCounts.foldersGivenUp, 1);
    EXPECT_GT(g_rowLookupCounts.fromFolderRead, 0);
    EXPECT_GT(g_rowLookupCounts.oneByOne, 0);
    EXPECT_EQ(g_rowLookupCounts.fromFolderRead + g_rowLookupCounts.oneByOne, (int)listed.size());

    // Given up once, the folder is not read again for as many files; for more it is.
    EXPECT_SAME_ROWS(expected, BATCHED(listed));
    EXPECT_EQ(g_rowLookupCounts.foldersNotRead, 1);
    listed.push_back(LISTED_AT(dir, "bulk-299.txt"));
    expected = ONE_BY_ONE(listed);
    EXPECT_SAME_ROWS(expected, BATCHED(listed));
    EXPECT_EQ(g_rowLookupCounts.foldersNotRead, 0);
    g_rowLookupRule = kept;
    RESET_FILE_LIST();
}

// A read goes on past its first allowance while it keeps meeting listed
// names often enough, and is given up once they come too rarely.
TEST(BatchedRowsCost, AReadGoesOnWhileItMeetsListedNamesOftenEnough)
{
    std::string dir = NEW_TEST_FOLDER();
    std::vector<LISTED> ignored, listed;
    BIG_FOLDER_FEW_LISTED(dir, ignored);
    for (int i = 0; i < 300; i += 10) listed.push_back(LISTED_AT(dir, "bulk-" + std::to_string(i) + ".txt"));
    std::vector<std::string> expected = ONE_BY_ONE(listed);
    RowLookupRule kept = g_rowLookupRule;
    const struct { size_t entriesPerFound; int read, givenUp; } RULES[] = {{24, 1, 0}, {4, 0, 1}};
    for (const auto &r : RULES) {
        g_rowLookupRule = RowLookupRule{1, 1, r.entriesPerFound};
        EXPECT_SAME_ROWS(expected, BATCHED(listed));
        EXPECT_EQ(g_rowLookupCounts.foldersRead, r.read) << r.entriesPerFound << " entries per name met";
        EXPECT_EQ(g_rowLookupCounts.foldersGivenUp, r.givenUp) << r.entriesPerFound << " entries per name met";
    }
    g_rowLookupRule = kept;
    RESET_FILE_LIST();
}

// What a given-up read relies on: a search of an exact name finds that
// entry even when an entry differing only in case comes first in the folder.
TEST(BatchedRowsPremise, ASearchOfAnExactNameFindsItBeforeItsCaseTwin)
{
    std::string dir = NEW_TEST_FOLDER();
    if (!MAKE_CASE_PAIRS(dir, 20, 0)) GTEST_SKIP() << "needs the Unix side of Wine to make names differing only in case";
    std::vector<std::string> order = READ_ORDER(dir);
    for (int k = 0; k < 20; k++) {
        std::string lower = "pair-" + std::to_string(k) + ".txt", upper = "PAIR-" + std::to_string(k) + ".TXT";
        bool lowerFirst = std::find(order.begin(), order.end(), lower) < std::find(order.begin(), order.end(), upper);
        const std::string &second = lowerFirst ? upper : lower;
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((dir + second).c_str(), &found);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << second;
        FindClose(h);
        EXPECT_STREQ(found.cFileName, second.c_str()) << "its twin comes first in the folder";
    }
}

// A file deleted between two loads is gone from the second, and one
// changed meanwhile shows its new size and time.
TEST_F(ReadEveryFolder, FilesDeletedOrChangedSinceTheLastLoadAreSeen)
{
    std::string dir = NEW_TEST_FOLDER();
    std::vector<LISTED> listed;
    PLAIN(dir, listed);
    std::vector<std::string> first = BATCHED(listed);
    ASSERT_EQ(first.size(), 4u);
    DeleteFileA((dir + "alpha.txt").c_str());
    WRITE_BYTES(dir + "gamma.bin", "grown somewhat");
    SET_TIME(dir + "gamma.bin", MAKE_TIME(2010, 1, 2, 3, 4));
    std::vector<std::string> expected = ONE_BY_ONE(listed);
    std::vector<std::string> second = BATCHED(listed);
    EXPECT_SAME_ROWS(expected, second);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NE(second[0], first[0]);
    RESET_FILE_LIST();
}

} // namespace

// Collection records in the settings file: the exact section a save writes,
// the labels of the slot list, and what a load reads back, including the
// file keys around gaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "../../core/collection.h"
#include "../../core/ini.h"

namespace {

// Each test parses settings text from a string, runs a slot save or load on it, and compares the
// whole serialized text, single raw keys or the fields of a SlotRecord. WRITE_SLOT and READ_SLOT
// take a slot index counted from 0, while SLOT_LABEL and the section headings count from 1: index
// 2 is "Collection 3" and label 3. The tests share no settings, since each builds its own IniFile.
// Within a test, later saves and loads work on what earlier ones left, so their order matters.
IniFile PARSED(const std::string &text)
{
    IniFile ini{};
    INI_PARSE(ini, text);
    return ini;
}

// Fills only the date half. The clock fields stay 0, because a save takes the date and the time as
// two separate values.
StampTime DATE(uint16_t y, uint16_t mo, uint16_t d)
{
    // The empty braces zero the fields not set below, so no indeterminate value reaches the code
    // under test.
    StampTime t{};
    t.year = y;
    t.month = mo;
    t.day = d;
    return t;
}

StampTime CLOCK(uint16_t h, uint16_t mi, uint16_t s, uint16_t ms)
{
    StampTime t{};
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.milliseconds = ms;
    return t;
}

// Reads one raw value, bypassing READ_SLOT. The "<missing>" default keeps an absent key apart from
// an empty one: "F2=" gives "", a removed F2 gives "<missing>".
std::string READ(const IniFile &ini, const char *section, const char *key)
{
    char buf[TEXT_LIMIT];
    int n = INI_READ(ini, section, key, "<missing>", buf, sizeof buf);
    // The string is built from the returned count, which must not be negative: the cast to size_t
    // would turn -1 into a huge length.
    return std::string(buf, (size_t)n);
}

// Joins the two parallel lists back into full paths. Each folder keeps its closing backslash, so
// plain concatenation is enough: "C:\a\" + "one.txt". The loop is bounded by folders, so names
// must be at least as long.
std::vector<std::string> PATHS(const SlotRecord &rec)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < rec.folders.size(); i++)
        out.push_back(rec.folders[i] + rec.names[i]);
    return out;
}

TEST(Collection, NewSlotSectionIsExact)
{
    IniFile ini = PARSED("");
    WRITE_SLOT(ini, 2, "Release build", DATE(2004, 3, 17), CLOCK(5, 20, 0, 0), 1,
               { "C:\\Work\\app.exe", "C:\\Work\\readme.txt" });
    // Comparing the whole text fixes the key order, the CRLF line ends, the numbers without
    // leading zeros and the file keys counted from F1.
    EXPECT_EQ(INI_TEXT(ini), "[Collection 3]\r\n"
                             "zvName=Release build\r\n"
                             "zvDate=2004 3 17\r\n"
                             "zvTime=5 20 0 0\r\n"
                             "zvSetC=1\r\n"
                             "F1=C:\\Work\\app.exe\r\n"
                             "F2=C:\\Work\\readme.txt\r\n");

    SlotRecord rec;
    READ_SLOT(ini, 2, rec);
    EXPECT_TRUE(rec.hasDate);
    EXPECT_EQ(rec.time.year, 2004);
    EXPECT_EQ(rec.time.month, 3);
    EXPECT_EQ(rec.time.day, 17);
    // The file stores no weekday and a load does not work one out: 17 March 2004 was a Wednesday,
    // yet the field is 0.
    EXPECT_EQ(rec.time.dayOfWeek, 0);
    EXPECT_EQ(rec.time.hour, 5);
    EXPECT_EQ(rec.time.minute, 20);
    EXPECT_EQ(rec.setCreated, 1);
    EXPECT_EQ(rec.folders, (std::vector<std::string>{ "C:\\Work\\", "C:\\Work\\" }));
    EXPECT_EQ(rec.names, (std::vector<std::string>{ "app.exe", "readme.txt" }));
    EXPECT_EQ(SLOT_LABEL(ini, 3), "Release build");
}

TEST(Collection, SectionNames)
{
    EXPECT_EQ(SECTION_NAME(0), "Collection 1");
    EXPECT_EQ(SECTION_NAME(6), "Collection 7");
    EXPECT_EQ(SECTION_NAME(49), "Collection 50");
    // Negative indexes fall back to the first slot, down to the smallest 32-bit value.
    EXPECT_EQ(SECTION_NAME(-1), "Collection 1");
    EXPECT_EQ(SECTION_NAME(INT32_MIN), "Collection 1");
}

TEST(Collection, DateAndTimeTexts)
{
    struct Case { StampTime date, time; const char *dateText, *timeText; };
    // Numbers are written without padding and without a range check, so month 0 and year 65535
    // come out as they are. The time text has four parts, the last being milliseconds, even when
    // they are 0.
    static const Case CASES[] = {
        { DATE(2004, 3, 17), CLOCK(14, 30, 0, 0), "2004 3 17", "14 30 0 0" },
        { DATE(2004, 3, 17), CLOCK(14, 30, 5, 250), "2004 3 17", "14 30 5 250" },
        { DATE(1999, 12, 31), CLOCK(23, 59, 59, 999), "1999 12 31", "23 59 59 999" },
        { DATE(2000, 1, 1), CLOCK(0, 0, 0, 0), "2000 1 1", "0 0 0 0" },
        { DATE(65535, 0, 0), CLOCK(5, 5, 5, 5), "65535 0 0", "5 5 5 5" },
    };
    for (const Case &c : CASES) {
        EXPECT_EQ(DATE_TEXT(c.date), c.dateText);
        EXPECT_EQ(TIME_TEXT(c.time), c.timeText);
    }
}

TEST(Collection, LabelsWithoutASettingsFile)
{
    IniFile ini = PARSED("");
    // The bound is inclusive because labels count from 1.
    for (int n = 1; n <= SLOT_COUNT; n++)
        EXPECT_EQ(SLOT_LABEL(ini, n), "Collection " + std::to_string(n));
}

TEST(Collection, LabelsFromTheFile)
{
    // The sections cover a usable name, an empty one, a missing one, a number past the last slot
    // and a number with a leading zero.
    IniFile ini = PARSED("[Collection 2]\r\nzvName=Tools\r\n"
                          "[Collection 3]\r\nzvName=\r\n"
                          "[Collection 4]\r\nzvDate=2004 3 17\r\n"
                          "[Collection 51]\r\nzvName=Beyond\r\n"
                          "[Collection 05]\r\nzvName=Padded\r\n");
    EXPECT_EQ(SLOT_LABEL(ini, 1), "Collection 1");
    EXPECT_EQ(SLOT_LABEL(ini, 2), "Tools");
    EXPECT_EQ(SLOT_LABEL(ini, 3), "Collection 3");   // empty name
    EXPECT_EQ(SLOT_LABEL(ini, 4), "Collection 4");   // no name key
    EXPECT_EQ(SLOT_LABEL(ini, 5), "Collection 5");   // "Collection 05" is another section
    // "Collection 51" exists in the file but belongs to no slot, so its name must not turn up
    // under any label.
    for (int n = 1; n <= SLOT_COUNT; n++)
        EXPECT_NE(SLOT_LABEL(ini, n), "Beyond") << n;
}

TEST(Collection, NameIsWrittenWholeAndListedTrimmed)
{
    IniFile ini = PARSED("");
    WRITE_SLOT(ini, 0, "  Release  ", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1, {});
    // The search text includes the line ends on both sides; without the closing one, extra
    // characters after the name would go unnoticed.
    EXPECT_NE(INI_TEXT(ini).find("\r\nzvName=  Release  \r\n"), std::string::npos) << INI_TEXT(ini);
    // Trimming happens when the label is made, not when the name is saved, so the blanks stay in
    // the file.
    EXPECT_EQ(SLOT_LABEL(ini, 1), "Release");

    IniFile typed = PARSED("[Collection 2]\r\nzvName=  Tools  \r\n");
    EXPECT_EQ(SLOT_LABEL(typed, 2), "Tools");
}

TEST(Collection, EmptyNameIsWrittenAndListsTheSectionName)
{
    IniFile ini = PARSED("");
    WRITE_SLOT(ini, 2, "", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 0, {});
    // An empty name still gets its key. The label then falls back to the section name, just as it
    // does when the key is absent.
    EXPECT_NE(INI_TEXT(ini).find("[Collection 3]\r\nzvName=\r\n"), std::string::npos)
        << INI_TEXT(ini);
    EXPECT_EQ(SLOT_LABEL(ini, 3), "Collection 3");

    // An unnamed slot saved without edits carries its section name from then on.
    WRITE_SLOT(ini, 6, SECTION_NAME(6), DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1, {});
    EXPECT_EQ(READ(ini, "Collection 7", "zvName"), "Collection 7");
}

TEST(Collection, MillisecondsRoundTrip)
{
    IniFile ini = PARSED("");
    WRITE_SLOT(ini, 0, "x", DATE(2004, 3, 17), CLOCK(14, 30, 5, 250), 1, {});
    EXPECT_EQ(READ(ini, "Collection 1", "zvTime"), "14 30 5 250");
    SlotRecord rec;
    READ_SLOT(ini, 0, rec);
    EXPECT_EQ(rec.time.hour, 14);
    EXPECT_EQ(rec.time.minute, 30);
    EXPECT_EQ(rec.time.second, 5);
    EXPECT_EQ(rec.time.milliseconds, 250);
}

TEST(Collection, DateAndTimeValues)
{
    // The number columns hold the expected date and time. They are not compared when hasDate is
    // false.
    struct Case {
        const char *body;
        bool hasDate;
        uint16_t y, mo, d, h, mi, s, ms;
    };
    // Parts are converted one by one, and surplus parts are dropped. In "2004  3 17" the double
    // blank makes an empty second part, so the month is 0, the day 3, and 17 is surplus. In the
    // last row "x" gives 0, halves round to the even neighbour (3.5 to 4, 2.5 to 2, 0.5 to 0), and
    // values wrap to 16 bits: 65537 becomes 1 and -1 becomes 65535.
    static const Case CASES[] = {
        { "zvDate=2004 3 17\r\nzvTime=14 30 0 0\r\n", true, 2004, 3, 17, 14, 30, 0, 0 },
        { "zvDate=2004 3 17\r\n", true, 2004, 3, 17, 0, 0, 0, 0 },          // no time: 0:00:00
        { "zvDate=2004 3 17\r\nzvTime=\r\n", true, 2004, 3, 17, 0, 0, 0, 0 },
        { "zvTime=14 30 0 0\r\n", false, 0, 0, 0, 0, 0, 0, 0 },             // no date: now
        { "zvDate=\r\nzvTime=14 30 0 0\r\n", false, 0, 0, 0, 0, 0, 0, 0 },
        { "zvDate=2004\r\n", true, 2004, 0, 0, 0, 0, 0, 0 },
        { "zvDate=2004  3 17\r\n", true, 2004, 0, 3, 0, 0, 0, 0 },          // split at single blanks
        { "zvDate=2004 3 17 9\r\nzvTime=1 2 3 4 5\r\n", true, 2004, 3, 17, 1, 2, 3, 4 },
        { "zvDate=x 3.5 2.5\r\nzvTime=65537 -1 0.5 1e2\r\n", true, 0, 4, 2, 1, 65535, 0, 100 },
    };
    for (const Case &c : CASES) {
        IniFile ini = PARSED(std::string("[Collection 9]\r\n") + c.body);
        SlotRecord rec;
        READ_SLOT(ini, 8, rec);
        EXPECT_EQ(rec.hasDate, c.hasDate) << c.body;
        // Without a date the record's time is not checked, even if the file has a zvTime.
        if (!c.hasDate)
            continue;
        EXPECT_EQ(rec.time.year, c.y) << c.body;
        EXPECT_EQ(rec.time.month, c.mo) << c.body;
        EXPECT_EQ(rec.time.day, c.d) << c.body;
        EXPECT_EQ(rec.time.dayOfWeek, 0) << c.body;
        EXPECT_EQ(rec.time.hour, c.h) << c.body;
        EXPECT_EQ(rec.time.minute, c.mi) << c.body;
        EXPECT_EQ(rec.time.second, c.s) << c.body;
        EXPECT_EQ(rec.time.milliseconds, c.ms) << c.body;
    }
}

TEST(Collection, SetCreatedValues)
{
    // setCreated has three outcomes: 1, 0, and -1 for a key that is present but empty. A missing
    // key counts as 1, and text that is no number as 0.
    struct Case { const char *body; int setCreated; };
    static const Case CASES[] = {
        { "zvName=x\r\n", 1 },          // missing: ticked
        { "zvSetC=1\r\n", 1 },
        { "zvSetC=0\r\n", 0 },
        { "zvSetC=\r\n", -1 },          // present but empty: leave the box as it is
        { "zvSetC=abc\r\n", 0 },
    };
    for (const Case &c : CASES) {
        IniFile ini = PARSED(std::string("[Collection 1]\r\n") + c.body);
        SlotRecord rec;
        READ_SLOT(ini, 0, rec);
        EXPECT_EQ(rec.setCreated, c.setCreated) << c.body;
    }
    SlotRecord rec;
    // With no section at all the load still fills the record with defaults: the box ticked, no
    // date and no files.
    READ_SLOT(PARSED(""), 0, rec);
    EXPECT_EQ(rec.setCreated, 1);
    EXPECT_FALSE(rec.hasDate);
    EXPECT_TRUE(rec.folders.empty());
}

TEST(Collection, FileKeysStopAtTheFirstGap)
{
    IniFile ini = PARSED("[Collection 1]\r\nF1=C:\\a\\one.txt\r\nF2=C:\\a\\two.txt\r\n"
                          "F4=C:\\a\\four.txt\r\n");
    SlotRecord rec;
    // The load asks for F1, F2, F3 in turn and ends at the absent F3, so F4 is not reached.
    READ_SLOT(ini, 0, rec);
    EXPECT_EQ(PATHS(rec), (std::vector<std::string>{ "C:\\a\\one.txt", "C:\\a\\two.txt" }));

    // Saving two files rewrites F1 and F2 and leaves F4 where it was.
    WRITE_SLOT(ini, 0, "x", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1,
               { "C:\\b\\one.txt", "C:\\b\\two.txt" });
    EXPECT_EQ(READ(ini, "Collection 1", "F1"), "C:\\b\\one.txt");
    EXPECT_EQ(READ(ini, "Collection 1", "F2"), "C:\\b\\two.txt");
    EXPECT_EQ(READ(ini, "Collection 1", "F3"), "<missing>");
    EXPECT_EQ(READ(ini, "Collection 1", "F4"), "C:\\a\\four.txt");
    // The record is reused on purpose of the check: a load replaces the lists, and appending would
    // give four paths here.
    READ_SLOT(ini, 0, rec);
    EXPECT_EQ(PATHS(rec), (std::vector<std::string>{ "C:\\b\\one.txt", "C:\\b\\two.txt" }));

    // Saving three closes the gap: F4 comes back as a fourth file.
    WRITE_SLOT(ini, 0, "x", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1,
               { "C:\\c\\1", "C:\\c\\2", "C:\\c\\3" });
    // With F3 now present the count runs on to the old F4, which the save neither removed nor
    // rewrote.
    READ_SLOT(ini, 0, rec);
    EXPECT_EQ(PATHS(rec), (std::vector<std::string>{ "C:\\c\\1", "C:\\c\\2", "C:\\c\\3",
                                                     "C:\\a\\four.txt" }));
}

TEST(Collection, FewerFilesRemoveTheOldKeys)
{
    IniFile ini = PARSED("");
    WRITE_SLOT(ini, 0, "x", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1,
               { "C:\\1", "C:\\2", "C:\\3" });
    // The save clears the old run F1 to F3 before writing, so one new path leaves only F1.
    // Otherwise the next load would bring back files 2 and 3.
    WRITE_SLOT(ini, 0, "x", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1, { "C:\\9" });
    EXPECT_EQ(READ(ini, "Collection 1", "F1"), "C:\\9");
    EXPECT_EQ(READ(ini, "Collection 1", "F2"), "<missing>");
    EXPECT_EQ(READ(ini, "Collection 1", "F3"), "<missing>");
    // An empty list removes the remaining F1 as well.
    WRITE_SLOT(ini, 0, "x", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1, {});
    SlotRecord rec;
    READ_SLOT(ini, 0, rec);
    EXPECT_TRUE(rec.folders.empty());
}

TEST(Collection, EmptyFileKeyEndsTheRemovalToo)
{
    IniFile ini = PARSED("[Collection 1]\r\nF1=C:\\1\r\nF2=\r\nF3=C:\\3\r\n");
    // The removal walks the keys from F1 and stops at the first empty value. F1 is replaced, while
    // the empty F2 and the F3 behind it stay.
    WRITE_SLOT(ini, 0, "x", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1, { "C:\\new" });
    EXPECT_EQ(READ(ini, "Collection 1", "F1"), "C:\\new");
    EXPECT_EQ(READ(ini, "Collection 1", "F2"), "");
    EXPECT_EQ(READ(ini, "Collection 1", "F3"), "C:\\3");
}

TEST(Collection, FileValues)
{
    IniFile ini = PARSED("[Collection 1]\r\n"
                          "F1=C:\\Work\\app.exe\r\n"
                          "F2=noslash.txt\r\n"          // no Windows path: named
                          "F3=C:\\Work\\\r\n"            // the folder itself, with its closing backslash
                          "F4=  C:\\Work\\b c.txt  \r\n"  // blanks around the value
                          "F5=C:\\Work\\app.exe\r\n"     // the same path again
                          "F6=\\\\server\\share\\d.txt\r\n"
                          "F7=C:\\Work\\*.txt\r\n");
    SlotRecord rec;
    READ_SLOT(ini, 0, rec);
    // F2 is left out without ending the list, so both lists have six entries for seven keys. F3
    // loses its closing backslash before the split, giving folder "C:\" and name "Work". Repeated
    // paths are kept, and the pattern in F7 is taken as a plain name.
    EXPECT_EQ(rec.folders, (std::vector<std::string>{ "C:\\Work\\", "C:\\", "C:\\Work\\",
                                                      "C:\\Work\\", "\\\\server\\share\\",
                                                      "C:\\Work\\" }));
    EXPECT_EQ(rec.names, (std::vector<std::string>{ "app.exe", "Work", "b c.txt", "app.exe", "d.txt",
                                                    "*.txt" }));
    // Rejected entries are kept as "key=value", so the text tells which key holds them.
    EXPECT_EQ(rec.unusable, (std::vector<std::string>{ "F2=noslash.txt" }));
    // A drive's root keeps its backslash (and names nothing a row can show).
    READ_SLOT(PARSED("[Collection 1]\r\nF1=C:\\\r\nF2=\\\\\r\n"), 0, rec);
    // Cutting the backslash of "C:\" would leave "C:", which no longer splits into folder and
    // name. The second load also replaces the unusable list from the first.
    EXPECT_EQ(rec.folders, (std::vector<std::string>{ "C:\\" }));
    EXPECT_EQ(rec.names, (std::vector<std::string>{ "" }));
    EXPECT_EQ(rec.unusable, (std::vector<std::string>{ "F2=\\\\" }));
}

TEST(Collection, OnlyTheSlotsOwnSectionIsRead)
{
    IniFile ini = PARSED("[Collection 51]\r\nzvDate=2004 3 17\r\nF1=C:\\x\\y\r\n"
                          "[Collection 1]\r\nzvSetC=0\r\n");
    SlotRecord rec;
    // Index 49 is "Collection 50", which this file lacks, so nothing may be taken from the
    // neighbouring "Collection 51".
    READ_SLOT(ini, 49, rec);
    EXPECT_FALSE(rec.hasDate);
    EXPECT_TRUE(rec.folders.empty());
    READ_SLOT(ini, -5, rec);   // a negative index is slot 1
    // The value 0 differs from the default of 1, which proves that "Collection 1" was really read.
    EXPECT_EQ(rec.setCreated, 0);
}

TEST(Collection, PathsAreCutAndEmptyOnesSkipped)
{
    // The path has 303 characters, 3 for the root and 300 letters; the save keeps the first 259,
    // so 256 letters remain.
    std::string longPath = "C:\\" + std::string(300, 'p');
    IniFile ini = PARSED("");
    WRITE_SLOT(ini, 0, "x", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1,
               { longPath, "", "C:\\3" });
    EXPECT_EQ(READ(ini, "Collection 1", "F1"), longPath.substr(0, 259));
    // The empty path writes no key but uses up its number, so the third path is stored as F3, not
    // F2.
    EXPECT_EQ(READ(ini, "Collection 1", "F2"), "<missing>");
    EXPECT_EQ(READ(ini, "Collection 1", "F3"), "C:\\3");
}

TEST(Collection, SavingAgainReplacesTheValues)
{
    IniFile ini = PARSED("[Collection 2]\r\nzvName=Old\r\nzvDate=1999 1 1\r\nzvTime=1 1 1 1\r\n"
                          "zvSetC=1\r\nF1=C:\\old\\a\r\n");
    WRITE_SLOT(ini, 1, "New", DATE(2004, 3, 17), CLOCK(14, 30, 0, 0), 0, { "C:\\new\\b" });
    // The exact text shows the values replaced within the one section: no second heading, no
    // doubled key and no leftover of the old path.
    EXPECT_EQ(INI_TEXT(ini), "[Collection 2]\r\nzvName=New\r\nzvDate=2004 3 17\r\n"
                             "zvTime=14 30 0 0\r\nzvSetC=0\r\nF1=C:\\new\\b\r\n");
}

TEST(Collection, TrimRemovesBlanksOnly)
{
    struct Case { const char *in, *out; };
    // Only spaces at the two ends go. Tabs stay, and so do inner runs of blanks.
    static const Case CASES[] = {
        { "", "" }, { "   ", "" }, { " a ", "a" }, { "a b", "a b" },
        { "\ta\t", "\ta\t" }, { "  x  y  ", "x  y" },
    };
    for (const Case &c : CASES)
        EXPECT_EQ(TRIM_BLANKS(c.in), c.out) << '"' << c.in << '"';
}

TEST(Collection, TwentyThousandFiles)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 20000; i++)
        paths.push_back("C:\\Data\\file" + std::to_string(i) + ".bin");
    IniFile ini = PARSED("");
    WRITE_SLOT(ini, 4, "big", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1, paths);
    // The second save deletes all 20,000 old keys before it writes them again.
    WRITE_SLOT(ini, 4, "big", DATE(2004, 3, 17), CLOCK(0, 0, 0, 0), 1, paths);
    SlotRecord rec;
    // The load goes through the serialized text and a fresh parse, so writing, parsing and key
    // numbering must all agree for the paths to come back in order.
    READ_SLOT(PARSED(INI_TEXT(ini)), 4, rec);
    EXPECT_EQ(PATHS(rec), paths);
}

// The paths a hand-edited or Linux-made file holds: only a drive letter or a
// network path names a file; anything else is named at load, in file order,
// and the list goes on past it.
TEST(Collection, EntriesThatAreNoWindowsPath)
{
    struct Case { const char *path; bool usable; };
    // A drive path needs a letter, a colon and a backslash, so "1:\x.txt", "C:app.exe" and
    // "C:/Work/app.exe" fail. A network path needs a server and something after it: "\\server\"
    // has no share, and "\\\share\x" has an empty server name.
    static const Case CASES[] = {
        { "C:\\Work\\app.exe", true },          { "z:\\home\\you\\x.txt", true },
        { "\\\\server\\share\\x.txt", true }, { "\\\\?\\C:\\Work\\x.txt", true },
        { "C:\\", true },                         { "/home/user/release/file01.txt", false },
        { "release/file02.txt", false },          { "release\\file02.txt", false },
        { "\\Work\\app.exe", false },             { "C:app.exe", false },
        { "C:/Work/app.exe", false },             { "\\\\server", false },
        { "\\\\server\\", false },               { "\\\\\\share\\x", false },
        { "1:\\x.txt", false },                   { "", false },
    };
    for (const Case &c : CASES) EXPECT_EQ(IS_WINDOWS_PATH(c.path), c.usable) << c.path;

    SlotRecord rec;
    READ_SLOT(PARSED("[Collection 2]\r\nF1=/home/user/release/file01.txt\r\nF2=C:\\Work\\a.txt\r\n"
                     "F3=release/file02.txt\r\nF4=\\\\server\\share\\b.txt\r\n"), 1, rec);
    // The unusable F1 and F3 do not end the list as a missing key would: F2 and F4 are still
    // loaded, in file order.
    EXPECT_EQ(PATHS(rec), (std::vector<std::string>{ "C:\\Work\\a.txt", "\\\\server\\share\\b.txt" }));
    EXPECT_EQ(rec.unusable, (std::vector<std::string>{ "F1=/home/user/release/file01.txt", "F3=release/file02.txt" }));
}

TEST(Collection, SectionsWithCollectionKeysButNoSlotName)
{
    // A section is reported when it holds a name, date or numbered file key but its heading is no
    // slot name. " f2 " counts despite its blanks and small letter, while "File" and a bare "F" do
    // not. Keys above the first heading and commented lines are ignored.
    IniFile ini = PARSED("zvName=above every section\r\n"
                          "[Collection 3]\r\nzvName=Slot three\r\n"
                          "[collection 4]\r\nF1=C:\\a.txt\r\n"       // letter case aside, slot 4
                          "[Collection 05]\r\nzvName=Five\r\n"
                          "[Collection 51]\r\n f2 = C:\\b.txt\r\n"
                          "[Release]\r\nzvDate=2024 6 1\r\n"
                          "[Other tool]\r\nname=x\r\nFile=y\r\nF=z\r\n; zvName=commented out\r\n"
                          "[Empty]\r\n");
    EXPECT_EQ(MISNAMED_SECTIONS(ini), (std::vector<std::string>{ "Collection 05", "Collection 51", "Release" }));
}

} // namespace

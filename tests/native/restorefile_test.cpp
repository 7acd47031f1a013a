// The restore file's text: exact time texts, the section a stamp writes,
// other collections' bytes kept as they were, and what a damaged file still
// gives (and says it cannot give).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include "../../core/restorefile.h"

namespace {

// A file time counts ticks of 100 nanoseconds since 1601-01-01. The Unix second 1079497200 plus
// the 11644473600 seconds between 1601 and 1970 is 12723970800, and times 10,000,000 that is this
// value.
const uint64_t T2004 = 127239708000000000ull;   // 2004-03-17 04:20:00 UTC

struct TICKS_CASE {
    uint64_t ticks;
    const char *text;
};
// Each row is used in both directions. The rows cover the first two ticks, the leap days of 2000
// and 2024, the step from a four-digit to a five-digit year, and the largest 64-bit value. That
// value, 18446744073709551615, ends in the seven digits 9551615, which are its fraction of a
// second.
const TICKS_CASE GOLDEN[] = {
    {0, "1601-01-01 00:00:00.0000000"},
    {1, "1601-01-01 00:00:00.0000001"},
    {116444736000000000ull, "1970-01-01 00:00:00.0000000"},
    {T2004, "2004-03-17 04:20:00.0000000"},
    {125963423990000000ull, "2000-02-29 23:59:59.0000000"},
    {133536816000000000ull, "2024-02-29 12:00:00.0000000"},
    {2650467743999999999ull, "9999-12-31 23:59:59.9999999"},
    {2650467744000000000ull, "10000-01-01 00:00:00.0000000"},
    {UINT64_MAX, "60056-05-28 05:36:10.9551615"},
};

TEST(RestoreTimes, TextsOfKnownTimes)
{
    for (const TICKS_CASE &c : GOLDEN) {
        EXPECT_EQ(TICKS_TEXT(c.ticks), c.text);
        // The start value appears in no row, so a parser that returned true without storing a
        // result would be caught, even in the row for 0.
        uint64_t back = 12345;
        EXPECT_TRUE(PARSE_TICKS(c.text, back)) << c.text;
        EXPECT_EQ(back, c.ticks) << c.text;
    }
}

TEST(RestoreTimes, EveryValueReadsBackAsItself)
{
    // The fixed seed gives the same 100,000 values on each run, so a failure can be repeated.
    std::mt19937_64 random(42);
    for (int i = 0; i < 100000; i++) {
        // The shift goes through 0, 8, 16 up to 56 bits. With i = 7 only the top byte is left, a
        // value from 0 to 255, so times just after 1601 are tried as often as those tens of
        // thousands of years later.
        uint64_t t = random() >> (i % 8 * 8);
        uint64_t back = 0;
        ASSERT_TRUE(PARSE_TICKS(TICKS_TEXT(t), back)) << t;
        ASSERT_EQ(back, t);
    }
}

TEST(RestoreTimes, RefusedTexts)
{
    // The form is strict: exactly seven digits of fraction, fixed separators, no sign, no blank in
    // front, and no leading zero on a five-digit year. The calendar is checked too, so 1900 has no
    // 29 February because it divides by 100 but not by 400. The range ends at the last tick 64
    // bits can hold: a fraction of .9551616 is one too many.
    const char *bad[] = {
        "",
        "2004-03-17 04:20:00",
        "2004-03-17 04:20:00.000000",
        "2004-03-17 04:20:00.00000000",
        "2004-13-17 04:20:00.0000000",
        "2004-00-17 04:20:00.0000000",
        "2003-02-29 04:20:00.0000000",
        "1900-02-29 04:20:00.0000000",
        "2004-04-31 04:20:00.0000000",
        "2004-03-17 24:00:00.0000000",
        "2004-03-17 04:60:00.0000000",
        "2004-03-17 04:20:60.0000000",
        "1600-12-31 23:59:59.9999999",
        "60056-05-28 05:36:10.9551616",
        "60056-05-28 05:36:11.0000000",
        "99999-12-31 23:59:59.9999999",
        "02004-03-17 04:20:00.0000000",
        "2004/03/17 04:20:00.0000000",
        "2004-03-17T04:20:00.0000000",
        "2004-03-17 04:20:00,0000000",
        "2004-03-17 04:20:0x.0000000",
        "+004-03-17 04:20:00.0000000",
        " 2004-03-17 04:20:00.000000",
        "2004-03-17 04:20:00.000000\x01",
    };
    for (const char *t : bad) {
        uint64_t v = 7;
        EXPECT_FALSE(PARSE_TICKS(t, v)) << t;
    }
    uint64_t v = 0;
    // Accepted neighbours of two refused texts: 2000 divides by 400 and so has its leap day, and
    // midnight on 1601-01-01 is tick 0, just after the refused last tick of 1600.
    EXPECT_TRUE(PARSE_TICKS("2000-02-29 00:00:00.0000000", v));
    EXPECT_TRUE(PARSE_TICKS("1601-01-01 00:00:00.0000000", v));
}

// The two fixed times here are the Taken and Stamp lines of SECTION3, so changing either means
// changing that text as well.
RestorePoint POINT(int slot, std::vector<RestoreEntry> entries, int setCreated = 1)
{
    RestorePoint p{};
    p.slot = slot;
    p.taken = 133536816000000000ull;
    p.stamp = T2004;
    p.setCreated = setCreated;
    p.entries = std::move(entries);
    return p;
}

// The exact bytes expected for POINT3. Each F line holds the creation time, the last-write time
// and then the path, which is written without quotes even when it has a blank. The empty line at
// the end belongs to the section and is replaced along with it.
const char SECTION3[] = "[Collection 3]\r\n"
                        "Taken=2024-02-29 12:00:00.0000000\r\n"
                        "Stamp=2004-03-17 04:20:00.0000000\r\n"
                        "SetCreated=1\r\n"
                        "Files=2\r\n"
                        "F1=1601-01-01 00:00:00.0000001|2004-03-17 04:20:00.0000000|C:\\Work\\app.exe\r\n"
                        "F2=1970-01-01 00:00:00.0000000|2000-02-29 23:59:59.0000000|C:\\Work\\read me.txt\r\n"
                        "\r\n";

// The entries give path, creation time and last-write time in that order, while the text puts the
// path last. The times after the stamp are not given, so the F lines carry two times each.
RestorePoint POINT3()
{
    return POINT(3, {{"C:\\Work\\app.exe", 1, T2004}, {"C:\\Work\\read me.txt", 116444736000000000ull, 125963423990000000ull}});
}

TEST(RestoreFile, SectionOfAStampIsExact)
{
    EXPECT_EQ(RESTORE_SECTION_TEXT(POINT3()), SECTION3);
    // An empty old text stands for a file that does not exist yet: the result opens with a comment
    // line, and the section comes last.
    std::string fresh = RESTORE_FILE_WITH("", POINT3());
    ASSERT_EQ(fresh.substr(0, 1), ";");
    // sizeof counts the closing NUL, so the section's length is sizeof SECTION3 - 1, and the
    // substring starts that many bytes before the end.
    EXPECT_EQ(fresh.substr(fresh.size() - sizeof SECTION3 + 1), SECTION3);
}

TEST(RestoreFile, NamesWithLineEndsAreLeftOut)
{
    // Only the last of the five entries can be written. The first would put a line "F2=x" of its
    // own into the file. The others hold a tab, a NUL or nothing at all. The length 6 is needed
    // for the third, as a string made from the bare literal would end at its NUL.
    RestorePoint p = POINT(1, {{"C:\\a\r\nF2=x", 0, 0}, {"C:\\tab\there", 0, 0}, {std::string("C:\\b\0c", 6), 0, 0}, {"", 0, 0}, {"C:\\ok", 0, 0}});
    RestoreRead r;
    RESTORE_FIND(RESTORE_FILE_WITH("", p), 1, r);
    ASSERT_TRUE(r.headingOk);
    EXPECT_TRUE(r.damage.empty());
    ASSERT_EQ(r.point.entries.size(), 1u);
    EXPECT_EQ(r.point.entries[0].path, "C:\\ok");
    // The Files line must count the entries written, not those handed over. With 5 there, the
    // reader would report four missing entries as damage.
    EXPECT_EQ(r.declared, 1u);
}

// Other collections' sections, comments and even damaged lines stay byte
// for byte; the stamped collection's old section (and any second one) goes.
struct KEEP_CASE {
    // An @ in the expected text marks the place of the new section. The test puts SECTION3 there,
    // so no other @ may stand before it.
    const char *name, *old, *expected;
};
// The new section takes the place of the slot's first old one, which reaches up to the next
// heading. Without an old one it goes to the end, after an added line end if the text lacks one.
// If the last section has no line end, the new one goes before it, so that the cut line stays as
// it is. Headings match only exactly: a leading zero, a small letter or a blank after the bracket
// makes it another's section.
const KEEP_CASE KEEP[] = {
    {"replaced in the middle",
     "; note\n[Collection 1]\nStamp=x\n\n[Collection 3]\r\nold\r\n\r\n[Collection 12]\r\nFiles=1\r\n",
     "; note\n[Collection 1]\nStamp=x\n\n@[Collection 12]\r\nFiles=1\r\n"},
    {"placed before a section whose last line is cut short",
     "[Collection 1]\r\nF1=garbage\x01\xff", "@[Collection 1]\r\nF1=garbage\x01\xff"},
    {"appended after other text without line end", "; note", "; note\r\n@"},
    {"second section of the slot dropped",
     "[Collection 3]\r\na\r\n[Collection 2]\r\nb\r\n[Collection 3]\r\nc\r\n", "@[Collection 2]\r\nb\r\n"},
    {"look-alike headings are others' parts",
     "[Collection 03]\r\nx\r\n[collection 3]\r\ny\r\n[Collection 3] \r\nz\r\n[Collection 51]\r\n",
     "[Collection 03]\r\nx\r\n[collection 3]\r\ny\r\n[Collection 3] \r\nz\r\n[Collection 51]\r\n@"},
    {"garbage without any line end", "\x00\x01\x02zz", "\x00\x01\x02zz\r\n@"},
};

TEST(RestoreFile, OtherBytesAreKept)
{
    for (const KEEP_CASE &c : KEEP) {
        // This text starts with a NUL, so without a length it would become an empty string. The
        // old text has 5 bytes. The expected one has 8: those 5, CR, LF and the @.
        std::string old = c.name == std::string("garbage without any line end") ? std::string(c.old, 5) : c.old;
        std::string want = c.name == std::string("garbage without any line end") ? std::string(c.expected, 8) : c.expected;
        size_t at = want.find('@');
        want.replace(at, 1, SECTION3);
        EXPECT_EQ(RESTORE_FILE_WITH(old, POINT3()), want) << c.name;
    }
}

TEST(RestoreFile, ReadsWhatItWrote)
{
    std::string file = RESTORE_FILE_WITH("", POINT(7, {{"C:\\x", 5, 6}}));
    // Slot 3 is added to a file that already holds slot 7, so the reads below also show that the
    // second write kept the first section.
    file = RESTORE_FILE_WITH(file, POINT3());
    RestoreRead r;
    RESTORE_FIND(file, 3, r);
    ASSERT_TRUE(r.found);
    ASSERT_TRUE(r.headingOk);
    EXPECT_TRUE(r.damage.empty());
    EXPECT_EQ(r.point.stamp, T2004);
    EXPECT_EQ(r.point.taken, 133536816000000000ull);
    EXPECT_EQ(r.point.setCreated, 1);
    ASSERT_EQ(r.point.entries.size(), 2u);
    EXPECT_EQ(r.point.entries[1].path, "C:\\Work\\read me.txt");
    EXPECT_EQ(r.point.entries[1].created, 116444736000000000ull);
    EXPECT_EQ(r.point.entries[1].written, 125963423990000000ull);
    // The same result object is used again. One entry, not three, shows that RESTORE_FIND clears
    // what an earlier read left in it.
    RESTORE_FIND(file, 7, r);
    ASSERT_EQ(r.point.entries.size(), 1u);
    EXPECT_EQ(r.point.entries[0].written, 6u);
    // Slot 4 has no section, so found must go back to false after two reads that set it.
    RESTORE_FIND(file, 4, r);
    EXPECT_FALSE(r.found);
}

TEST(RestoreFile, LineFeedsAloneReadTheSame)
{
    std::string lf;
    // Dropping each CR gives the section as an editor that writes bare line feeds would save it.
    for (char c : std::string(SECTION3))
        if (c != '\r') lf += c;
    RestoreRead r;
    RESTORE_FIND(lf, 3, r);
    EXPECT_TRUE(r.headingOk);
    EXPECT_TRUE(r.damage.empty());
    EXPECT_EQ(r.point.entries.size(), 2u);
}

// Changes the first place where from occurs. A from that is not there leaves the section whole, so
// a damage case with a misspelt text would run on an undamaged section and fail on its expected
// reports.
std::string WITH_LINE(const std::string &section, const std::string &from, const std::string &to)
{
    std::string s = section;
    size_t at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// A damaged restore point keeps its good entries and names each bad line.
struct DAMAGE_CASE {
    const char *name;
    std::string text;
    bool headingOk;
    size_t entries;
    std::vector<size_t> lines;   // of the damage reports; 0: an entry not in the file
};

TEST(RestoreFile, DamagedSections)
{
    std::string s = SECTION3;
    std::string f2 = "F2=1970-01-01 00:00:00.0000000|2000-02-29 23:59:59.0000000|C:\\Work\\read me.txt\r\n";
    const DAMAGE_CASE CASES[] = {
        {"cut in the last entry", s.substr(0, s.find("read me")), true, 1, {0, 7}},
        {"cut at a line end", s.substr(0, s.find("F2=")), true, 1, {0}},
        {"cut before the files", s.substr(0, s.find("Files=")), false, 0, {1}},
        {"cut in the heading", s.substr(0, s.find("Stamp=") + 3), false, 0, {1, 1, 1, 3}},
        {"bad number in a time", WITH_LINE(s, "|2000-02-29", "|2000-02-30"), true, 1, {0, 7}},
        {"bad entry number", WITH_LINE(s, "F2=", "F2x="), true, 1, {0, 7}},
        {"entry past the count", WITH_LINE(s, "Files=2", "Files=1"), true, 1, {7}},
        {"count past the entries", WITH_LINE(s, "Files=2", "Files=4000000000"), false, 2, {1, 5}},
        {"count above the entries", WITH_LINE(s, "Files=2", "Files=5"), true, 2, {0}},
        {"entry given twice", WITH_LINE(s, f2, f2 + f2), true, 2, {8}},
        {"stamp unreadable", WITH_LINE(s, "Stamp=2004", "Stamp=x2004"), false, 2, {1, 3}},
        {"option unreadable", WITH_LINE(s, "SetCreated=1", "SetCreated=yes"), false, 2, {1, 4}},
        {"binary line", WITH_LINE(s, "F2=", std::string("\x00\xff\x01\r\nF2=", 8)), true, 2, {7}},
        {"path with control characters", WITH_LINE(s, "read me", "read\x01me"), true, 1, {0, 7}},
        {"no path", WITH_LINE(s, "|C:\\Work\\read me.txt", "|"), true, 1, {0, 7}},
    };
    for (const DAMAGE_CASE &c : CASES) {
        RestoreRead r;
        // The heading in front moves the section down by one line. This shows that reports count
        // lines from the start of the file, not of the section.
        RESTORE_FIND("[Collection 1]\r\n" + std::string() + c.text, 3, r);
        ASSERT_TRUE(r.found) << c.name;
        EXPECT_EQ(r.headingOk, c.headingOk) << c.name;
        EXPECT_EQ(r.point.entries.size(), c.entries) << c.name;
        std::vector<size_t> lines;
        for (const RestoreDamage &d : r.damage) {
            lines.push_back(d.line ? d.line - 1 : 0);   // the file's first line is the extra heading
            EXPECT_FALSE(d.what.empty());
        }
        // The order is compared too: reports without a line come first, then the others by rising
        // line.
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST(RestoreFile, GarbageNeverCrashesAndHidesNoSlot)
{
    std::mt19937 random(7);
    for (int i = 0; i < 2000; i++) {
        std::string bytes;
        int n = (int)(random() % 400);
        for (int k = 0; k < n; k++) {
            unsigned r = random() % 20;
            // Four of the twenty outcomes put in a byte that has a meaning in the format, so the
            // noise has line ends, brackets and separators far more often than even chance would
            // give.
            bytes += r == 0 ? '\n' : r == 1 ? '[' : r == 2 ? '|' : r == 3 ? '=' : (char)(random() % 256);
        }
        // Every third text starts with a piece of a real section, from nothing up to the whole of
        // it, because sizeof counts one byte more than the text has. The noise then runs on from
        // wherever the piece was cut.
        if (i % 3 == 0) bytes = std::string(SECTION3).substr(0, (size_t)(random() % sizeof SECTION3)) + bytes;
        RestoreRead r;
        for (int slot = 1; slot <= 50; slot += 7) RESTORE_FIND(bytes, slot, r);
        // Whatever the old bytes were, a stamp written over them must read back without damage. An
        // unfinished line before the new section must not swallow its heading.
        std::string next = RESTORE_FILE_WITH(bytes, POINT3());
        RESTORE_FIND(next, 3, r);
        ASSERT_TRUE(r.headingOk);
        ASSERT_TRUE(r.damage.empty());
        ASSERT_EQ(r.point.entries.size(), 2u);
    }
}

TEST(RestoreFile, BesideTheSettingsFile)
{
    // Only the file's extension changes. The folder is kept with either kind of slash, and a bare
    // name stays bare.
    EXPECT_EQ(RESTORE_FILE_PATH("C:\\Tools\\zelvan.ini"), "C:\\Tools\\zelvan.restore");
    EXPECT_EQ(RESTORE_FILE_PATH("/tmp/x/zelvan.ini"), "/tmp/x/zelvan.restore");
    EXPECT_EQ(RESTORE_FILE_PATH("zelvan.ini"), "zelvan.restore");
}

TEST(RestoreFile, MatchingTheStamp)
{
    const uint64_t S = 10000000;
    // Without fat the match is the stamp's own second, from T2004 up to but not including T2004 +
    // S. With fat, times less than two seconds away on either side match, since FAT keeps
    // last-write times in steps of two seconds.
    struct {
        uint64_t time;
        bool fat, same;
    } cases[] = {
        {T2004, false, true},           {T2004 + S - 1, false, true}, {T2004 + S, false, false},
        {T2004 - 1, false, false},      {T2004 + S, true, true},      {T2004 - S, true, true},
        {T2004 + 2 * S - 1, true, true}, {T2004 + 2 * S, true, false}, {T2004 - 2 * S, true, false},
    };
    for (auto &c : cases) EXPECT_EQ(MATCHES_STAMP(c.time, T2004, c.fat), c.same) << c.time - T2004 << " " << c.fat;
}

} // namespace

namespace {

// The times read back after the stamp sit before the path; a line without
// them (an older program's, or a stamp that did not end) still reads.
TEST(RestoreFile, TimesAfterTheStampReadBackAndOlderLinesStillRead)
{
    RestorePoint p = POINT3();
    // Only the first entry gets times after the stamp, so one section holds both forms of line,
    // and the reader must tell them apart line by line.
    p.entries[0].hasAfter = true;
    p.entries[0].createdAfter = 7;
    // Five ticks before 04:20:00 is 04:19:59.9999995, the fourth time in the text looked for
    // below.
    p.entries[0].writtenAfter = T2004 - 5;
    std::string text = RESTORE_SECTION_TEXT(p);
    EXPECT_NE(text.find("F1=1601-01-01 00:00:00.0000001|2004-03-17 04:20:00.0000000|1601-01-01 00:00:00.0000007|"
                        "2004-03-17 04:19:59.9999995|C:\\Work\\app.exe\r\n"),
              std::string::npos)
        << text;
    RestoreRead r;
    RESTORE_FIND(text, 3, r);
    ASSERT_TRUE(r.headingOk && r.damage.empty());
    ASSERT_EQ(r.point.entries.size(), 2u);
    EXPECT_EQ(r.point.entries[0].path, "C:\\Work\\app.exe");
    EXPECT_TRUE(r.point.entries[0].hasAfter);
    EXPECT_EQ(r.point.entries[0].createdAfter, 7u);
    EXPECT_EQ(r.point.entries[0].writtenAfter, T2004 - 5);
    EXPECT_FALSE(r.point.entries[1].hasAfter);
    // Reading into the same result again must also clear hasAfter, which the read before set for
    // the first entry.
    RESTORE_FIND(SECTION3, 3, r);   // as today's program wrote it
    ASSERT_EQ(r.point.entries.size(), 2u);
    EXPECT_FALSE(r.point.entries[0].hasAfter);
    EXPECT_EQ(r.point.entries[1].path, "C:\\Work\\read me.txt");
}

// Each time on its own: still the old one, one the stamp left (the stamp's
// second, or exactly the time read back after it), or newer work.
TEST(RestoreFile, WhatATimeSaysSinceTheStamp)
{
    const uint64_t S = 10000000, OLD = 5 * S, KEPT = 3 * S;   // KEPT: what the file system held
    // OLD counts as old with or without times read back. KEPT counts as stamped only when it was
    // read back after the stamp, and then only to the tick: KEPT + 1 is already a change. The
    // stamp's own second counts in either case.
    struct {
        uint64_t now;
        bool hasAfter;
        TimeSince want;
    } cases[] = {
        {OLD, false, TIME_OLD},          {OLD, true, TIME_OLD},         {T2004, false, TIME_STAMPED},
        {T2004 + S - 1, true, TIME_STAMPED}, {KEPT, true, TIME_STAMPED}, {KEPT, false, TIME_CHANGED},
        {KEPT + 1, true, TIME_CHANGED},  {T2004 + S, true, TIME_CHANGED},
    };
    for (auto &c : cases)
        EXPECT_EQ(TIME_SINCE_STAMP(c.now, OLD, c.hasAfter, KEPT, T2004, false), c.want) << c.now << " " << c.hasAfter;

    // The creation time counts only where the stamp set it; a file whose
    // last-write time is back while its creation time is still stamped is
    // not yet restored.
    RestorePoint p = POINT(1, {{"C:\\a", OLD, OLD}});
    p.stamp = T2004;
    p.setCreated = 1;
    // The creation time comes before the last-write time in the arguments. Here the creation time
    // is still the stamp and the last-write time is the old one again.
    TimesSince t = FILE_SINCE_STAMP(p, p.entries[0], T2004, OLD, false);
    EXPECT_EQ(t.written, TIME_OLD);
    EXPECT_EQ(t.created, TIME_STAMPED);
    p.setCreated = 0;
    // The file's creation time is still T2004, but with setCreated at 0 the stamp did not set it,
    // so it is reported as old and cannot hold back a finished restore.
    EXPECT_EQ(FILE_SINCE_STAMP(p, p.entries[0], T2004, OLD, false).created, TIME_OLD);
    EXPECT_TRUE(LEFT_AS_STAMPED(FILE_SINCE_STAMP(p, p.entries[0], OLD, T2004, false)));
    EXPECT_FALSE(LEFT_AS_STAMPED(FILE_SINCE_STAMP(p, p.entries[0], OLD, OLD, false))) << "never reached by the stamp";
    EXPECT_FALSE(LEFT_AS_STAMPED(FILE_SINCE_STAMP(p, p.entries[0], OLD, T2004 + S, false))) << "changed since";
}

TEST(RestoreFile, TimesSetFileTimeCannotSet)
{
    // The range runs from 1 to the largest positive signed 64-bit value. Windows takes file times
    // as signed, so a value with the top bit set would be negative, and 0 does not stand for a
    // time to set.
    EXPECT_FALSE(SETTABLE_FILE_TIME(0));
    EXPECT_TRUE(SETTABLE_FILE_TIME(1));
    EXPECT_TRUE(SETTABLE_FILE_TIME(0x7fffffffffffffffull));
    EXPECT_FALSE(SETTABLE_FILE_TIME(0x8000000000000000ull));
    EXPECT_FALSE(SETTABLE_FILE_TIME(~0ull));
}

} // namespace

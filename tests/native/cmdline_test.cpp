// The command line: splitting, commands and options, /at texts, which
// collection an argument names, and the lines the commands print.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "../../core/cmdline.h"

namespace {

using ARGS = std::vector<std::string>;

// The arguments as one line, for the failure messages.
std::string JOINED(const ARGS &args)
{
    // The blank after each argument also separates the last one from an error text, which several
    // tests append straight after this line.
    std::string line;
    for (const std::string &a : args) line += a + " ";
    return line;
}

// Gives each test its own settings, read from text in memory, so a test can state exactly the
// sections it relies on and shares no parsed state with another.
IniFile PARSED(const std::string &text)
{
    IniFile ini{};
    INI_PARSE(ini, text);
    return ini;
}

// Quotes group blanks and may start or end inside an argument, so a"b c"d is the one argument ab
// cd. Backslashes are literal unless a quote follows. Then each pair gives one backslash, and an
// odd one left over makes the quote literal: three backslashes and a quote give one backslash and
// a quote, while two before a closing quote give one backslash and still close it. A doubled quote
// inside quotes gives one quote. An empty pair is an empty argument, not nothing, and an unclosed
// quote runs to the end.
TEST(CommandLine, SplitsByTheRuntimeRules)
{
    struct Case { const char *text; ARGS want; };
    const Case CASES[] = {
        { "",                                   {} },
        { "   \t ",                             {} },
        { "/stamp 3",                           { "/stamp", "3" } },
        { "  /stamp\t 3  ",                     { "/stamp", "3" } },
        { "/stamp \"Release build\"",           { "/stamp", "Release build" } },
        { "/at \"2004-03-17 05:20\"",           { "/at", "2004-03-17 05:20" } },
        { "a\"b c\"d",                          { "ab cd" } },
        { "\"\"",                               { "" } },
        { "\"say \"\"hi\"\"\"",                 { "say \"hi\"" } },
        { "C:\\Work\\ \"C:\\My Files\\\\\"",    { "C:\\Work\\", "C:\\My Files\\" } },
        { "a\\\\\\\"b",                         { "a\\\"b" } },
        { "a\\\\b",                             { "a\\\\b" } },
        { "\"unclosed quote",                   { "unclosed quote" } },
    };
    // The brackets make leading and trailing blanks of the failing text visible in the message.
    for (const Case &c : CASES) EXPECT_EQ(SPLIT_COMMAND_LINE(c.text), c.want) << "[" << c.text << "]";
}

// The first argument alone decides: a /stamp further along does not turn the line into a command.
// No arguments, an empty argument and a dash option such as -list open the window too, rather than
// being reported as bad.
TEST(CommandLine, ArgumentsNotStartingWithSlashOpenTheWindow)
{
    const ARGS CASES[] = { {}, { "C:\\Work\\app.exe" }, { "readme.txt", "/stamp", "3" }, { "" }, { "-list" } };
    // The empty list is one of the cases, so a[0] may be read only after the test for it.
    for (const ARGS &a : CASES) EXPECT_EQ(PARSE_COMMAND_LINE(a).action, CLI_WINDOW) << (a.empty() ? "" : a[0]);
}

// Command names match in any letter case. The collection is kept as the text given, number or
// name, because parsing has no settings at hand; RESOLVE_COLLECTION later turns that text into a
// slot.
TEST(CommandLine, Commands)
{
    struct Case { ARGS args; CliAction action; const char *collection; };
    const Case CASES[] = {
        { { "/?" },                        CLI_HELP,    "" },
        { { "/help" },                     CLI_HELP,    "" },
        { { "/HELP" },                     CLI_HELP,    "" },
        { { "/list" },                     CLI_LIST,    "" },
        { { "/List" },                     CLI_LIST,    "" },
        { { "/stamp", "3" },               CLI_STAMP,   "3" },
        { { "/STAMP", "Release build" },   CLI_STAMP,   "Release build" },
        { { "/check", "release" },         CLI_CHECK,   "release" },
        { { "/restore", "12" },            CLI_RESTORE, "12" },
    };
    for (const Case &c : CASES) {
        CliRequest r = PARSE_COMMAND_LINE(c.args);
        EXPECT_EQ(r.action, c.action) << c.args[0] << " " << r.error;
        EXPECT_EQ(r.collection, c.collection) << c.args[0];
        EXPECT_FALSE(r.hasAt);
        // -1 means that neither /created nor /nocreated was given. It must stay distinct from 0,
        // which is an explicit /nocreated, so that the saved choice of the collection can apply.
        EXPECT_EQ(r.created, -1);
        EXPECT_FALSE(r.dryRun);
    }
}

// Options may stand before or after the collection, and in any order among themselves. With /at
// first, the parser must take the date as its value and still find the 3 behind it as the
// collection. Repeating /created is harmless since both say the same, whereas BadCommandLines
// expects a second /at to be refused even when the times are equal.
TEST(CommandLine, StampOptions)
{
    // The StampTime initialisers run year, month, day of week, day, hour, minute, second,
    // milliseconds. The third number is therefore the unused day of week, left 0, and the fourth
    // is the day: { 2004, 3, 0, 17, 5, 20, 0, 0 } is 2004-03-17 05:20:00.
    struct Case { ARGS args; bool hasAt; StampTime at; int created; bool dryRun; };
    const Case CASES[] = {
        { { "/stamp", "3", "/at", "2004-03-17 05:20" },        true,  { 2004, 3, 0, 17, 5, 20, 0, 0 },   -1, false },
        { { "/stamp", "3", "/AT", "2004-03-17 05:20:09" },     true,  { 2004, 3, 0, 17, 5, 20, 9, 0 },   -1, false },
        // the date and time given unquoted, as two arguments
        { { "/stamp", "3", "/at", "2004-03-17", "05:20" },     true,  { 2004, 3, 0, 17, 5, 20, 0, 0 },   -1, false },
        { { "/stamp", "/at", "2024-12-31 23:59:59", "3" },     true,  { 2024, 12, 0, 31, 23, 59, 59, 0 }, -1, false },
        { { "/stamp", "3", "/created" },                       false, {},                                 1, false },
        { { "/stamp", "3", "/nocreated" },                     false, {},                                 0, false },
        { { "/stamp", "3", "/created", "/created" },           false, {},                                 1, false },
        { { "/stamp", "3", "/dry-run" },                       false, {},                                -1, true },
        { { "/stamp", "3", "/Dry-Run", "/nocreated", "/at", "2000-02-29 00:00" },
                                                               true,  { 2000, 2, 0, 29, 0, 0, 0, 0 },     0, true },
        { { "/check", "3", "/at", "2004-03-17 05:20", "/created" },
                                                               true,  { 2004, 3, 0, 17, 5, 20, 0, 0 },    1, false },
    };
    for (const Case &c : CASES) {
        CliRequest r = PARSE_COMMAND_LINE(c.args);
        std::string line = JOINED(c.args);
        // A refused line ends the test here with the parser's own reason, since the fields checked
        // below mean little for a request that was not accepted.
        ASSERT_NE(r.action, CLI_BAD) << line << r.error;
        EXPECT_EQ(r.collection, "3") << line;
        EXPECT_EQ(r.hasAt, c.hasAt) << line;
        // The times are compared as texts, which leaves the day of week out and shows readable
        // dates on a failure. Without /at there is no expected time, so the field is not looked
        // at.
        if (c.hasAt) EXPECT_EQ(STAMP_TEXT(r.at), STAMP_TEXT(c.at)) << line;
        EXPECT_EQ(r.created, c.created) << line;
        EXPECT_EQ(r.dryRun, c.dryRun) << line;
    }
}

// Options are checked against the command they go with, not just against a list of known names:
// /created is good for /stamp and /check but bad for /restore, and /dry-run is bad for /check. A
// second collection, a missing one, a date without a time and the contradiction of /created with
// /nocreated are refused as well, so a mistyped script does not go on with a guess.
TEST(CommandLine, BadCommandLines)
{
    const ARGS CASES[] = {
        { "/" },
        { "/stamps", "3" },
        { "/list", "3" },
        { "/stamp" },
        { "/stamp", "/dry-run" },
        { "/stamp", "3", "4" },
        { "/stamp", "3", "/at" },
        { "/stamp", "3", "/at", "2004-03-17" },
        { "/stamp", "3", "/at", "17.03.2004 05:20" },
        { "/stamp", "3", "/at", "2004-03-17 05:20", "/at", "2004-03-17 05:20" },
        { "/stamp", "3", "/created", "/nocreated" },
        { "/check", "3", "/force" },
        { "/restore", "3", "/clamp" },
        { "/check", "3", "/dry-run" },
        { "/restore", "3", "/at", "2004-03-17 05:20" },
        { "/restore", "3", "/created" },
        { "/restore" },
    };
    for (const ARGS &a : CASES) {
        CliRequest r = PARSE_COMMAND_LINE(a);
        std::string line = JOINED(a);
        EXPECT_EQ(r.action, CLI_BAD) << line;
        // Only the presence of a reason is checked here; the exact wording is pinned for the cases
        // in BadReproducibleStampsSayWhy.
        EXPECT_FALSE(r.error.empty()) << line;
    }
}

// The expected ticks are file time units of 100 nanoseconds since 1601, so SECONDS becomes SECONDS
// * 10000000 + 116444736000000000. For @5 that is 50000000 more than the offset,
// 116444736050000000. The largest accepted value, @910692730085, gives 9223372036850000000, just
// under the signed 64-bit limit of 9223372036854775807; one more second would pass it.
TEST(CommandLine, ReproducibleStampOptions)
{
    struct Case { ARGS args; bool hasEpoch; uint64_t ticks; const char *like; bool clamp, force; };
    const Case CASES[] = {
        { { "/stamp", "3", "/at", "@0" },                       true,  116444736000000000ull, nullptr, false, false },
        { { "/stamp", "3", "/at", "@1079497200" },              true,  127239708000000000ull, nullptr, false, false },
        // leading zeros, blanks around the number in a quoted argument
        { { "/stamp", "3", "/at", "@ 0001079497200 " },         true,  127239708000000000ull, nullptr, false, false },
        { { "/stamp", "3", "/at", "@910692730085" },            true,  9223372036850000000ull, nullptr, false, false },
        { { "/stamp", "/at", "@1079497200", "3", "/clamp" },    true,  127239708000000000ull, nullptr, true,  false },
        { { "/stamp", "3", "/like", "C:\\Build\\stamp.txt" },   false, 0, "C:\\Build\\stamp.txt", false, false },
        { { "/stamp", "3", "/LIKE", "ref", "/Clamp", "/FORCE" }, false, 0, "ref",                 true,  true },
        { { "/stamp", "3", "/force", "/dry-run" },              false, 0, nullptr,                false, true },
        { { "/check", "3", "/clamp", "/at", "@5" },             true,  116444736050000000ull, nullptr, true,  false },
        { { "/check", "3", "/like", "ref", "/clamp" },          false, 0, "ref",                 true,  false },
        { { "/restore", "3", "/force" },                        false, 0, nullptr,                false, true },
    };
    for (const Case &c : CASES) {
        CliRequest r = PARSE_COMMAND_LINE(c.args);
        std::string line = JOINED(c.args);
        ASSERT_NE(r.action, CLI_BAD) << line << r.error;
        EXPECT_EQ(r.collection, "3") << line;
        // The @ form sets hasEpoch and leaves hasAt false. The two are separate because @SECONDS
        // is a moment in UTC, while the date form fills the calendar fields of a StampTime.
        EXPECT_FALSE(r.hasAt) << line;
        EXPECT_EQ(r.hasEpoch, c.hasEpoch) << line;
        if (c.hasEpoch) EXPECT_EQ(r.epochTicks, c.ticks) << line;
        EXPECT_EQ(r.hasLike, c.like != nullptr) << line;
        // The null pointer stands for a case without /like and must not reach the comparison,
        // which would read it as a string.
        if (c.like) EXPECT_EQ(r.like, c.like) << line;
        EXPECT_EQ(r.clamp, c.clamp) << line;
        EXPECT_EQ(r.force, c.force) << line;
    }
}

// Each bad form with the reason a script's author reads.
TEST(CommandLine, BadReproducibleStampsSayWhy)
{
    // Close neighbours get different reasons. A bare @ lacks its number, @- has a sign but no
    // digits and so is not a number, and @-0 is refused as before 1970 although its value is zero,
    // because the minus sign decides. The limit is tested one second beyond the last good value.
    // 184467440737095516160 is ten times 2 to the power 64, so a 64-bit sum that wrapped would
    // come out as 0 and look valid; it must be reported as too large. After /like, an argument
    // such as /clamp is the next option, not a file name.
    struct Case { ARGS args; const char *why; };
    const Case CASES[] = {
        { { "/stamp", "3", "/at", "@" },      "/at @SECONDS needs the seconds since 1970-01-01 00:00:00 UTC after the @" },
        { { "/stamp", "3", "/at", "@ " },     "/at @SECONDS needs the seconds since 1970-01-01 00:00:00 UTC after the @" },
        { { "/stamp", "3", "/at", "@abc" },
          "/at @SECONDS takes a whole number of seconds since 1970-01-01 00:00:00 UTC, not \"@abc\"" },
        { { "/stamp", "3", "/at", "@1.5" },
          "/at @SECONDS takes a whole number of seconds since 1970-01-01 00:00:00 UTC, not \"@1.5\"" },
        { { "/stamp", "3", "/at", "@+5" },
          "/at @SECONDS takes a whole number of seconds since 1970-01-01 00:00:00 UTC, not \"@+5\"" },
        { { "/stamp", "3", "/at", "@-" },
          "/at @SECONDS takes a whole number of seconds since 1970-01-01 00:00:00 UTC, not \"@-\"" },
        { { "/stamp", "3", "/at", "@%SOURCE_DATE_EPOCH%" },
          "/at @SECONDS takes a whole number of seconds since 1970-01-01 00:00:00 UTC, not \"@%SOURCE_DATE_EPOCH%\"" },
        { { "/stamp", "3", "/at", "@-1" },    "/at @SECONDS cannot be before 1970-01-01 00:00:00 UTC: \"@-1\"" },
        { { "/check", "3", "/at", "@-0" },    "/at @SECONDS cannot be before 1970-01-01 00:00:00 UTC: \"@-0\"" },
        { { "/stamp", "3", "/at", "@99999999999999" },
          "/at @99999999999999 is past the last time a file time holds, @910692730085 (30828-09-14 02:48:05 UTC)" },
        { { "/stamp", "3", "/at", "@910692730086" },
          "/at @910692730086 is past the last time a file time holds, @910692730085 (30828-09-14 02:48:05 UTC)" },
        { { "/stamp", "3", "/at", "@184467440737095516160" },
          "/at @184467440737095516160 is past the last time a file time holds, @910692730085 (30828-09-14 02:48:05 UTC)" },
        { { "/stamp", "3", "/at" },           "/at needs a date and time, /at \"YYYY-MM-DD HH:MM[:SS]\", or /at @SECONDS" },
        { { "/stamp", "3", "/like" },         "/like needs a file or folder whose last-write time is the stamp: /like FILE" },
        { { "/stamp", "3", "/like", "/clamp" }, "/like needs a file or folder whose last-write time is the stamp: /like FILE" },
        { { "/stamp", "3", "/like", "a", "/like", "b" }, "/like is given more than once" },
        { { "/stamp", "3", "/at", "@5", "/like", "a" },  "/at and /like cannot both be given" },
        { { "/stamp", "3", "/like", "a", "/at", "@5" },  "/at and /like cannot both be given" },
        { { "/stamp", "3", "/at", "@5", "/at", "@5" },   "/at is given more than once" },
        { { "/check", "3", "/force" },        "/check does not take the option /force" },
        { { "/check", "3", "/dry-run" },      "/check does not take the option /dry-run" },
    };
    for (const Case &c : CASES) {
        CliRequest r = PARSE_COMMAND_LINE(c.args);
        std::string line = JOINED(c.args);
        EXPECT_EQ(r.action, CLI_BAD) << line;
        // The whole text is compared, so any change of wording in the parser has to be made in
        // this table too.
        EXPECT_EQ(r.error, c.why) << line;
    }
}

// Month, day and hour may have one digit, but the year needs four and minutes and seconds two:
// 2004-3-7 5:20 is read, while 05:2 is refused as a likely cut-off time. Blanks around the text
// are skipped, but anything else left over, such as PM, a trailing colon or a fraction, makes the
// whole text bad. Years run from 1601 to 9999, and leap days follow the Gregorian rule, so 2000
// has a 29 February and 1900 has none.
TEST(CommandLine, StampTexts)
{
    struct Case { const char *text; bool ok; const char *back; };
    const Case CASES[] = {
        { "2004-03-17 05:20",      true,  "2004-03-17 05:20:00" },
        { "2004-03-17 05:20:07",   true,  "2004-03-17 05:20:07" },
        { "  2004-3-7  5:20  ",    true,  "2004-03-07 05:20:00" },
        { "2000-02-29 12:00",      true,  "2000-02-29 12:00:00" },
        { "2024-02-29 12:00",      true,  "2024-02-29 12:00:00" },
        { "1601-01-01 00:00",      true,  "1601-01-01 00:00:00" },
        { "9999-12-31 23:59:59",   true,  "9999-12-31 23:59:59" },
        { "1900-02-29 12:00",      false, "" },
        { "2023-02-29 12:00",      false, "" },
        { "2004-04-31 12:00",      false, "" },
        { "2004-13-01 12:00",      false, "" },
        { "2004-00-10 12:00",      false, "" },
        { "2004-03-00 12:00",      false, "" },
        { "1600-12-31 12:00",      false, "" },
        { "2004-03-17 24:00",      false, "" },
        { "2004-03-17 05:60",      false, "" },
        { "2004-03-17 05:20:60",   false, "" },
        { "2004-03-17 05:2",       false, "" },
        { "2004-03-17 05:20:",     false, "" },
        { "2004-03-17 05:20:00.5", false, "" },
        { "2004-03-17T05:20",      false, "" },
        { "04-03-17 05:20",        false, "" },
        { "2004-03-17",            false, "" },
        { "",                      false, "" },
        { "2004-03-17 05:20 PM",   false, "" },
    };
    for (const Case &c : CASES) {
        // Starts from zeros for each case, so fields filled by an earlier text cannot make a later
        // one look right.
        StampTime t{};
        EXPECT_EQ(PARSE_STAMP_TEXT(c.text, t) != 0, c.ok) << "[" << c.text << "]";
        // The text is written back in its full form, with two-digit fields and seconds, which
        // shows that seconds left out became 00. A refused text promises nothing about t, so it is
        // not checked.
        if (c.ok) EXPECT_EQ(STAMP_TEXT(t), c.back) << "[" << c.text << "]";
    }
}

// The same calendar limits as for typed texts, applied to fields that did not come through
// PARSE_STAMP_TEXT. The day of week may disagree with the date: 17 March 2004 was a Wednesday, 3,
// yet the first case passes with 0.
TEST(CommandLine, RealStampTimes)
{
    struct Case { StampTime t; bool real; };
    const Case CASES[] = {
        { { 2004, 3, 0, 17, 5, 20, 0, 0 },   true },
        { { 2000, 2, 0, 29, 0, 0, 0, 0 },    true },
        { { 2004, 3, 3, 17, 5, 20, 0, 250 }, true },    // day of week and milliseconds aside
        { { 2004, 0, 0, 17, 5, 20, 0, 0 },   false },
        { { 2001, 2, 0, 29, 5, 20, 0, 0 },   false },
        { { 2004, 3, 0, 17, 24, 0, 0, 0 },   false },
        { { 1600, 3, 0, 17, 5, 20, 0, 0 },   false },
        { { 10000, 1, 0, 1, 0, 0, 0, 0 },    false },
        { { 2004, 3, 0, 17, 5, 20, 60, 0 },  false },
    };
    for (const Case &c : CASES) EXPECT_EQ(IS_REAL_STAMP_TIME(c.t), c.real) << STAMP_TEXT(c.t);
}

// Shared by the tests for resolving, listing and requests, so a change here shows up in all of
// them. Slots 3 and 7 have the same name once blanks and letter case are ignored. Slot 9 has an
// empty name and a section name in lower case. Slot 20 is named 5, which is also the number of an
// unsaved slot, while the name of slot 21, 77, is no slot number. Section 51 lies just past the
// last slot, 50.
const char *SETTINGS =
    "[Collection 3]\r\n"
    "zvName=Release build\r\n"
    "zvDate=2004 3 17\r\n"
    "zvTime=5 20 0 250\r\n"
    "zvSetC=1\r\n"
    "F1=C:\\Work\\app.exe\r\n"
    "F2=C:\\Work\\readme.txt\r\n"
    "[Collection 7]\r\n"
    "zvName=  release BUILD \r\n"
    "zvDate=2010 1 2\r\n"
    "zvTime=23 59 58 0\r\n"
    "zvSetC=0\r\n"
    "[collection 9]\r\n"
    "zvName=\r\n"
    "F1=C:\\a.txt\r\n"
    "[Collection 12]\r\n"
    "zvName=Docs\r\n"
    "zvSetC=\r\n"
    "[Collection 20]\r\n"
    "zvName=5\r\n"
    "[Collection 21]\r\n"
    "zvName=77\r\n"
    "[Collection 51]\r\n"
    "zvName=Beyond\r\n";

// A number from 1 to 50 is a slot and is not tried as a name: 5 reports that slot 5 was never
// saved, although slot 20 is named 5. A number outside that range is tried as a name, so 77 finds
// slot 21, while 0 and 51 find nothing. Names ignore letter case and surrounding blanks. The
// section name works only for a saved slot without a name of its own, and an empty text does not
// match the empty name of slot 9.
TEST(CommandLine, ResolvesSlotsAndNames)
{
    IniFile ini = PARSED(SETTINGS);
    struct Case { const char *text; int slot; const char *errorPart; };
    const Case CASES[] = {
        { "3",              3,  "" },
        { " 3 ",            3,  "" },
        { "03",             3,  "" },
        { "12",             12, "" },
        { "docs",           12, "" },
        { "DOCS",           12, "" },
        // an unnamed saved slot is listed, and named, by its section name
        { "collection 9",   9,  "" },
        { "9",              9,  "" },
        { "77",             21, "" },
        { "5",              0,  "slot 5 has never been saved" },
        { "1",              0,  "slot 1 has never been saved" },
        { "50",             0,  "slot 50 has never been saved" },
        { "0",              0,  "unknown collection \"0\"" },
        { "51",             0,  "unknown collection \"51\"" },
        { "Beyond",         0,  "unknown collection" },
        { "Collection 1",   0,  "unknown collection" },
        { "Nothing",        0,  "unknown collection \"Nothing\"" },
        { "",               0,  "unknown collection" },
        { "release build",  0,  "slots 3 and 7" },
        { "RELEASE BUILD",  0,  "slots 3 and 7" },
    };
    for (const Case &c : CASES) {
        std::string error;
        // A result of 0 means that no single slot was found; slots count from 1, so it cannot be
        // mistaken for one.
        EXPECT_EQ(RESOLVE_COLLECTION(ini, c.text, error), c.slot) << "[" << c.text << "]";
        // An empty errorPart is found in any text, so for the good cases this line proves nothing;
        // the check below demands that their error is empty.
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << "[" << c.text << "] " << error;
        if (c.slot) EXPECT_EQ(error, "") << c.text;
    }
}

// A shared name must not pick the first match, since the command would then change the files of a
// collection the user may not have meant. The message names all the slots, so the user can repeat
// the command with a number.
TEST(CommandLine, AmbiguousNameListsEverySlot)
{
    IniFile ini = PARSED("[Collection 1]\nzvName=x\n[Collection 2]\nzvName=X\n[Collection 40]\nzvName= x\n");
    std::string error;
    EXPECT_EQ(RESOLVE_COLLECTION(ini, "x", error), 0);
    EXPECT_NE(error.find("slots 1, 2 and 40"), std::string::npos) << error;
}

TEST(CommandLine, ListLines)
{
    IniFile ini = PARSED(SETTINGS);
    std::vector<std::string> lines;
    // Walking the slot numbers, not the sections, gives the lines in slot order and leaves out
    // section 51.
    for (int n = 1; n <= SLOT_COUNT; n++)
        if (SLOT_IS_SAVED(ini, n)) lines.push_back(LIST_LINE(ini, n));
    // The fields are slot, name, number of files, stamp and created or nocreated, with a tab
    // between them. Without a saved date the stamp reads now. A zvSetC that is missing, as in slot
    // 9, or empty, as in slot 12, counts as created; the 0 in slot 7 gives nocreated. The name of
    // slot 7 loses its outer blanks but keeps its letter case.
    const std::vector<std::string> WANT = {
        "3\tRelease build\t2\t2004-03-17 05:20:00\tcreated",
        "7\trelease BUILD\t0\t2010-01-02 23:59:58\tnocreated",
        "9\tCollection 9\t1\tnow\tcreated",
        "12\tDocs\t0\tnow\tcreated",
        "20\t5\t0\tnow\tcreated",
        "21\t77\t0\tnow\tcreated",
    };
    EXPECT_EQ(lines, WANT);
}

// A name holding a tab (or a CR or LF, which only a line of the file could
// not carry) keeps every line at five fields; the name itself still picks it.
TEST(CommandLine, ListLineOfANameWithATabHasFiveFields)
{
    IniFile ini = PARSED("[Collection 4]\nzvName=Q1\tdraft\nzvDate=2004 3 17\nzvTime=5 20 0 0\n");
    EXPECT_EQ(LIST_LINE(ini, 4), "4\tQ1 draft\t0\t2004-03-17 05:20:00\tcreated");
    std::string error;
    EXPECT_EQ(RESOLVE_COLLECTION(ini, "q1\tDRAFT", error), 4) << error;
}

TEST(CommandLine, RequestReplacesTheSavedStamp)
{
    IniFile ini = PARSED(SETTINGS);
    // A default request gives neither a time nor a choice about the creation time, so what comes
    // back is the saved collection itself.
    CliCollection saved = COLLECTION_FOR_REQUEST(ini, 3, CliRequest());
    EXPECT_EQ(saved.label, "Release build");
    EXPECT_TRUE(saved.hasTime);
    // the saved milliseconds are not part of a stamp
    EXPECT_EQ(saved.time.milliseconds, 0);
    EXPECT_EQ(STAMP_TEXT(saved.time), "2004-03-17 05:20:00");
    EXPECT_EQ(saved.setCreated, 1);
    EXPECT_EQ(saved.pathCount, 2u);
    // Folders and names run in parallel, one entry of each per file, with the backslash kept on
    // the folder. The folder is repeated for the second file, so joining the two entries at one
    // index gives back the full path.
    EXPECT_EQ(saved.files.folders, (std::vector<std::string>{ "C:\\Work\\", "C:\\Work\\" }));
    EXPECT_EQ(saved.files.names, (std::vector<std::string>{ "app.exe", "readme.txt" }));

    CliRequest r = PARSE_COMMAND_LINE({ "/stamp", "3", "/at", "2020-06-01 10:11:12", "/nocreated" });
    // Options override the saved values one by one: the time and the created choice (saved as 1,
    // now 0) come from the request, while the list of files still comes from the settings.
    CliCollection given = COLLECTION_FOR_REQUEST(ini, 3, r);
    EXPECT_EQ(STAMP_TEXT(given.time), "2020-06-01 10:11:12");
    EXPECT_EQ(given.setCreated, 0);
    EXPECT_EQ(given.files.names, saved.files.names);

    // Slot 12 has neither date nor time, and hasTime must say so, or a caller would take the empty
    // time for a real stamp. Its empty zvSetC still counts as 1.
    CliCollection undated = COLLECTION_FOR_REQUEST(ini, 12, CliRequest());
    EXPECT_FALSE(undated.hasTime);
    EXPECT_EQ(undated.setCreated, 1);
    // a stamp in UTC or from a reference file stands in for a missing date
    for (const ARGS &a : { ARGS{ "/check", "12", "/at", "@5" }, ARGS{ "/check", "12", "/like", "ref" } })
        EXPECT_TRUE(COLLECTION_FOR_REQUEST(ini, 12, PARSE_COMMAND_LINE(a)).hasTime) << a[3];
}

// Parts with a count of zero are left out. The noun follows the total, giving 1 of 1 file but 0 of
// 0 files.
TEST(CommandLine, Summaries)
{
    EXPECT_EQ(STAMP_SUMMARY(118, 120, 2, 0, 0, false), "Stamped 118 of 120 files; 2 could not be changed");
    EXPECT_EQ(STAMP_SUMMARY(120, 120, 0, 0, 0, false), "Stamped 120 of 120 files");
    EXPECT_EQ(STAMP_SUMMARY(1, 1, 0, 0, 0, false), "Stamped 1 of 1 file");
    EXPECT_EQ(STAMP_SUMMARY(0, 0, 0, 0, 0, false), "Stamped 0 of 0 files");
    EXPECT_EQ(STAMP_SUMMARY(7, 10, 2, 0, 1, false), "Stamped 7 of 10 files; 2 could not be changed; 1 missing");
    // The one file holding another time is still among the 3 stamped, so the counts in a summary
    // need not add up to the total.
    EXPECT_EQ(STAMP_SUMMARY(3, 3, 0, 1, 0, false), "Stamped 3 of 3 files; 1 holds another time than the one chosen");
    EXPECT_EQ(STAMP_SUMMARY(9, 10, 0, 0, 1, true), "Would stamp 9 of 10 files; 1 missing (dry run: nothing was changed)");
    // The optional last argument counts the files left alone because they were not newer than the
    // stamp. It is printed first after the totals, ahead of the failures, although it comes last
    // in the call.
    EXPECT_EQ(STAMP_SUMMARY(80, 120, 0, 0, 0, false, 40), "Stamped 80 of 120 files; 40 already at or before the stamp");
    EXPECT_EQ(STAMP_SUMMARY(0, 3, 1, 0, 0, true, 2),
              "Would stamp 0 of 3 files; 2 already at or before the stamp; 1 could not be changed (dry run: nothing was changed)");
    EXPECT_EQ(CHECK_SUMMARY(0, 3, 0, "2004-03-17 05:20:00"), "All 3 files carry the stamp 2004-03-17 05:20:00");
    // The verb follows the number of differing files and the noun follows the total, hence 1 of 3
    // files differs but 2 of 3 files differ. With none differing the sentence changes form
    // altogether.
    EXPECT_EQ(CHECK_SUMMARY(1, 3, 0, "2004-03-17 05:20:00"), "1 of 3 files differs from the stamp 2004-03-17 05:20:00");
    EXPECT_EQ(CHECK_SUMMARY(2, 3, 1, "2004-03-17 05:20:00"),
              "2 of 3 files differ from the stamp 2004-03-17 05:20:00; 1 missing");
    EXPECT_EQ(RESTORE_SUMMARY(5, 5, 0, 0, 0, 0), "Restored 5 of 5 files");
    EXPECT_EQ(RESTORE_SUMMARY(2, 5, 1, 1, 1, 0),
              "Restored 2 of 5 files; 1 changed since the stamp, left as it is; 1 could not be changed; 1 missing");
    // The third argument counts files changed since the stamp, and its wording switches between it
    // is and they are. The last counts damaged places in the restore file, not files, so it stands
    // apart from the total of 3.
    EXPECT_EQ(RESTORE_SUMMARY(1, 3, 2, 0, 0, 2),
              "Restored 1 of 3 files; 2 changed since the stamp, left as they are; the restore file is damaged in 2 places");
}

} // namespace

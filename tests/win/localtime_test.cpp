// Local time under the zone's rules for the year of the date itself: the
// stamp's conversion to UTC and the rows' modified text, in New York (whose
// summer time began on the first Sunday of April until 2006 and on the
// second Sunday of March since 2007) and in Berlin, winter and summer, with
// the hour skipped in spring and the hour repeated in autumn.
//
// Wine takes the zone from the Unix environment a process starts with (a
// Windows child inherits its parent's), so each zone's cases run in a copy
// of this program started through the Unix side with TZ set; the copy
// writes its answers to a file.
#include "stamp_support.h"
#include "filelist.h"
#include "filerow_win.h"
#include "localtime_win.h"
#include "stamp.h"
#include "unix_side.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ZONE_CASE {
    const char *tz;
    SYSTEMTIME local;   // as chosen in the pickers
    SYSTEMTIME utc;     // the instant stamped
    SYSTEMTIME shown;   // what the row shows for it
    const char *why;
};

SYSTEMTIME T(int y, int mo, int d, int h, int mi) { return MAKE_TIME(y, mo, d, h, mi); }

const char NEW_YORK[] = "America/New_York", BERLIN[] = "Europe/Berlin";

const ZONE_CASE CASES[] = {
    {NEW_YORK, T(2004, 3, 17, 5, 20), T(2004, 3, 17, 10, 20), T(2004, 3, 17, 5, 20), "2004: still winter time"},
    {NEW_YORK, T(2004, 4, 3, 12, 0), T(2004, 4, 3, 17, 0), T(2004, 4, 3, 12, 0), "2004: the day before the change"},
    {NEW_YORK, T(2004, 4, 4, 12, 0), T(2004, 4, 4, 16, 0), T(2004, 4, 4, 12, 0), "2004: first summer day"},
    {NEW_YORK, T(2004, 4, 4, 2, 30), T(2004, 4, 4, 7, 30), T(2004, 4, 4, 3, 30), "2004: skipped hour"},
    {NEW_YORK, T(2004, 10, 30, 12, 0), T(2004, 10, 30, 16, 0), T(2004, 10, 30, 12, 0), "2004: last summer day"},
    {NEW_YORK, T(2010, 3, 17, 5, 20), T(2010, 3, 17, 9, 20), T(2010, 3, 17, 5, 20), "2010: summer time already"},
    {NEW_YORK, T(2010, 3, 13, 12, 0), T(2010, 3, 13, 17, 0), T(2010, 3, 13, 12, 0), "2010: the day before the change"},
    {NEW_YORK, T(2010, 11, 6, 12, 0), T(2010, 11, 6, 16, 0), T(2010, 11, 6, 12, 0), "2010: last summer day"},
    {NEW_YORK, T(2010, 11, 7, 1, 30), T(2010, 11, 7, 5, 30), T(2010, 11, 7, 1, 30), "2010: repeated hour, first"},
    {NEW_YORK, T(2010, 11, 7, 3, 0), T(2010, 11, 7, 8, 0), T(2010, 11, 7, 3, 0), "2010: winter again"},
    {NEW_YORK, MAKE_TIME(2004, 12, 31, 22, 0, 59), MAKE_TIME(2005, 1, 1, 3, 0, 59), T(2004, 12, 31, 22, 0),
     "new year across UTC, seconds kept"},
    {BERLIN, T(2024, 1, 15, 5, 20), T(2024, 1, 15, 4, 20), T(2024, 1, 15, 5, 20), "winter"},
    {BERLIN, T(2024, 7, 15, 5, 20), T(2024, 7, 15, 3, 20), T(2024, 7, 15, 5, 20), "summer"},
    {BERLIN, T(2024, 3, 31, 1, 30), T(2024, 3, 31, 0, 30), T(2024, 3, 31, 1, 30), "last winter hour"},
    {BERLIN, T(2024, 3, 31, 2, 30), T(2024, 3, 31, 1, 30), T(2024, 3, 31, 3, 30), "skipped hour"},
    {BERLIN, T(2024, 3, 31, 3, 30), T(2024, 3, 31, 1, 30), T(2024, 3, 31, 3, 30), "first summer hour"},
    {BERLIN, T(2024, 10, 27, 2, 30), T(2024, 10, 27, 0, 30), T(2024, 10, 27, 2, 30), "repeated hour, first"},
    {BERLIN, T(2024, 10, 27, 3, 30), T(2024, 10, 27, 2, 30), T(2024, 10, 27, 3, 30), "winter again"},
    {BERLIN, MAKE_TIME(2004, 1, 1, 0, 30, 15), MAKE_TIME(2003, 12, 31, 23, 30, 15), T(2004, 1, 1, 0, 30),
     "new year across UTC, seconds kept"},
};
const size_t CASE_COUNT = sizeof CASES / sizeof CASES[0];

const char OUT_VARIABLE[] = "ZELVAN_LOCALTIME_OUT";

// In the copy: for each case of its zone, the stamp's instant, the row's
// modified text of a file carrying that instant, and whether the text is
// the expected one; one line per case, "-" for another zone's case.
int ANSWER_FOR_PARENT()
{
    char out[MAX_PATH] = "", tz[64] = "";
    if (!GetEnvironmentVariableA(OUT_VARIABLE, out, sizeof out)) return 0;
    GetEnvironmentVariableA("TZ", tz, sizeof tz);
    std::string folder = NEW_TEST_FOLDER(), part = std::string(out) + ".part";
    FILE *f = fopen(part.c_str(), "w");
    if (!f) ExitProcess(2);
    for (size_t i = 0; i < CASE_COUNT; i++) {
        const ZONE_CASE &c = CASES[i];
        if (strcmp(c.tz, tz) != 0) {
            fprintf(f, "-\n");
            continue;
        }
        FILETIME stamp = {};
        int ok = LOCAL_STAMP_TO_FILETIME(c.local, stamp);
        std::string name = "case" + std::to_string(i) + ".txt";
        WRITE_BYTES(folder + name, "x");
        HANDLE h = CreateFileA((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME utc;
        SystemTimeToFileTime(&c.utc, &utc);
        SetFileTime(h, nullptr, nullptr, &utc);
        CloseHandle(h);
        RESET_FILE_LIST();
        std::vector<std::string> folders{folder}, names{name};
        ADD_FILE_ROWS(folders, names);
        bool rowRight = g_fileCount == 1 && ROW_FIELD(g_fileRows[0], ROW_FIELD_MODIFIED) == MODIFIED_TEXT(c.shown);
        fprintf(f, "%d %llu %d\n", ok, (unsigned long long)TICKS(stamp), rowRight ? 1 : 0);
    }
    fclose(f);
    MoveFileA(part.c_str(), out);
    ExitProcess(0);
}
[[maybe_unused]] const int g_answering = ANSWER_FOR_PARENT();

// Starts a copy of this program in zone `tz` from the Unix side and reads
// its answers; false when that cannot be done here.
bool RUN_IN_ZONE(const char *tz, std::vector<std::string> &lines)
{
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string folder = NEW_TEST_FOLDER(), out = folder + "answers.txt";
    lines.clear();
    if (UNIX_PATH(folder).empty()) return false;
    UNIX_SHELL(folder, std::string("TZ=") + tz + " " + OUT_VARIABLE + "='" + out + "' wine '" + self + "'", 30000);
    FILE *f = fopen(out.c_str(), "r");
    if (!f) return true;
    char line[128];
    while (fgets(line, sizeof line, f)) lines.push_back(line);
    fclose(f);
    return true;
}

class DaylightSavingRules : public ::testing::TestWithParam<const char *> {};

TEST_P(DaylightSavingRules, OfTheDatesOwnYearInStampAndRow)
{
    const char *tz = GetParam();
    std::vector<std::string> lines;
    if (!RUN_IN_ZONE(tz, lines)) GTEST_SKIP() << "cannot start a copy of this program in another zone here";
    ASSERT_EQ(lines.size(), CASE_COUNT) << "the copy in " << tz << " gave no answer";
    for (size_t i = 0; i < CASE_COUNT; i++) {
        const ZONE_CASE &c = CASES[i];
        if (strcmp(c.tz, tz) != 0) continue;
        SCOPED_TRACE(std::string(tz) + ", " + c.why);
        int ok = 0, rowRight = 0;
        unsigned long long ticks = 0;
        ASSERT_EQ(sscanf(lines[i].c_str(), "%d %llu %d", &ok, &ticks, &rowRight), 3) << lines[i];
        EXPECT_NE(ok, 0);
        EXPECT_EQ(ticks, UTC_TICKS(c.utc)) << "stamped " << ((long long)(ticks - UTC_TICKS(c.utc)) / 600000000)
                                           << " minutes off";
        EXPECT_EQ(rowRight, 1) << "the row does not show " << MODIFIED_TEXT(c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, DaylightSavingRules, ::testing::Values(NEW_YORK, BERLIN),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(strchr(i.param, '/') + 1);
                         });

} // namespace

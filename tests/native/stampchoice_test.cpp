// Which times a stamp sets, clamped or not; seconds since 1970 as file times.
#include <gtest/gtest.h>

#include "../../core/stampchoice.h"

namespace {

TEST(StampChoice, SecondsSince1970AreFileTimes)
{
    struct Case { const char *text; EpochRead read; uint64_t ticks; };
    // Ticks are the seconds plus 11644473600, times 10,000,000. The last second accepted,
    // 910692730085, gives 9223372036850000000, and one more would pass the largest signed 64-bit
    // value. Blanks around the number and leading zeros do not matter, but a blank inside does. A
    // minus sign before digits is negative even for -0, while a minus without digits is no whole
    // number.
    const Case CASES[] = {
        { "0",                      EPOCH_OK,        116444736000000000ull },
        // 2004-03-17 04:20:00 UTC
        { "1079497200",             EPOCH_OK,        127239708000000000ull },
        { "  1079497200 ",          EPOCH_OK,        127239708000000000ull },
        { "00000000000001079497200", EPOCH_OK,       127239708000000000ull },
        { "910692730085",           EPOCH_OK,        9223372036850000000ull },
        { "910692730086",           EPOCH_TOO_LATE,  0 },
        { "99999999999999999999999", EPOCH_TOO_LATE, 0 },
        { "",                       EPOCH_EMPTY,     0 },
        { "   ",                    EPOCH_EMPTY,     0 },
        { "-1",                     EPOCH_NEGATIVE,  0 },
        { "-0",                     EPOCH_NEGATIVE,  0 },
        { "-",                      EPOCH_NOT_WHOLE, 0 },
        { "1e9",                    EPOCH_NOT_WHOLE, 0 },
        { "12 34",                  EPOCH_NOT_WHOLE, 0 },
        { "0x10",                   EPOCH_NOT_WHOLE, 0 },
        { "-abc",                   EPOCH_NOT_WHOLE, 0 },
    };
    for (const Case &c : CASES) {
        uint64_t ticks = 0;
        EXPECT_EQ(PARSE_EPOCH_SECONDS(c.text, ticks), c.read) << "[" << c.text << "]";
        // The ticks are compared only for accepted texts; a refusal is judged by its reason alone.
        if (c.read == EPOCH_OK) EXPECT_EQ(ticks, c.ticks) << "[" << c.text << "]";
    }
}

TEST(StampChoice, ClampSetsOnlyTimesAfterTheStamp)
{
    // One tick on either side of the stamp tests the comparison at its edge: a time equal to the
    // stamp must not count as newer.
    const uint64_t S = 127239708000000000ull, BEFORE = S - 1, AFTER = S + 1;
    struct Case { uint64_t written, created; bool setCreated, clamp, write, creation; };
    // With clamp a time is set only if it is later than the stamp, and the creation time also
    // needs its option. Neither time affects the other, so a file with an old last-write time and
    // a new creation time gets only the second one set.
    const Case CASES[] = {
        // not clamped: the last-write time always, the creation time with the option
        { BEFORE, BEFORE, false, false, true,  false },
        { BEFORE, BEFORE, true,  false, true,  true  },
        { S,      S,      true,  false, true,  true  },
        // clamped: older and equal stay, newer gets the stamp
        { BEFORE, BEFORE, true,  true,  false, false },
        { S,      S,      true,  true,  false, false },
        { AFTER,  AFTER,  true,  true,  true,  true  },
        { AFTER,  AFTER,  false, true,  true,  false },
        // each of the two on its own: a copy made today of an old file
        { BEFORE, AFTER,  true,  true,  false, true  },
        { BEFORE, AFTER,  false, true,  false, false },
        { AFTER,  BEFORE, true,  true,  true,  false },
        { UINT64_MAX >> 1, 0, true, true, true, false },
    };
    for (const Case &c : CASES) {
        // The file's own times go in first, last-write before creation, and then the stamp.
        TimesChosen t = CHOOSE_TIMES(c.written, c.created, S, c.setCreated, c.clamp);
        EXPECT_EQ(t.write, c.write) << c.written - S << " " << c.created - S << " " << c.setCreated << c.clamp;
        EXPECT_EQ(t.creation, c.creation) << c.written - S << " " << c.created - S << " " << c.setCreated << c.clamp;
    }
}

TEST(StampChoice, UtcTextShowsTheHundredNanosecondsOnlyWhenThere)
{
    EXPECT_EQ(UTC_STAMP_TEXT(127239708000000000ull), "2004-03-17 04:20:00 UTC");
    // The last seven digits of the ticks are the fraction: ...1234567 is shown as .1234567, while
    // seven zeros leave out the point as well.
    EXPECT_EQ(UTC_STAMP_TEXT(127239708001234567ull), "2004-03-17 04:20:00.1234567 UTC");
    EXPECT_EQ(UTC_STAMP_TEXT(0), "1601-01-01 00:00:00 UTC");
    // The latest time PARSE_EPOCH_SECONDS accepts in the test above, so a five-digit year must be
    // shown in full.
    EXPECT_EQ(UTC_STAMP_TEXT(9223372036850000000ull), "30828-09-14 02:48:05 UTC");
}

} // namespace

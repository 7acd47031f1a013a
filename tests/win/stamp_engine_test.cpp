// The stamp engine without any window: what it reports to its caller and in
// which order (the step before the first file, refused files, files whose
// file system keeps another time, progress), and the times read back from
// files stamped with dates their file system cannot hold.
#include "stamp_support.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A copy of this program started by HOLD_IN_CHILD only holds a file.
[[maybe_unused]] const int g_holdingChild = HOLD_FILE_FOR_PARENT();

FILETIME STAMP_OF(const SYSTEMTIME &local)
{
    FILETIME f = {};
    EXPECT_NE(LOCAL_STAMP_TO_FILETIME(local, f), 0) << SHOW_TIME(local);
    return f;
}

// Every callback of a run as one line, in the order they came.
struct RECORDER {
    std::vector<std::string> events;
    StampCallbacks callbacks;
    bool goOn = true;
    std::function<void(SYSTEMTIME &)> onRefused;

    RECORDER()
    {
        callbacks.beforeFirst = [this](const std::vector<std::string> &paths) {
            events.push_back("before " + std::to_string(paths.size()));
            return goOn;
        };
        callbacks.refused = [this](size_t i, const std::string &, SYSTEMTIME &local) {
            events.push_back("refused " + std::to_string(i));
            if (onRefused) onRefused(local);
        };
        callbacks.setOther = [this](size_t i, const std::string &, const FILETIME &held) {
            events.push_back("other " + std::to_string(i) + " " + SHOW_TIME(held));
        };
        callbacks.progress = [this](size_t done, size_t total) {
            // Only the last one is certain; the others depend on the clock.
            if (done == total) events.push_back("done " + std::to_string(done) + "/" + std::to_string(total));
        };
    }
};

class StampEngine : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override { folder = NEW_TEST_FOLDER(); }
    std::vector<std::string> MAKE_FILES(std::initializer_list<const char *> names)
    {
        std::vector<std::string> paths;
        for (const char *n : names) paths.push_back(MAKE_STAMPED_FILE(folder, n, OLD));
        return paths;
    }
};

const SYSTEMTIME STAMP = MAKE_TIME(2004, 3, 17, 5, 20);

TEST_F(StampEngine, ReportsEachFileInListOrderAndCountsThem)
{
    std::vector<std::string> files = MAKE_FILES({"a.txt", "held.txt", "c.txt"});
    std::vector<std::string> paths = {files[0], folder + "missing.txt", files[1], files[2], folder + "*.txt"};
    RECORDER r;
    std::vector<uint64_t> writesBefore;
    r.callbacks.beforeFirst = [&](const std::vector<std::string> &p) {
        for (const std::string &f : files) writesBefore.push_back(TICKS(READ_TIMES(f).write));
        r.events.push_back("before " + std::to_string(p.size()));
        return true;
    };
    HELD_FILE held = HOLD_HERE(files[1]);
    StampTotals totals = STAMP_FILES(paths, STAMP, 1, r.callbacks);
    RELEASE(held);
    EXPECT_EQ(r.events, (std::vector<std::string>{"before 5", "refused 2", "done 5/5"}));
    EXPECT_TRUE(totals.started);
    EXPECT_EQ(totals.set, 2u);
    EXPECT_EQ(totals.missing, 2u);
    EXPECT_EQ(totals.refused, 1u);
    EXPECT_EQ(totals.setOther, 0u);
    // Nothing was touched before the step before the first file.
    for (uint64_t w : writesBefore) EXPECT_EQ(w, TICKS(OLD.write));
    EXPECT_EQ(TICKS(READ_TIMES(files[0]).write), TICKS(STAMP_OF(STAMP)));
    EXPECT_EQ(TICKS(READ_TIMES(files[1]).write), TICKS(OLD.write));
    EXPECT_EQ(TICKS(READ_TIMES(files[2]).write), TICKS(STAMP_OF(STAMP)));
}

TEST_F(StampEngine, StepBeforeTheFirstFileCanEndTheRunWithNothingChanged)
{
    std::vector<std::string> files = MAKE_FILES({"a.txt", "b.txt"});
    RECORDER r;
    r.goOn = false;
    StampTotals totals = STAMP_FILES(files, STAMP, 1, r.callbacks);
    EXPECT_EQ(r.events, std::vector<std::string>{"before 2"});
    EXPECT_FALSE(totals.started);
    EXPECT_EQ(totals.set + totals.missing + totals.refused + totals.setOther, 0u);
    for (const std::string &f : files) EXPECT_EQ(TICKS(READ_TIMES(f).write), TICKS(OLD.write)) << f;
}

TEST_F(StampEngine, StampChangedAfterARefusedFileAppliesToTheFilesAfterIt)
{
    std::vector<std::string> files = MAKE_FILES({"a.txt", "held.txt", "c.txt"});
    const SYSTEMTIME later = MAKE_TIME(2006, 8, 9, 7, 8, 9);
    RECORDER r;
    r.onRefused = [&](SYSTEMTIME &local) { local = later; };
    HELD_FILE held = HOLD_HERE(files[1]);
    STAMP_FILES(files, STAMP, 0, r.callbacks);
    RELEASE(held);
    EXPECT_EQ(TICKS(READ_TIMES(files[0]).write), TICKS(STAMP_OF(STAMP)));
    EXPECT_EQ(TICKS(READ_TIMES(files[2]).write), TICKS(STAMP_OF(later)));
}

TEST_F(StampEngine, EmptyListStillHasItsStepBeforeAndItsEnd)
{
    RECORDER r;
    StampTotals totals = STAMP_FILES({}, STAMP, 1, r.callbacks);
    EXPECT_EQ(r.events, (std::vector<std::string>{"before 0", "done 0/0"}));
    EXPECT_TRUE(totals.started);
}

// A path that fails the existence test is skipped without a word; one that
// passes it but cannot be opened is refused.
TEST_F(StampEngine, PathsThatFailTheExistenceTestOrTheOpen)
{
    std::string file = MAKE_STAMPED_FILE(folder, "a.txt", OLD);
    std::string longFile = MAKE_STAMPED_FILE(folder, std::string(255 - folder.size(), 'n'), OLD);
    ASSERT_EQ(longFile.size(), 255u);
    std::string heldFile = MAKE_STAMPED_FILE(folder, "held.txt", OLD);
    std::string folderPath = folder.substr(0, folder.size() - 1);
    struct Case { const char *what; std::string path; StampOutcome outcome; };
    const Case CASES[] = {
        {"an existing file", file, STAMP_SET},
        {"a file held by another handle", heldFile, STAMP_REFUSED},
        {"blanks after it", file + "  ", STAMP_SET},
        {"blanks before it: found, but not opened", "  " + file, STAMP_REFUSED},
        {"a missing file", folder + "missing.txt", STAMP_MISSING},
        {"a wildcard that matches", folder + "*.txt", STAMP_MISSING},
        {"a single-character wildcard", folder + "?.txt", STAMP_MISSING},
        {"empty", "", STAMP_REFUSED},
        {"blanks only", "   ", STAMP_REFUSED},
        {"a folder: its own times", folderPath, STAMP_SET},
        {"a file of that name with more after it", longFile + "xy", STAMP_MISSING},
        {"too long for any file", folder + std::string(290, 'q'), STAMP_MISSING},
    };
    // The same outcomes where the caller has just found the paths and the
    // existence test waits for a failed open (the command line).
    HELD_FILE held = HOLD_HERE(heldFile);
    for (bool foundJustNow : {false, true})
        for (const Case &c : CASES) {
            SCOPED_TRACE(std::string(c.what) + (foundJustNow ? ", found just now" : ""));
            RECORDER r;
            StampRules rules;
            rules.foundJustNow = foundJustNow;
            StampTotals totals = STAMP_FILES_AT({c.path}, STAMP_OF(STAMP), 1, rules, r.callbacks);
            EXPECT_EQ(totals.set, c.outcome == STAMP_SET ? 1u : 0u);
            EXPECT_EQ(totals.missing, c.outcome == STAMP_MISSING ? 1u : 0u);
            EXPECT_EQ(totals.refused, c.outcome == STAMP_REFUSED ? 1u : 0u);
            EXPECT_EQ(r.events.size(), c.outcome == STAMP_REFUSED ? 3u : 2u);   // before, refused, done
        }
    RELEASE(held);
    EXPECT_EQ(TICKS(READ_TIMES(file).write), TICKS(STAMP_OF(STAMP)));
    EXPECT_EQ(TICKS(READ_TIMES(longFile).write), TICKS(OLD.write));
}

// Dates the file system here may not hold. ext4 keeps seconds from 1901-12-13
// 20:45:52 to 2446-05-10 22:38:55 UTC and clamps the rest to those ends;
// NTFS holds all of them. A time that is held reads back exactly; one that is
// not is reported with the time the file keeps.
TEST_F(StampEngine, TimesTheFileSystemCannotHoldAreReportedWithTheTimeKept)
{
    const FILETIME EXT4_FIRST = UTC_FILETIME(1901, 12, 13, 20, 45, 52), EXT4_LAST = UTC_FILETIME(2446, 5, 10, 22, 38, 55);
    struct Case { SYSTEMTIME local; const FILETIME *ext4; };
    const Case CASES[] = {
        {MAKE_TIME(2004, 3, 17, 5, 20), nullptr},
        {MAKE_TIME(1980, 1, 1, 12, 0, 1), nullptr},
        {MAKE_TIME(1900, 1, 1, 5, 20), &EXT4_FIRST},
        {MAKE_TIME(1752, 9, 14, 5, 20), &EXT4_FIRST},
        {MAKE_TIME(2500, 1, 1, 5, 20), &EXT4_LAST},
    };
    for (const Case &c : CASES) {
        SCOPED_TRACE(SHOW_TIME(c.local));
        std::string file = MAKE_STAMPED_FILE(folder, "far.txt", OLD);
        FILETIME stamp = STAMP_OF(c.local), held = {};
        StampOutcome outcome = STAMP_ONE_FILE(file, &stamp, 1, &held);
        FILE_TIMES now = READ_TIMES(file);
        if (outcome == STAMP_SET) {
            EXPECT_EQ(TICKS(now.write), TICKS(stamp)) << SHOW_TIME(now.write);
        } else {
            ASSERT_EQ(outcome, STAMP_SET_OTHER);
            ASSERT_NE(c.ext4, nullptr) << "a time every file system here holds: " << SHOW_TIME(held);
            EXPECT_EQ(TICKS(held), TICKS(now.write));
            EXPECT_EQ(TICKS(held), TICKS(*c.ext4)) << SHOW_TIME(held);
            std::printf("[ outcome  ] %s is kept as %s\n", SHOW_TIME(c.local).c_str(), SHOW_TIME(held).c_str());
        }
        DeleteFileA(file.c_str());
    }
}

TEST_F(StampEngine, RunReportsEachFileKeptAtAnotherTimeOnce)
{
    std::vector<std::string> files = MAKE_FILES({"a.txt", "b.txt"});
    FILETIME probe = STAMP_OF(MAKE_TIME(1900, 1, 1, 5, 20));
    if (TICKS(KEPT_WRITE_TIME(folder, probe)) == TICKS(probe)) GTEST_SKIP() << "this file system holds 1900";
    RECORDER r;
    StampTotals totals = STAMP_FILES(files, MAKE_TIME(1900, 1, 1, 5, 20), 0, r.callbacks);
    std::string kept = SHOW_TIME(READ_TIMES(files[0]).write);
    EXPECT_EQ(r.events, (std::vector<std::string>{"before 2", "other 0 " + kept, "other 1 " + kept, "done 2/2"}));
    EXPECT_EQ(totals.setOther, 2u);
    EXPECT_EQ(totals.set, 0u);
}

} // namespace

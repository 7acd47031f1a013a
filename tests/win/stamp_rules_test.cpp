// The stamp engine's rules for a fixed instant: clamping (only times after
// the stamp are set, each of the two on its own), as the SetFileTime calls
// and the files on disk show it, and read-only files stamped (and restored)
// on request with their read-only mark put back, also when the stamp fails
// or the mark cannot be put back.
#include "stamp_support.h"
#include "restore.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Initialised before main runs, so the child started through HOLD_IN_CHILD can do its holding
// before any test begins. Only the call's effect matters, hence the unused mark.
[[maybe_unused]] const int g_holdingChild = HOLD_FILE_FOR_PARENT();

// Given in UTC, so the expected times are the same in whatever zone the tests run.
const FILETIME STAMP = UTC_FILETIME(2004, 3, 17, 4, 20);

// Moves a file time by steps of 100 ns. The sum is made in 64 bits so that a carry reaches the
// high half: a low half of 0xFFFFFFFF plus 1 gives low 0 and high one more. A negative count also
// works, because unsigned addition wraps.
FILETIME PLUS_TICKS(const FILETIME &t, int64_t ticks)
{
    uint64_t v = TICKS(t) + (uint64_t)ticks;
    return FILETIME{(DWORD)v, (DWORD)(v >> 32)};
}

// A path that cannot be read gives INVALID_FILE_ATTRIBUTES, which has every bit set, so testing a
// single mark means something only for a file that exists.
DWORD ATTRIBUTES(const std::string &path) { return GetFileAttributesA(path.c_str()); }

StampRules RULES(bool clamp, bool force)
{
    StampRules r;
    r.clamp = clamp;
    r.force = force;
    return r;
}

// GoogleTest builds a new fixture for each test, so each gets its folder from its own SetUp call
// and the tests can reuse names such as marked.txt.
class StampRulesTest : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override { folder = NEW_TEST_FOLDER(); }
    // A file whose three times are all `t`.
    std::string FILE_AT(const char *name, const FILETIME &t) { return MAKE_STAMPED_FILE(folder, name, {t, t, t}); }
};

// Older, equal, newer by 100 ns, and in the future: with /clamp only the
// last two get the stamp, with and without the creation-time option.
TEST_F(StampRulesTest, ClampSetsOnlyTimesAfterTheStamp)
{
    if (!WATCH_SET_FILE_TIME()) GTEST_SKIP() << "SetFileTime cannot be watched here";
    struct Case { const char *name; FILETIME time; bool stamped; };
    // The middle two rows pin the limit: a time equal to the stamp is kept, one tick later is set.
    // If equal times were set too, the totals would be 3 set and 1 kept instead of 2 and 2.
    const Case CASES[] = {
        { "older.txt",  UTC_FILETIME(2001, 2, 3, 4, 5, 6), false },
        { "equal.txt",  STAMP,                             false },
        { "newer.txt",  PLUS_TICKS(STAMP, 1),              true  },
        { "future.txt", UTC_FILETIME(2090, 1, 1, 0, 0, 0), true  },
    };
    for (int setCreated : {0, 1}) {
        SCOPED_TRACE("set-created " + std::to_string(setCreated));
        std::vector<std::string> paths;
        for (const Case &c : CASES) paths.push_back(FILE_AT(c.name, c.time));
        // Called again after the files are made, so that only the engine's calls are counted. The
        // count of 2 in the second round also relies on this call starting from an empty record.
        WATCH_SET_FILE_TIME();
        StampTotals totals = STAMP_FILES_AT(paths, STAMP, setCreated, RULES(true, false), StampCallbacks());
        EXPECT_EQ(totals.set, 2u);
        EXPECT_EQ(totals.kept, 2u);
        EXPECT_EQ(totals.refused + totals.missing + totals.setOther, 0u);
        // One call per file that is after the stamp, in list order.
        ASSERT_EQ(g_setFileTimeCalls.size(), 2u);
        for (const SET_FILE_TIME_CALL &call : g_setFileTimeCalls) {
            EXPECT_TRUE(call.writeGiven);
            EXPECT_EQ(TICKS(call.write), TICKS(STAMP));
            // All three times of a file start out equal, so clamping decides alike for creation
            // and last write, and only the option makes the difference here.
            EXPECT_EQ(call.creationGiven, setCreated == 1);
            if (call.creationGiven) {
                EXPECT_EQ(TICKS(call.creation), TICKS(STAMP));
            }
            EXPECT_FALSE(call.accessGiven);
        }
        for (size_t i = 0; i < paths.size(); i++) {
            const Case &c = CASES[i];
            EXPECT_EQ(TICKS(READ_TIMES(paths[i]).write), TICKS(c.stamped ? STAMP : c.time)) << c.name;
            EXPECT_EQ(TICKS(READ_TIMES(paths[i]).access), TICKS(c.time)) << c.name;
            // The next round makes the same four names again and must start from fresh files.
            DeleteFileA(paths[i].c_str());
        }
    }
}

TEST_F(StampRulesTest, WithoutClampEveryFileGetsTheStamp)
{
    if (!WATCH_SET_FILE_TIME()) GTEST_SKIP() << "SetFileTime cannot be watched here";
    std::vector<std::string> paths = { FILE_AT("older.txt", UTC_FILETIME(2001, 2, 3, 4, 5, 6)), FILE_AT("equal.txt", STAMP),
                                       FILE_AT("future.txt", UTC_FILETIME(2090, 1, 1, 0, 0, 0)) };
    WATCH_SET_FILE_TIME();
    // Default rules must mean no clamping. The file already at the stamp still gets its call,
    // which is why 3 calls are expected and not 2.
    StampTotals totals = STAMP_FILES_AT(paths, STAMP, 1, StampRules(), StampCallbacks());
    EXPECT_EQ(totals.set, 3u);
    EXPECT_EQ(totals.kept, 0u);
    ASSERT_EQ(g_setFileTimeCalls.size(), 3u);
    for (const SET_FILE_TIME_CALL &call : g_setFileTimeCalls) EXPECT_TRUE(call.writeGiven && call.creationGiven);
    for (const std::string &p : paths) EXPECT_EQ(TICKS(READ_TIMES(p).write), TICKS(STAMP)) << p;
}

// A copy made today of an old file: its creation time is after the stamp,
// its last-write time before it. Clamped, only the creation time is set.
TEST_F(StampRulesTest, ClampDecidesTheCreationTimeOnItsOwn)
{
    // Clamping compares the creation time read from the disk, so the case exists only where the
    // file system keeps the one set below.
    if (!CREATION_TIME_KEPT(folder)) GTEST_SKIP() << "this file system does not keep a creation time of its own";
    if (!WATCH_SET_FILE_TIME()) GTEST_SKIP() << "SetFileTime cannot be watched here";
    FILETIME oldWrite = UTC_FILETIME(2001, 2, 3, 4, 5, 6), newCreation = UTC_FILETIME(2026, 12, 24, 0, 0, 0);
    std::string copy = MAKE_STAMPED_FILE(folder, "copy.txt", {newCreation, oldWrite, oldWrite});
    WATCH_SET_FILE_TIME();
    STAMP_FILES_AT({copy}, STAMP, 1, RULES(true, false), StampCallbacks());
    // Still one call, with the last-write time left out of it, rather than a call that writes the
    // old value back.
    ASSERT_EQ(g_setFileTimeCalls.size(), 1u);
    EXPECT_TRUE(g_setFileTimeCalls[0].creationGiven);
    EXPECT_FALSE(g_setFileTimeCalls[0].writeGiven);
    EXPECT_EQ(TICKS(READ_TIMES(copy).creation), TICKS(STAMP));
    EXPECT_EQ(TICKS(READ_TIMES(copy).write), TICKS(oldWrite));
}

// Read-only, and read-only and hidden: stamped, and the marks are back.
TEST_F(StampRulesTest, ForceStampsReadOnlyFilesAndTheyStayReadOnly)
{
    std::string plain = FILE_AT("plain.txt", OLD.write), hidden = FILE_AT("hidden.txt", OLD.write);
    // The hidden mark goes on first (see the Wine note on R and H in one call).
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(plain.c_str(), FILE_ATTRIBUTE_READONLY);
    // The marks are read back instead of assumed, since the file system may add others such as
    // archive. Comparing the whole value later shows that hidden and the rest survived as well.
    DWORD plainBefore = ATTRIBUTES(plain), hiddenBefore = ATTRIBUTES(hidden);
    // Without these two checks the test would pass without proving anything on a file system that
    // drops the read-only mark.
    ASSERT_TRUE(plainBefore & FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(hiddenBefore & FILE_ATTRIBUTE_READONLY);

    std::vector<std::string> left;
    StampCallbacks callbacks;
    callbacks.markLeft = [&](size_t, const std::string &path) { left.push_back(path); };
    StampTotals totals = STAMP_FILES_AT({plain, hidden}, STAMP, 0, RULES(false, true), callbacks);
    EXPECT_EQ(totals.set, 2u);
    EXPECT_EQ(totals.markLeft, 0u);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(TICKS(READ_TIMES(plain).write), TICKS(STAMP));
    EXPECT_EQ(TICKS(READ_TIMES(hidden).write), TICKS(STAMP));
    EXPECT_EQ(ATTRIBUTES(plain), plainBefore);
    EXPECT_EQ(ATTRIBUTES(hidden), hiddenBefore);
    // Windows refuses to delete a read-only file, so the marks come off before the folder can be
    // cleared.
    SetFileAttributesA(plain.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(StampRulesTest, ForcePutsTheMarkBackWhenTheStampFails)
{
    std::string path = FILE_AT("held.txt", OLD.write);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    // The hold makes the stamp fail even with force on, so the mark has to come back on the
    // failure path as well as after a success.
    HELD_FILE held = HOLD_IN_CHILD(path);
    StampTotals totals = STAMP_FILES_AT({path}, STAMP, 0, RULES(false, true), StampCallbacks());
    RELEASE(held);
    EXPECT_EQ(totals.refused, 1u);
    EXPECT_EQ(totals.markLeft, 0u);
    EXPECT_TRUE(ATTRIBUTES(path) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(TICKS(READ_TIMES(path).write), TICKS(OLD.write));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// SetFileAttributesA refusing to put the read-only mark back.
typedef BOOL(WINAPI *SET_ATTRIBUTES_FN)(LPCSTR, DWORD);
SET_ATTRIBUTES_FN g_realSetAttributes;
// Only calls that would set the read-only mark fail. Taking the mark off still goes through to the
// real function, so the file gets stamped and just the last step is refused.
BOOL WINAPI NO_READ_ONLY_MARK(LPCSTR path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return g_realSetAttributes(path, attributes);
}

// Redirects this program's own calls to SetFileAttributesA for as long as the object lives, by
// swapping the entry in its import table. Only one may live at a time: a second would save the
// replacement as the real function, which would then call itself without end.
struct ATTRIBUTES_HOOK {
    void **slot = IMPORT_SLOT(GetModuleHandleA(nullptr), "SetFileAttributesA");
    // The import table may lie in read-only memory, so the page is made writable for the swap and
    // then given its former protection back.
    void PUT(void *to)
    {
        DWORD was = 0;
        VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was);
        *slot = to;
        VirtualProtect(slot, sizeof *slot, was, &was);
    }
    ATTRIBUTES_HOOK()
    {
        if (!slot) return;
        // Saved before the swap, because the replacement passes calls on through this pointer and
        // the destructor puts it back.
        g_realSetAttributes = (SET_ATTRIBUTES_FN)*slot;
        PUT((void *)NO_READ_ONLY_MARK);
    }
    ~ATTRIBUTES_HOOK()
    {
        if (slot) PUT((void *)g_realSetAttributes);
    }
};

TEST_F(StampRulesTest, AMarkThatCannotBePutBackIsReported)
{
    std::string fine = FILE_AT("fine.txt", OLD.write), marked = FILE_AT("marked.txt", OLD.write);
    SetFileAttributesA(marked.c_str(), FILE_ATTRIBUTE_READONLY);
    std::vector<std::string> left;
    StampCallbacks callbacks;
    // The position is recorded with the path, to show that it counts within the whole list:
    // marked.txt is reported as 1 although it is the first report.
    callbacks.markLeft = [&](size_t i, const std::string &path) { left.push_back(std::to_string(i) + " " + path); };
    StampTotals totals;
    {
        // The inner block ends the hook before the checks, and a skip inside it also runs the
        // destructor.
        ATTRIBUTES_HOOK hook;
        if (!hook.slot) GTEST_SKIP() << "SetFileAttributesA cannot be watched here";
        totals = STAMP_FILES_AT({fine, marked}, STAMP, 0, RULES(false, true), callbacks);
    }
    // A mark left off does not turn a stamped file into a refused one: both count as set, and
    // markLeft counts 1 beside them.
    EXPECT_EQ(totals.set, 2u);
    EXPECT_EQ(totals.markLeft, 1u);
    EXPECT_EQ(left, (std::vector<std::string>{"1 " + marked}));
    EXPECT_FALSE(ATTRIBUTES(marked) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(StampRulesTest, AForcedRestorePutsTheMarkBackOrSaysItCouldNot)
{
    std::string path = FILE_AT("marked.txt", OLD.write), restoreFile = folder + "zelvan.restore";
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    StampCallbacks callbacks;
    // Runs before any file is changed, so the restore point can record the old times that the
    // restore later brings back.
    callbacks.beforeFirst = [&](const std::vector<std::string> &paths) {
        return WRITE_RESTORE_POINT(restoreFile, 0, paths, STAMP, 0) != 0;
    };
    // Stamped without the hook, so the file is read-only again when the restore begins and the
    // restore has a mark to put back.
    ASSERT_EQ(STAMP_FILES_AT({path}, STAMP, 0, RULES(false, true), callbacks).set, 1u);
    std::vector<std::string> left;
    auto report = [&](const RestoreEvent &e) {
        if (e.markLeft) left.push_back(e.path);
    };
    RestoreTotals totals;
    int32_t result;
    {
        ATTRIBUTES_HOOK hook;
        if (!hook.slot) GTEST_SKIP() << "SetFileAttributesA cannot be watched here";
        result = RESTORE_COLLECTION_TIMES(restoreFile, 0, report, totals, true);
    }
    // The same file counts in both totals: its time came back, its mark did not.
    EXPECT_EQ(totals.done, 1u);
    EXPECT_EQ(totals.markLeft, 1u);
    EXPECT_EQ(result, RESTORE_SOME_LEFT) << "a mark left off is not a full restore";
    EXPECT_EQ(left, (std::vector<std::string>{path}));
    EXPECT_EQ(TICKS(READ_TIMES(path).write), TICKS(OLD.write));

    // Stamped again and restored without the hook: the mark is back.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(STAMP_FILES_AT({path}, STAMP, 0, RULES(false, true), callbacks).set, 1u);
    left.clear();
    EXPECT_EQ(RESTORE_COLLECTION_TIMES(restoreFile, 0, report, totals, true), RESTORE_ALL_BACK);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(ATTRIBUTES(path) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(TICKS(READ_TIMES(path).write), TICKS(OLD.write));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace

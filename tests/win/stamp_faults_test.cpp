// Stamping a collection whose files fail in every way at once: one held open
// by another process, one deleted after loading, a folder, paths of 259, 260
// and 300 characters, the same file twice (and, for a user who cannot write
// it, a read-only file). Each file that cannot be stamped gives one message
// in list order, every other file gets exactly the stamp, and nothing else
// in the folder changes: names, attributes, sizes, contents and times are
// compared before and after, byte for byte.
#include "stamp_support.h"
#include "filelist.h"
#include "filerow_win.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The stamp SLOT_SETTINGS stores: 17 March 2004, 05:20 local time, option ticked.
const SYSTEMTIME STAMP = MAKE_TIME(2004, 3, 17, 5, 20);

// A copy of this program started by HOLD_IN_CHILD only holds a file.
[[maybe_unused]] const int g_holdingChild = HOLD_FILE_FOR_PARENT();

// Paths past 259 characters need the wide calls and the "\\?\" prefix.
std::wstring LONG_FORM(const std::string &path)
{
    std::wstring w = L"\\\\?\\";
    for (char c : path) w += (wchar_t)(unsigned char)c;
    return w;
}

void MAKE_FOLDER(const std::string &path) { ASSERT_TRUE(CreateDirectoryW(LONG_FORM(path).c_str(), nullptr)) << path; }

void MAKE_FILE(const std::string &path, const std::string &content)
{
    HANDLE h = CreateFileW(LONG_FORM(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD put = 0;
    WriteFile(h, content.data(), (DWORD)content.size(), &put, nullptr);
    CloseHandle(h);
}

void SET_OLD_TIMES(const std::string &path)
{
    HANDLE h = CreateFileW(LONG_FORM(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetFileTime(h, &OLD.creation, &OLD.access, &OLD.write)) << path;
    CloseHandle(h);
}

// One entry of the folder tree: what a stamp must leave as it was.
struct ENTRY {
    DWORD attributes = 0;
    uint64_t size = 0;
    FILETIME creation = {}, access = {}, write = {};
    std::string content;
};
typedef std::map<std::string, ENTRY> TREE;   // by path below the folder

// Names, attributes, sizes and times from the directory entries, and the
// contents when asked (a read may move a file's last-access time, so the
// contents are taken before the times are set and after they are compared).
void WALK(const std::string &root, const std::string &below, bool withContents, TREE &tree)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(LONG_FORM(root + below + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name;
        for (const wchar_t *p = found.cFileName; *p; p++) name += (char)*p;
        if (name == "." || name == "..") continue;
        ENTRY e;
        e.attributes = found.dwFileAttributes;
        e.size = ((uint64_t)found.nFileSizeHigh << 32) | found.nFileSizeLow;
        e.creation = found.ftCreationTime;
        e.access = found.ftLastAccessTime;
        e.write = found.ftLastWriteTime;
        bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (withContents && !folder) {
            HANDLE h = CreateFileW(LONG_FORM(root + below + name).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
            EXPECT_NE(h, INVALID_HANDLE_VALUE) << below + name;
            char buf[4096];
            DWORD got = 0;
            while (h != INVALID_HANDLE_VALUE && ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) e.content.append(buf, got);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
        tree[below + name] = e;
        if (folder) WALK(root, below + name + "\\", withContents, tree);
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

TREE SNAPSHOT(const std::string &root, bool withContents)
{
    TREE tree;
    WALK(root, "", withContents, tree);
    return tree;
}

std::string SHOW_ENTRY_TIMES(const ENTRY &e)
{
    return "created " + SHOW_TIME(e.creation) + ", accessed " + SHOW_TIME(e.access) + ", written " + SHOW_TIME(e.write);
}

FILETIME STAMP_AS_UTC()
{
    SYSTEMTIME utc = {};
    FILETIME f = {};
    EXPECT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &STAMP, &utc));
    SystemTimeToFileTime(&utc, &f);
    return f;
}

class StampFaults : public ::testing::Test {
protected:
    std::string folder;
    void SetUp() override { folder = NEW_TEST_FOLDER(); }
    void TearDown() override { CLOSE_MAIN_WINDOW(); }

    // A folder chain of exactly 200 characters, so that file names of 59,
    // 60 and 100 characters give paths of 259, 260 and 300.
    std::string DEEP_FOLDER()
    {
        std::string deep = folder + std::string(100, 'd') + "\\";
        MAKE_FOLDER(deep);
        deep += std::string(200 - deep.size() - 1, 'e') + "\\";
        MAKE_FOLDER(deep);
        EXPECT_EQ(deep.size(), 200u);
        return deep;
    }

    void STAMP_RUN(std::initializer_list<int> answers)
    {
        g_boxesSeen.clear();
        ANSWER_BOXES_WITH(answers);
        STAMP_COLLECTION();
        PUMP();
    }
};

TEST_F(StampFaults, EachFailureGivesOneMessageInListOrderAndNothingElseChanges)
{
    std::string deep = DEEP_FOLDER();
    const std::string ok1 = folder + "ok1.txt", ok2 = folder + "ok2.txt", held = folder + "held.txt",
                      gone = folder + "gone.txt", sub = folder + "sub", subInner = sub + "\\inner.txt";
    const std::string long259 = deep + std::string(59, 'p'), long260 = deep + std::string(60, 'q'),
                      long300 = deep + std::string(100, 'r');
    ASSERT_EQ(long259.size(), 259u);
    ASSERT_EQ(long260.size(), 260u);
    ASSERT_EQ(long300.size(), 300u);
    MAKE_FOLDER(sub);
    for (const std::string &f : {ok1, ok2, held, gone, subInner, long259, long260, long300})
        MAKE_FILE(f, "content of " + f.substr(folder.size(), 12) + std::string(f.size() % 7, '!'));
    TREE contents = SNAPSHOT(folder, true);
    for (const auto &e : contents) SET_OLD_TIMES(folder + e.first);
    std::string settings = SLOT_SETTINGS({ok1, held, gone, sub, sub + "\\", long259, long260, long300, ok2, ok1});
    WRITE_BYTES(folder + "zelvan.ini", settings);
    bool creationKept = CREATION_TIME_KEPT(folder), watched = WATCH_SET_FILE_TIME();
    TREE before = SNAPSHOT(folder, false);

    START_MAIN_WINDOW(folder);
    SELECT_SLOT(0);
    // Rows: a folder gives one, with or without its closing "\"; the paths
    // of 260 and 300 characters, read back cut to 259, give none.
    std::vector<std::string> rowPaths;
    for (int i = 0; i < g_fileCount; i++) rowPaths.push_back(ROW_PATH(g_fileRows[(size_t)i]));
    ASSERT_EQ(rowPaths, (std::vector<std::string>{ok1, held, gone, sub, sub, long259, ok2, ok1}));

    HELD_FILE holder = HOLD_IN_CHILD(held);
    ASSERT_TRUE(DeleteFileA(gone.c_str()));
    g_setFileTimeCalls.clear();
    STAMP_RUN({IDYES, IDOK});
    RELEASE(holder);

    // The file held open is reported; the deleted file is skipped silently;
    // the folder (its own times, not its contents) and the 259-character
    // path are stamped.
    EXPECT_EQ(BOXES_SEEN(), (std::vector<std::string>{BOX(MESSAGE_TITLE, CONFIRM), FAILURE_BOX(held)}));
    for (const SEEN_BOX &m : g_boxesSeen) EXPECT_EQ(m.owner, g_hDlg) << m.text;

    TREE after = SNAPSHOT(folder, false);
    before.erase("gone.txt");
    std::vector<std::string> names, expectedNames;
    // The restore point beside the settings file is the one new entry.
    for (const auto &e : after)
        if (e.first != "zelvan.restore") names.push_back(e.first);
    for (const auto &e : before) expectedNames.push_back(e.first);
    EXPECT_EQ(after.count("zelvan.restore"), 1u);
    EXPECT_EQ(names, expectedNames) << "entries appeared or vanished";
    const FILETIME stamp = STAMP_AS_UTC();
    for (const auto &b : before) {
        SCOPED_TRACE(b.first);
        auto a = after.find(b.first);
        if (a == after.end()) continue;
        const ENTRY &was = b.second, &is = a->second;
        EXPECT_EQ(is.attributes, was.attributes);
        EXPECT_EQ(is.size, was.size);
        bool stamped = b.first == "ok1.txt" || b.first == "ok2.txt" || b.first == "sub" ||
                       b.first == long259.substr(folder.size());
        // A folder's last access moves whenever it is listed, the settings
        // file's whenever it is read (its bytes are compared below).
        bool accessMoves = (was.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || b.first == "zelvan.ini";
        if (stamped) {
            EXPECT_EQ(TICKS(is.write), TICKS(stamp)) << SHOW_ENTRY_TIMES(is);
            EXPECT_EQ(SHOW_TIME(LOCAL_OF(is.write)), SHOW_TIME(STAMP));
            if (!accessMoves) {
                EXPECT_EQ(TICKS(is.access), TICKS(was.access)) << SHOW_ENTRY_TIMES(is);
            }
            if (creationKept) {
                EXPECT_EQ(TICKS(is.creation), TICKS(stamp)) << SHOW_ENTRY_TIMES(is);
            }
        } else {
            EXPECT_EQ(TICKS(is.write), TICKS(was.write)) << SHOW_ENTRY_TIMES(is);
            EXPECT_EQ(TICKS(is.creation), TICKS(was.creation)) << SHOW_ENTRY_TIMES(is);
            if (!accessMoves) {
                EXPECT_EQ(TICKS(is.access), TICKS(was.access)) << SHOW_ENTRY_TIMES(is);
            }
        }
    }
    // The creation time asked for, on any file system: one SetFileTime call
    // for each stamped row (ok1 twice, the folder twice, the 259-character
    // path, ok2), each with the stamp as creation and last-write time and no
    // access time.
    if (watched) {
        EXPECT_EQ(g_setFileTimeCalls.size(), 6u);
        for (const SET_FILE_TIME_CALL &call : g_setFileTimeCalls) {
            EXPECT_TRUE(call.creationGiven && TICKS(call.creation) == TICKS(stamp)) << SHOW_TIME(call.creation);
            EXPECT_TRUE(call.writeGiven && TICKS(call.write) == TICKS(stamp)) << SHOW_TIME(call.write);
            EXPECT_FALSE(call.accessGiven) << SHOW_TIME(call.access);
        }
    }
    TREE contentsAfter = SNAPSHOT(folder, true);
    contents.erase("gone.txt");
    for (const auto &c : contents) {
        auto a = contentsAfter.find(c.first);
        if (a != contentsAfter.end()) {
            EXPECT_TRUE(a->second.content == c.second.content) << c.first << " changed its content";
        }
    }
    EXPECT_TRUE(READ_BYTES(folder + "zelvan.ini") == settings) << "the settings file changed";

    // The reload: the deleted file is gone from the list, the rest are there.
    rowPaths.clear();
    for (int i = 0; i < g_fileCount; i++) rowPaths.push_back(ROW_PATH(g_fileRows[(size_t)i]));
    EXPECT_EQ(rowPaths, (std::vector<std::string>{ok1, held, sub, sub, long259, ok2, ok1}));
    EXPECT_EQ(std::string(ROW_FIELD(g_fileRows[0], 4)), FILE_TIME_TEXT(stamp));
    EXPECT_EQ(std::string(ROW_FIELD(g_fileRows[1], 4)), FILE_TIME_TEXT(OLD.write));
    EXPECT_EQ(std::string(ROW_FIELD(g_fileRows[2], 4)), FILE_TIME_TEXT(stamp));
    EXPECT_EQ(std::string(ROW_FIELD(g_fileRows[4], 4)), FILE_TIME_TEXT(stamp));
    if (!watched && !creationKept)
        GTEST_SKIP() << "the creation time was not checked: SetFileTime cannot be watched here and this file "
                        "system does not keep a creation time";
}

// What the load and the stamp make of each long path, one at a time: every
// path that gives a row is stamped; longer ones are skipped silently.
TEST_F(StampFaults, LongPathsAreListedAndStampedUpTo259)
{
    std::string deep = DEEP_FOLDER();
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({}).c_str());
    SET_STAMP_QUIETLY(STAMP, STAMP);
    // stamped: 1 yes, 0 no, -1 as the platform's ANSI calls take the path
    // (Windows refuses one of 260 characters, Wine takes it): stamped when
    // GetFileAttributesA finds it, else skipped. The program itself never
    // passes a path longer than a row holds.
    struct Case { size_t length; bool listed; int stamped; };
    const Case CASES[] = {{255, true, 1}, {256, true, 1}, {259, true, 1}, {260, false, -1}, {300, false, 0}};
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.length);
        std::string name(c.length - deep.size(), (char)('a' + c.length % 26)), path = deep + name;
        MAKE_FILE(path, "long");
        SET_OLD_TIMES(path);
        RESET_FILE_LIST();
        ADD_FILE_ROW(deep, name);
        EXPECT_EQ(g_fileCount, c.listed ? 1 : 0);
        g_boxesSeen.clear();
        int32_t stamped = STAMP_FILE(path, 1);
        PUMP();
        EXPECT_EQ(BOXES_SEEN(), std::vector<std::string>{});
        TREE now = SNAPSHOT(deep, false);
        bool untouched = TICKS(now[name].write) == TICKS(OLD.write);
        int expected = c.stamped >= 0 ? c.stamped : GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(stamped != 0, expected == 1);
        EXPECT_EQ(untouched, expected == 0);
        std::printf("[ outcome  ] a path of %zu characters: %s, %s\n", c.length, c.listed ? "listed" : "not listed",
                    stamped ? "stamped" : "skipped without a message");
    }
}

TEST_F(StampFaults, ReadOnlyFileIsReportedAndKeepsItsAttribute)
{
    if (READ_ONLY_IS_WRITABLE(folder))
        GTEST_SKIP() << "this user opens read-only files for writing (root under Wine); "
                        "tests/e2e/readonly_stamp_test.sh runs a read-only file as an unprivileged user";
    const std::string ok = folder + "ok.txt", ro = folder + "readonly.txt";
    MAKE_FILE(ok, "ok");
    MAKE_FILE(ro, "read-only");
    TREE contents = SNAPSHOT(folder, true);
    SET_OLD_TIMES(ok);
    SET_OLD_TIMES(ro);
    ASSERT_TRUE(SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY));
    TREE before = SNAPSHOT(folder, false);
    START_MAIN_WINDOW(folder, SLOT_SETTINGS({ro, ok}).c_str());
    SELECT_SLOT(0);
    STAMP_RUN({IDYES, IDOK});
    EXPECT_EQ(BOXES_SEEN(), (std::vector<std::string>{BOX(MESSAGE_TITLE, CONFIRM), FAILURE_BOX(ro)}));
    TREE after = SNAPSHOT(folder, false), contentsAfter = SNAPSHOT(folder, true);
    EXPECT_EQ(after["readonly.txt"].attributes, before["readonly.txt"].attributes);
    EXPECT_EQ(TICKS(after["readonly.txt"].write), TICKS(OLD.write));
    EXPECT_EQ(TICKS(after["ok.txt"].write), TICKS(STAMP_AS_UTC()));
    EXPECT_TRUE(contentsAfter["readonly.txt"].content == contents["readonly.txt"].content);
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
}

} // namespace

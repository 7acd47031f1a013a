// Restore points and Restore through the program's own window, on real
// files: the restore point a stamp leaves beside the settings file, Restore
// from the file list's context menu (opened with the right button,
// Shift+F10 and the menu key), files changed, gone, held open or read-only
// since the stamp, a restore file that cannot be written or is damaged, and
// selecting the rows that differ from the stamp the pickers show.
#include "stamp_support.h"
#include "menu_support.h"
#include "restorefile.h"
#include "restore.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <thread>

namespace {

[[maybe_unused]] const int g_holdingChild = HOLD_FILE_FOR_PARENT();

// A copy of this program started by TwoCopiesKeepEachOthersRestorePoints:
// it writes collection 2's restore point over and over, then ends.
const char WRITER_FILE[] = "ZELVAN_RESTORE_WRITER_FILE";
enum { WRITES_EACH = 150 };

int RESTORE_WRITER_FOR_PARENT()
{
    char file[MAX_PATH] = "";
    if (!GetEnvironmentVariableA(WRITER_FILE, file, sizeof file)) return 0;
    std::vector<std::string> paths = {std::string(file) + ".child-a", std::string(file) + ".child-b"};
    FILETIME stamp = {1, 2};
    for (int i = 0; i < WRITES_EACH; i++)
        if (!WRITE_RESTORE_POINT(file, 1, paths, stamp, 1)) ExitProcess(1);
    ExitProcess(0);
}
[[maybe_unused]] const int g_writerChild = RESTORE_WRITER_FOR_PARENT();

// SLOT_SETTINGS's stamp, 17 March 2004 05:20 local time.
const SYSTEMTIME STAMP_LOCAL = MAKE_TIME(2004, 3, 17, 5, 20);

const wchar_t RESTORE_ITEM[] = L"Restore the times from before the last stamp\u2026";
const wchar_t SELECT_ITEM[] = L"Select the files changed since the stamp";
enum { PICK_RESTORE = 0, PICK_SELECT = 1 };

// A time as the restore file writes it, made here from the platform's own
// conversion: "2004-03-17 04:20:00.0000000".
std::string UTC_TEXT(const FILETIME &t)
{
    SYSTEMTIME s = {};
    FileTimeToSystemTime(&t, &s);
    uint64_t ticks = TICKS(t);
    char buf[64];
    snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%07u", s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute,
             s.wSecond, (unsigned)(ticks % 10000000));
    return buf;
}

FILETIME PLUS(const FILETIME &t, uint64_t ticks)
{
    uint64_t v = TICKS(t) + ticks;
    FILETIME r;
    r.dwLowDateTime = (DWORD)v;
    r.dwHighDateTime = (DWORD)(v >> 32);
    return r;
}

FILETIME AT(int year, int month, int day, int hour, int minute, int second, unsigned ticks)
{
    return PLUS(UTC_FILETIME(year, month, day, hour, minute, second), ticks);
}

class RestoreTest : public ::testing::Test {
protected:
    std::string folder, restoreFile;
    bool creationKept = false;
    std::vector<std::string> paths;
    std::vector<FILE_TIMES> before;   // as the file system keeps them

    void SetUp() override
    {
        folder = NEW_TEST_FOLDER();
        restoreFile = folder + "zelvan.restore";
        creationKept = CREATION_TIME_KEPT(folder);
        g_menus.clear();
        WATCH_MENUS();
    }

    void TearDown() override { CLOSE_MAIN_WINDOW(); }

    // Files with varied old times (sub-second parts, other years, creation
    // apart from last write), shown as collection 1.
    void START_WITH_FILES(int count, const char *setCreated = "1")
    {
        for (int i = 0; i < count; i++) {
            FILE_TIMES t = {AT(1999 + i, 1 + i % 12, 1 + i, i % 24, 7 * i % 60, 11 * i % 60, 1234567u * (unsigned)i % 10000000u),
                            {0, 0}, AT(2005 + i, 12 - i % 12, 28 - i, 23 - i % 24, 13 * i % 60, 17 * i % 60, 7654321u * (unsigned)(i + 1) % 10000000u)};
            char name[32];
            snprintf(name, sizeof name, "file %02d.txt", i);
            std::string p = MAKE_STAMPED_FILE(folder, name, t);
            paths.push_back(p);
            before.push_back(READ_TIMES(p));
        }
        START_MAIN_WINDOW(folder, SLOT_SETTINGS(paths, "2004 3 17", "5 20 0 0", setCreated).c_str());
        SELECT_SLOT(0);
        ASSERT_EQ(g_fileCount, count);
    }

    void STAMP()
    {
        ANSWER_BOXES_WITH({IDYES});
        CLICK(IDC_STAMP);
    }

    FILETIME STAMP_UTC()
    {
        FILETIME f = {};
        EXPECT_TRUE(LOCAL_STAMP_TO_FILETIME(STAMP_LOCAL, f));
        return f;
    }

    // Restore from the menu, the question answered with Yes and then the
    // given answers (for "File is active!" boxes and the closing list).
    void RESTORE(OPENED_BY how = RIGHT_BUTTON)
    {
        g_boxesSeen.clear();
        ANSWER_BOXES_WITH({IDYES});
        OPEN_MENU(how, PICK_RESTORE);
    }

    void EXPECT_OLD_TIMES(size_t i, bool creationToo)
    {
        FILE_TIMES now = READ_TIMES(paths[i]);
        EXPECT_EQ(TICKS(now.write), TICKS(before[i].write)) << paths[i] << ": " << SHOW_TIME(now.write);
        if (creationToo) {
            EXPECT_EQ(TICKS(now.creation), TICKS(before[i].creation)) << paths[i];
        }
    }

    std::vector<std::string> BOX_TEXTS()
    {
        std::vector<std::string> texts;
        for (const SEEN_BOX &b : g_boxesSeen) texts.push_back(b.caption + " | " + b.text);
        return texts;
    }
};

TEST_F(RestoreTest, TheRestorePointHoldsEveryFilesTimesBeforeTheStamp)
{
    START_WITH_FILES(3);
    STAMP();
    std::string text = READ_BYTES(restoreFile);
    std::string want = "[Collection 1]\r\nTaken=";
    ASSERT_NE(text.find(want), std::string::npos) << text;
    std::string section = text.substr(text.find(want));
    size_t stampAt = section.find("\r\nStamp=");
    ASSERT_NE(stampAt, std::string::npos);
    // Each line: the times before the stamp, then those read back after it.
    std::string expected = "\r\nStamp=" + UTC_TEXT(STAMP_UTC()) + "\r\nSetCreated=1\r\nFiles=3\r\n";
    for (size_t i = 0; i < paths.size(); i++) {
        FILE_TIMES after = READ_TIMES(paths[i]);
        expected += "F" + std::to_string(i + 1) + "=" + UTC_TEXT(before[i].creation) + "|" + UTC_TEXT(before[i].write) +
                    "|" + UTC_TEXT(after.creation) + "|" + UTC_TEXT(after.write) + "|" + paths[i] + "\r\n";
    }
    EXPECT_EQ(section.substr(stampAt), expected + "\r\n");
    EXPECT_FALSE(FILE_EXISTS(restoreFile + ".~tmp" + std::to_string(GetCurrentProcessId())));
}

// Two copies of the program taking restore points of two collections at
// once: each keeps the other's, and no temporary file is left behind.
TEST_F(RestoreTest, TwoCopiesKeepEachOthersRestorePoints)
{
    SetEnvironmentVariableA(WRITER_FILE, restoreFile.c_str());
    PROCESS_INFORMATION pi;
    bool started = START_SELF(pi);
    SetEnvironmentVariableA(WRITER_FILE, nullptr);
    ASSERT_TRUE(started);
    std::vector<std::string> mine = {folder + "parent.txt"};
    WRITE_BYTES(mine[0], "x");
    FILETIME stamp = UTC_FILETIME(2004, 3, 17, 4, 20);
    int lost = 0;
    for (int i = 0; i < WRITES_EACH; i++) {
        ASSERT_TRUE(WRITE_RESTORE_POINT(restoreFile, 0, mine, stamp, 0));
        RestoreRead r;
        READ_RESTORE_POINT(restoreFile, 0, r);
        lost += !r.found;
    }
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 9;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    EXPECT_EQ(code, 0u) << "the other copy could not write its restore point";
    EXPECT_EQ(lost, 0) << "writes of the other copy dropped this one's restore point";
    for (int index : {0, 1}) {
        RestoreRead r;
        ASSERT_TRUE(READ_RESTORE_POINT(restoreFile, index, r));
        EXPECT_TRUE(r.found && r.headingOk && r.damage.empty()) << "collection " << index + 1;
    }
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((restoreFile + ".~tmp*").c_str(), &found);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << "a temporary file was left: " << found.cFileName;
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST_F(RestoreTest, OtherCollectionsRestorePointsAreKeptByteForByte)
{
    std::string other = "; kept\r\n[Collection 9]\r\nTaken=x\nF1=\x01\xfe|garbage\r\n\r\n[Collection 1]\r\nold\r\n";
    std::string tail = "[Collection 50]\r\nFiles=0\r\n";
    WRITE_BYTES(folder + "zelvan.restore", other + tail);
    START_WITH_FILES(2);
    STAMP();
    std::string text = READ_BYTES(restoreFile);
    std::string kept = "; kept\r\n[Collection 9]\r\nTaken=x\nF1=\x01\xfe|garbage\r\n\r\n";
    ASSERT_EQ(text.substr(0, kept.size()), kept);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.find("old\r\n"), std::string::npos);
}

TEST_F(RestoreTest, RestoreGivesEveryFileItsExactOldTimesBack)
{
    START_WITH_FILES(8);
    STAMP();
    for (size_t i = 0; i < paths.size(); i++) ASSERT_EQ(TICKS(READ_TIMES(paths[i]).write), TICKS(STAMP_UTC()));
    RESTORE();
    ASSERT_EQ(g_menus.size(), 1u);
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    EXPECT_EQ(g_boxesSeen[0].caption, MESSAGE_TITLE);
    EXPECT_NE(g_boxesSeen[0].text.find("8 file(s)"), std::string::npos) << g_boxesSeen[0].text;
    for (size_t i = 0; i < paths.size(); i++) EXPECT_OLD_TIMES(i, false);
    // The rows are read again: they show the old times.
    EXPECT_EQ(g_fileCount, 8);
    EXPECT_NE(std::string(ROW_FIELD(g_fileRows[0], 4)).find("2005"), std::string::npos) << g_fileRows[0];
}

// The creation time goes back only where the stamp set it: checked through
// SetFileTime's arguments (ext4 under Wine keeps no creation time) and, where
// the file system keeps one, on disk.
TEST_F(RestoreTest, TheCreationTimeGoesBackOnlyWhereTheStampSetIt)
{
    ASSERT_TRUE(WATCH_SET_FILE_TIME());
    for (const char *option : {"1", "0"}) {
        SCOPED_TRACE(std::string("option ") + option);
        CLOSE_MAIN_WINDOW();
        folder = NEW_TEST_FOLDER();
        restoreFile = folder + "zelvan.restore";
        paths.clear();
        before.clear();
        START_WITH_FILES(3, option);
        STAMP();
        g_setFileTimeCalls.clear();
        RESTORE();
        ASSERT_EQ(g_setFileTimeCalls.size(), paths.size());
        for (size_t i = 0; i < paths.size(); i++) {
            const SET_FILE_TIME_CALL &call = g_setFileTimeCalls[i];
            EXPECT_TRUE(call.writeGiven);
            EXPECT_EQ(TICKS(call.write), TICKS(before[i].write));
            EXPECT_FALSE(call.accessGiven);
            EXPECT_EQ(call.creationGiven, option[0] == '1');
            if (call.creationGiven) {
                EXPECT_EQ(TICKS(call.creation), TICKS(before[i].creation));
            }
            EXPECT_OLD_TIMES(i, creationKept);
        }
    }
}

// Stamps that follow one another, with another time the second time: Restore
// goes back to the times from before the first of them, and a file changed
// in between to that change.
TEST_F(RestoreTest, StampingTwiceKeepsTheTimesFromBeforeTheFirstStamp)
{
    START_WITH_FILES(3);
    STAMP();
    FILE_TIMES edited = READ_TIMES(paths[1]);
    edited.write = AT(2020, 5, 5, 5, 5, 5, 5000000);
    SET_TIMES(paths[1], edited);
    SET_STAMP_QUIETLY(MAKE_TIME(2010, 10, 10), MAKE_TIME(2000, 1, 1, 10, 10));
    STAMP();
    RESTORE();
    EXPECT_OLD_TIMES(0, creationKept);
    EXPECT_EQ(TICKS(READ_TIMES(paths[1]).write), TICKS(edited.write));
    EXPECT_OLD_TIMES(2, creationKept);
}

// A file whose last-write time is back while the creation time the stamp
// set is not gets its creation time back all the same.
TEST_F(RestoreTest, EachTimeIsComparedAndRestoredOnItsOwn)
{
    if (!creationKept) GTEST_SKIP() << "this file system under Wine keeps no creation time apart from the last-write time";
    START_WITH_FILES(2, "1");
    STAMP();
    FILE_TIMES t = READ_TIMES(paths[0]);
    t.write = before[0].write;
    SET_TIMES(paths[0], t);
    RESTORE();
    EXPECT_OLD_TIMES(0, true);
    EXPECT_OLD_TIMES(1, true);
}

// The question names the stamp by the zone's rules of the stamp's own year:
// in New York, 17 March 2004 05:20 was winter time (summer time began on 4
// April that year, on 14 March under today's rules, which read it as 06:20).
// Wine takes the zone from the Unix environment a process starts with, so
// the window runs in a copy of this program started with TZ set; the copy
// runs this same test and writes the question it saw to a file.
const char QUESTION_OUT[] = "ZELVAN_RESTORE_QUESTION_OUT";

TEST_F(RestoreTest, TheQuestionNamesTheStampByTheRulesOfItsYear)
{
    char out[MAX_PATH] = "";
    if (GetEnvironmentVariableA(QUESTION_OUT, out, sizeof out)) {
        START_WITH_FILES(1);
        STAMP();
        g_boxesSeen.clear();
        ANSWER_BOXES_WITH({IDNO});
        OPEN_MENU(MENU_KEY, PICK_RESTORE);
        WRITE_BYTES(std::string(out) + ".part", g_boxesSeen.empty() ? "no box" : g_boxesSeen[0].text);
        MoveFileA((std::string(out) + ".part").c_str(), out);
        return;
    }
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string answer = folder + "question.txt";
    std::string command = std::string("Z:\\usr\\bin\\env TZ=America/New_York ") + QUESTION_OUT + "=\"" + answer +
                          "\" wine \"" + self + "\" --gtest_filter=RestoreTest.TheQuestionNamesTheStampByTheRulesOfItsYear";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        GTEST_SKIP() << "cannot start a copy of this program in another zone";
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // A Unix child's handle is signalled at once: wait for the file instead.
    for (int i = 0; i < 1200 && !FILE_EXISTS(answer); i++) Sleep(50);
    ASSERT_TRUE(FILE_EXISTS(answer)) << "the copy in New York wrote no question";
    std::string question = READ_BYTES(answer);
    auto shown = [](int hour) {
        SYSTEMTIME t = MAKE_TIME(2004, 3, 17, hour, 20);
        char d[64] = "", h[64] = "";
        GetDateFormatA(0, DATE_SHORTDATE, &t, nullptr, d, 64);
        GetTimeFormatA(0, TIME_FORCE24HOURFORMAT, &t, nullptr, h, 64);
        return std::string(d) + " " + h;
    };
    EXPECT_NE(question.find("before the stamp of " + shown(5) + ","), std::string::npos) << question;
    EXPECT_EQ(question.find(shown(6)), std::string::npos) << question;
}

// Every text the summary line is given while a test watches it.
std::vector<std::string> g_summaryTexts;
HHOOK g_summaryHook;

LRESULT CALLBACK SUMMARY_WATCH(int code, WPARAM wp, LPARAM lp)
{
    const CWPSTRUCT *c = (const CWPSTRUCT *)lp;
    if (code == HC_ACTION && c->message == WM_SETTEXT && GetDlgCtrlID(c->hwnd) == IDC_SUMMARY && c->lParam)
        g_summaryTexts.push_back((const char *)c->lParam);
    return CallNextHookEx(g_summaryHook, code, wp, lp);
}

// Another copy of the program holds the collection's lock (a thread of this
// one here: the lock is a named mutex, owned by a thread): the stamp waits,
// the summary line says so and the window keeps working; the restore point
// is taken only once the lock is free.
TEST_F(RestoreTest, AStampWaitsWhileAnotherCopyHoldsTheCollection)
{
    START_WITH_FILES(2);
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    uint64_t releasedAt = 0;
    std::thread other([&] {
        CollectionLock lock = LOCK_COLLECTION(restoreFile, 0, 0, {});
        SetEvent(held);
        Sleep(1500);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        releasedAt = TICKS(now);
        UNLOCK_COLLECTION(lock);
    });
    ASSERT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0);
    g_summaryTexts.clear();
    g_summaryHook = SetWindowsHookExA(WH_CALLWNDPROC, SUMMARY_WATCH, nullptr, GetCurrentThreadId());
    STAMP();
    UnhookWindowsHookEx(g_summaryHook);
    other.join();
    CloseHandle(held);
    ASSERT_FALSE(g_summaryTexts.empty());
    EXPECT_EQ(g_summaryTexts[0],
              "Waiting for another copy of the program to finish stamping or restoring this collection...");
    RestoreRead r;
    ASSERT_TRUE(READ_RESTORE_POINT(restoreFile, 0, r));
    ASSERT_TRUE(r.found);
    EXPECT_GE(r.point.taken, releasedAt) << "the restore point was taken while the other copy held the collection";
    for (const std::string &p : paths) EXPECT_EQ(TICKS(READ_TIMES(p).write), TICKS(STAMP_UTC()));
    EXPECT_EQ(TEXT_OF(IDC_SUMMARY).find("Waiting"), std::string::npos) << "the summary line still says it waits";
}

// The real zelvan.exe, a copy in `folder` beside its settings file, started
// with `args`; its standard output and error go to folder + "out.txt".
struct PROGRAM_RUN {
    PROCESS_INFORMATION pi = {};
    std::string outFile;
};

bool START_PROGRAM(const std::string &folder, const std::string &args, PROGRAM_RUN &run)
{
    std::string exe = folder + "zelvan.exe";
    if (!FILE_EXISTS(exe) && !CopyFileA(ZELVAN_EXE().c_str(), exe.c_str(), FALSE)) return false;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    run.outFile = folder + "out.txt";
    HANDLE out = CreateFileA(run.outFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    std::string command = "\"" + exe + "\" " + args;
    BOOL started = CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &run.pi);
    CloseHandle(out);
    return started != 0;
}

// Waits for the run to end; its exit code (99 when it did not end), `out`
// what it printed.
DWORD END_PROGRAM(PROGRAM_RUN &run, std::string &out)
{
    DWORD code = 99;
    if (WaitForSingleObject(run.pi.hProcess, 90000) == WAIT_OBJECT_0) GetExitCodeProcess(run.pi.hProcess, &code);
    CloseHandle(run.pi.hProcess);
    CloseHandle(run.pi.hThread);
    out = READ_BYTES(run.outFile);
    return code;
}

// The real zelvan.exe from the command line while this program holds the
// collection: it waits and says how long; released, it stamps; held for
// longer, it gives up with exit code 3 and changes nothing.
TEST_F(RestoreTest, TheCommandLineWaitsForTheCollectionThenGivesUp)
{
    for (int i = 0; i < 2; i++) {
        paths.push_back(MAKE_STAMPED_FILE(folder, "f" + std::to_string(i) + ".txt", OLD));
        before.push_back(READ_TIMES(paths.back()));
    }
    WRITE_BYTES(folder + "zelvan.ini", SLOT_SETTINGS(paths, "2004 3 17", "5 20 0 0", "0"));
    auto run = [&](const char *args, DWORD releaseAfterMs, std::string &out) -> DWORD {
        CollectionLock lock = LOCK_COLLECTION(restoreFile, 0, 0, {});
        EXPECT_NE(lock, nullptr);
        PROGRAM_RUN program;
        if (!START_PROGRAM(folder, args, program)) {
            UNLOCK_COLLECTION(lock);
            return 98;
        }
        if (WaitForSingleObject(program.pi.hProcess, releaseAfterMs) == WAIT_TIMEOUT) {
            UNLOCK_COLLECTION(lock);
            lock = nullptr;
        }
        DWORD code = END_PROGRAM(program, out);
        UNLOCK_COLLECTION(lock);
        return code;
    };
    std::string out;
    EXPECT_EQ(run("/stamp 1", 1000, out), 0u) << out;
    EXPECT_NE(out.find("zelvan: collection 1 is being stamped or restored by another copy of the program; "
                       "waiting up to 30 s"), std::string::npos) << out;
    for (const std::string &p : paths) EXPECT_EQ(TICKS(READ_TIMES(p).write), TICKS(STAMP_UTC()));

    EXPECT_EQ(run("/restore 1", 60000, out), 3u) << out;
    EXPECT_NE(out.find("zelvan: collection 1 is still being stamped or restored by another copy of the program "
                       "after 30 s; nothing was done"), std::string::npos) << out;
    for (const std::string &p : paths) EXPECT_EQ(TICKS(READ_TIMES(p).write), TICKS(STAMP_UTC()));
}

// A stamp in the window, then one from the command line with another time:
// Restore in the window goes back to before the first.
TEST_F(RestoreTest, AWindowStampThenACommandLineStampRestoreToBeforeTheFirst)
{
    START_WITH_FILES(3);
    STAMP();
    PROGRAM_RUN program;
    ASSERT_TRUE(START_PROGRAM(folder, "/stamp 1 /at \"2010-10-10 10:10\"", program)) << ZELVAN_EXE();
    std::string out;
    ASSERT_EQ(END_PROGRAM(program, out), 0u) << out;
    RESTORE();
    for (size_t i = 0; i < paths.size(); i++) EXPECT_OLD_TIMES(i, creationKept);
}

TEST_F(RestoreTest, AnsweringNoRestoresNothing)
{
    START_WITH_FILES(2);
    STAMP();
    g_boxesSeen.clear();
    ANSWER_BOXES_WITH({IDNO});
    OPEN_MENU(MENU_KEY, PICK_RESTORE);
    ASSERT_EQ(g_boxesSeen.size(), 1u);
    for (const std::string &p : paths) EXPECT_EQ(TICKS(READ_TIMES(p).write), TICKS(STAMP_UTC()));
}

TEST_F(RestoreTest, ChangedGoneHeldAndReadOnlyFilesEachGetTheirOutcome)
{
    START_WITH_FILES(5);
    bool readOnlyCounts = !READ_ONLY_IS_WRITABLE(folder);
    STAMP();
    // Read-only: refused where this process may not write such a file, else
    // restored like any other (root under Wine writes read-only files).
    FILE_TIMES edited = READ_TIMES(paths[0]);
    edited.write = UTC_FILETIME(2020, 5, 5, 5, 5, 5);
    SET_TIMES(paths[0], edited);
    DeleteFileA(paths[1].c_str());
    HELD_FILE held = HOLD_IN_CHILD(paths[2]);
    SetFileAttributesA(paths[3].c_str(), FILE_ATTRIBUTE_READONLY);
    SELECT_ROWS({3, 4});

    RESTORE();
    std::vector<std::string> want = {BOX(MESSAGE_TITLE, g_boxesSeen.empty() ? "" : g_boxesSeen[0].text),
                                     FAILURE_BOX(paths[2])};
    if (readOnlyCounts) want.push_back(FAILURE_BOX(paths[3]));
    want.push_back(BOX(MESSAGE_TITLE, "Changed since the stamp; left as it is:\n" + paths[0] + "\n\nNot found:\n" + paths[1]));
    EXPECT_EQ(BOX_TEXTS(), want);
    EXPECT_EQ(TICKS(READ_TIMES(paths[0]).write), TICKS(edited.write));
    EXPECT_EQ(TICKS(READ_TIMES(paths[2]).write), TICKS(STAMP_UTC()));
    if (readOnlyCounts) EXPECT_EQ(TICKS(READ_TIMES(paths[3]).write), TICKS(STAMP_UTC()));
    else EXPECT_OLD_TIMES(3, false);
    EXPECT_OLD_TIMES(4, false);
    EXPECT_EQ(g_fileCount, 4);   // the rows after the reload: the gone file has none
    // Row numbers moved up with the gone file: a selection kept by number
    // would now mark other files.
    for (int32_t i = 0; i < g_fileCount; i++) EXPECT_FALSE(ITEM_STATE(g_hFileList, i, LVIS_SELECTED)) << "row " << i;

    // Once released, a second restore puts back the held file, and a third
    // changes nothing at all.
    RELEASE(held);
    SetFileAttributesA(paths[3].c_str(), FILE_ATTRIBUTE_NORMAL);
    RESTORE();
    EXPECT_OLD_TIMES(2, false);
    EXPECT_OLD_TIMES(3, false);
    std::vector<FILE_TIMES> once;
    for (size_t i = 2; i < paths.size(); i++) once.push_back(READ_TIMES(paths[i]));
    RESTORE();
    for (size_t i = 2; i < paths.size(); i++) {
        FILE_TIMES twice = READ_TIMES(paths[i]);
        EXPECT_EQ(TICKS(twice.write), TICKS(once[i - 2].write));
        EXPECT_EQ(TICKS(twice.creation), TICKS(once[i - 2].creation));
        EXPECT_EQ(TICKS(twice.access), TICKS(once[i - 2].access));
    }
    EXPECT_EQ(TICKS(READ_TIMES(paths[0]).write), TICKS(edited.write));
}

TEST_F(RestoreTest, AReadOnlyFileIsReportedAndKeepsTheStamp)
{
    if (READ_ONLY_IS_WRITABLE(folder)) GTEST_SKIP() << "this process writes read-only files (root under Wine)";
    START_WITH_FILES(2);
    STAMP();
    SetFileAttributesA(paths[0].c_str(), FILE_ATTRIBUTE_READONLY);
    RESTORE();
    ASSERT_EQ(g_boxesSeen.size(), 2u);
    EXPECT_EQ(BOX_TEXTS()[1], FAILURE_BOX(paths[0]));
    EXPECT_EQ(TICKS(READ_TIMES(paths[0]).write), TICKS(STAMP_UTC()));
    EXPECT_TRUE(GetFileAttributesA(paths[0].c_str()) & FILE_ATTRIBUTE_READONLY) << "the file keeps its attribute";
    EXPECT_OLD_TIMES(1, false);
    SetFileAttributesA(paths[0].c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The restore file cannot be written: a folder of that name, or the file
// held open by another program.
struct UNWRITABLE_CASE {
    const char *name;
    bool folder;
    int answer;
};
class UnwritableRestorePoint : public RestoreTest, public ::testing::WithParamInterface<UNWRITABLE_CASE> {};

TEST_P(UnwritableRestorePoint, NothingIsStampedUnlessTheUserGoesOn)
{
    START_WITH_FILES(3);
    HELD_FILE held;
    if (GetParam().folder) {
        ASSERT_TRUE(CreateDirectoryA(restoreFile.c_str(), nullptr));
    } else {
        WRITE_BYTES(restoreFile, "[Collection 7]\r\nFiles=0\r\n");
        held = HOLD_HERE(restoreFile);
    }
    ANSWER_BOXES_WITH({IDYES, GetParam().answer});
    CLICK(IDC_STAMP);
    ASSERT_EQ(g_boxesSeen.size(), 2u);
    EXPECT_NE(g_boxesSeen[1].text.find(restoreFile), std::string::npos) << g_boxesSeen[1].text;
    EXPECT_NE(g_boxesSeen[1].text.find("Stamp the files anyway"), std::string::npos) << g_boxesSeen[1].text;
    for (size_t i = 0; i < paths.size(); i++) {
        uint64_t now = TICKS(READ_TIMES(paths[i]).write);
        EXPECT_EQ(now, GetParam().answer == IDYES ? TICKS(STAMP_UTC()) : TICKS(before[i].write));
    }
    RELEASE(held);
    if (!GetParam().folder) {
        EXPECT_EQ(READ_BYTES(restoreFile), "[Collection 7]\r\nFiles=0\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, UnwritableRestorePoint,
                         ::testing::Values(UNWRITABLE_CASE{"FolderNo", true, IDNO},
                                           UNWRITABLE_CASE{"FolderYes", true, IDYES},
                                           UNWRITABLE_CASE{"HeldNo", false, IDNO},
                                           UNWRITABLE_CASE{"HeldYes", false, IDYES}),
                         [](const ::testing::TestParamInfo<UNWRITABLE_CASE> &i) { return std::string(i.param.name); });

// A damaged restore file: the entries that read well are restored, the
// others named in the closing box with their lines; nothing crashes.
struct DAMAGE_CASE {
    const char *name;
    int cutAt;               // bytes kept from the start of F3's line (-1: whole file)
    const char *replace, *with;
    int restored;            // of the four files
    const char *named;       // in the closing box
};
class DamagedRestoreFile : public RestoreTest, public ::testing::WithParamInterface<DAMAGE_CASE> {};

TEST_P(DamagedRestoreFile, GoodEntriesAreRestoredAndBadOnesNamed)
{
    START_WITH_FILES(4);
    STAMP();
    std::string text = READ_BYTES(restoreFile);
    const DAMAGE_CASE &c = GetParam();
    if (c.cutAt >= 0) text = text.substr(0, text.find("\r\nF4=") + 2 + (size_t)c.cutAt);
    if (c.replace) {
        size_t at = text.find(c.replace);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, strlen(c.replace), c.with);
    }
    WRITE_BYTES(restoreFile, text);
    RESTORE();
    ASSERT_GE(g_boxesSeen.size(), 2u) << "no closing box";
    std::string closing = g_boxesSeen.back().text;
    EXPECT_NE(closing.find("The restore file " + restoreFile + " is damaged"), std::string::npos) << closing;
    EXPECT_NE(closing.find(c.named), std::string::npos) << closing;
    int restored = 0;
    for (size_t i = 0; i < paths.size(); i++) restored += TICKS(READ_TIMES(paths[i]).write) == TICKS(before[i].write);
    EXPECT_EQ(restored, c.restored);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRestoreFile,
    ::testing::Values(DAMAGE_CASE{"TruncatedInTheLastEntry", 40, nullptr, nullptr, 3, "F4 was left alone: the line is cut short"},
                      DAMAGE_CASE{"TruncatedAtALineEnd", 0, nullptr, nullptr, 3, "F4 is missing"},
                      DAMAGE_CASE{"BadNumber", -1, "\r\nF2=", "\r\nF2=20x4", 3, "F2 was left alone: the creation time"},
                      DAMAGE_CASE{"BinaryGarbage", -1, "\r\nF3=", "\r\n\x01\xff\xfe\x7fgarbage\r\nF3=", 4, "is not part of a restore point"},
                      DAMAGE_CASE{"HeadingDamaged", -1, "\r\nStamp=", "\r\nStamp=never", 0, "which time the stamp set"}),
    [](const ::testing::TestParamInfo<DAMAGE_CASE> &i) { return std::string(i.param.name); });

TEST_F(RestoreTest, TheMenuOpensThreeWaysWithItsItems)
{
    START_WITH_FILES(2);
    for (OPENED_BY how : {RIGHT_BUTTON, SHIFT_F10, MENU_KEY}) OPEN_MENU(how, -1);
    STAMP();
    for (OPENED_BY how : {RIGHT_BUTTON, SHIFT_F10, MENU_KEY}) OPEN_MENU(how, -1);
    ASSERT_EQ(g_menus.size(), 6u);
    for (size_t i = 0; i < g_menus.size(); i++) {
        // The two restore items, a separator, and Add a folder.
        EXPECT_EQ(g_menus[i].texts, (std::vector<std::wstring>{RESTORE_ITEM, SELECT_ITEM, L"", L"Add a folder\u2026"})) << i;
        ASSERT_EQ(g_menus[i].enabled.size(), 4u);
        // Restore only once the collection has a restore point.
        EXPECT_EQ(g_menus[i].enabled[0], i >= 3) << i;
        EXPECT_TRUE(g_menus[i].enabled[1] && g_menus[i].enabled[3]) << i;
    }
    EXPECT_TRUE(g_boxesSeen.size() == 1) << "only the stamp's question";
}

TEST_F(RestoreTest, AnotherCollectionsRestorePointDoesNotEnableRestore)
{
    WRITE_BYTES(folder + "zelvan.restore", "[Collection 2]\r\nFiles=0\r\n");
    START_WITH_FILES(1);
    OPEN_MENU(MENU_KEY, -1);
    ASSERT_EQ(g_menus.size(), 1u);
    EXPECT_FALSE(g_menus[0].enabled[0]);
}

// Rows whose last-write time differs from the pickers' stamp in its second
// are selected, and with the option on also those whose creation differs.
TEST_F(RestoreTest, SelectsTheFilesChangedSinceTheStamp)
{
    START_WITH_FILES(5, "0");
    STAMP();
    FILETIME s = STAMP_UTC();
    FILE_TIMES t = READ_TIMES(paths[1]);
    t.write = PLUS(s, 9999999);   // the same second
    SET_TIMES(paths[1], t);
    t = READ_TIMES(paths[2]);
    t.write = PLUS(s, 10000000);   // the next second
    SET_TIMES(paths[2], t);
    SELECT_ROWS({0});
    OPEN_MENU(SHIFT_F10, PICK_SELECT);
    std::vector<int> selected;
    for (int i = 0; i < g_fileCount; i++)
        if (ITEM_STATE(g_hFileList, i, LVIS_SELECTED)) selected.push_back(i);
    EXPECT_EQ(selected, std::vector<int>{2});
    EXPECT_TRUE(ENABLED(IDC_REMOVE));

    // The option on: the creation times the stamp left as they were differ
    // (where the file system keeps creation times apart).
    SendMessageA(ITEM(IDC_SET_CREATED), BM_SETCHECK, BST_CHECKED, 0);
    OPEN_MENU(MENU_KEY, PICK_SELECT);
    selected.clear();
    for (int i = 0; i < g_fileCount; i++)
        if (ITEM_STATE(g_hFileList, i, LVIS_SELECTED)) selected.push_back(i);
    EXPECT_EQ(selected, (creationKept ? std::vector<int>{0, 1, 2, 3, 4} : std::vector<int>{2}));
}

} // namespace

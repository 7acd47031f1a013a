// A settings file at full size: 50 collections of 20,000 file keys each
// (about 50 MB, a million lines). Every slot loads with exactly the rows of
// its stored files that exist, in key order; a save rewrites its own file
// keys exactly and leaves every byte outside its section as it was.
//
// Sizes for a CI run: each load parses the whole file (about 1 s under
// Wine), and looking up a file costs about 160 us, so 20,000 existing files
// cost about 3 s per slot, while a file on a drive that is not there costs
// about 10 us. So slots 1 and 50 name existing files with all 20,000 keys
// (100 files, each named 200 times, in an order of the slot's own); slot n
// of the others names n existing files and then 20,000 - n files on a
// missing drive. bench/load50_bench.cpp loads and saves all 50 slots with
// 20,000 existing files each.
#include "harness.h"
#include "filelist.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

enum { SLOTS = 50, KEYS = 20000, REAL_FILES = 100 };

bool ALL_REAL(int slot) { return slot == 1 || slot == SLOTS; }

struct BIG_FILE {
    std::string folder, text;
    std::vector<size_t> sectionAt;                 // offset of each "[Collection n]", and the end
    std::vector<std::vector<std::string>> rows;    // the existing paths of each slot, in key order
};

std::string ZV_LINES(int slot)
{
    return "zvName=Slot " + std::to_string(slot) + "\r\nzvDate=2004 3 17\r\nzvTime=5 20 0 0\r\nzvSetC=1\r\n";
}

// A drive letter that names no drive here, as for a removed disk.
std::string MISSING_DRIVE()
{
    for (char d = 'Q'; d <= 'Y'; d++) {
        std::string root = std::string(1, d) + ":\\";
        if (GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR) return root;
    }
    ADD_FAILURE() << "every drive letter from Q to Y is in use";
    return "C:\\zelvan missing\\";
}

// Built once per test program: each test runs in a process of its own.
const BIG_FILE &THE_FILE()
{
    static BIG_FILE big;
    if (!big.text.empty()) return big;
    big.folder = NEW_TEST_FOLDER();
    std::string real = big.folder + "real\\";
    CreateDirectoryA(real.c_str(), nullptr);
    std::vector<std::string> files;
    for (int i = 0; i < REAL_FILES; i++) {
        files.push_back(real + "r" + std::to_string(1000 + i).substr(1) + ".txt");
        WRITE_BYTES(files.back(), std::string((size_t)i, 'x'));
    }
    std::string drive = MISSING_DRIVE();
    big.text.reserve(60u << 20);
    big.rows.resize(SLOTS + 1);
    for (int slot = 1; slot <= SLOTS; slot++) {
        big.sectionAt.push_back(big.text.size());
        big.text += "[Collection " + std::to_string(slot) + "]\r\n" + ZV_LINES(slot);
        std::string missing = drive + "s" + std::to_string(slot) + "\\";
        for (int k = 1; k <= KEYS; k++) {
            std::string path;
            if (ALL_REAL(slot) || k <= slot) {
                path = files[(size_t)((k * 37 + slot) % REAL_FILES)];
                big.rows[(size_t)slot].push_back(path);
            } else {
                path = missing + std::to_string(k) + ".txt";
            }
            big.text += "F" + std::to_string(k) + "=" + path + "\r\n";
        }
    }
    big.sectionAt.push_back(big.text.size());
    return big;
}

std::vector<std::string> ROW_PATHS()
{
    std::vector<std::string> paths;
    for (int i = 0; i < g_fileCount; i++) paths.push_back(ROW_PATH(g_fileRows[(size_t)i]));
    return paths;
}

void EXPECT_LOADED(int slot)
{
    const BIG_FILE &big = THE_FILE();
    SCOPED_TRACE("slot " + std::to_string(slot));
    SELECT_SLOT(slot - 1);
    ASSERT_TRUE(IsWindow(g_hDlg));
    EXPECT_EQ(TEXT_OF(IDC_NAME), "Slot " + std::to_string(slot));
    ASSERT_EQ(g_fileCount, (int)big.rows[(size_t)slot].size());
    EXPECT_TRUE(ROW_PATHS() == big.rows[(size_t)slot]);
    EXPECT_EQ(SendMessageA(g_hFileList, LVM_GETITEMCOUNT, 0, 0), g_fileCount);
}

struct HALF {
    int first, last;   // the slots loaded
    int saved;         // loaded last, then edited and saved
};

void PrintTo(const HALF &h, std::ostream *os) { *os << "slots " << h.first << "-" << h.last << ", saving " << h.saved; }

class LoadAndSave : public ::testing::TestWithParam<HALF> {
protected:
    void TearDown() override
    {
        CLOSE_MAIN_WINDOW();
        // 60 MB per run; a failing run keeps it for a look.
        if (!HasFailure()) DeleteFileA((THE_FILE().folder + "zelvan.ini").c_str());
    }
};

// Half the slots per test, so that the two halves can run side by side.
TEST_P(LoadAndSave, EverySlotLoadsItsExistingFilesAndASaveRewritesOnlyItsKeys)
{
    const BIG_FILE &big = THE_FILE();
    const HALF h = GetParam();
    WRITE_BYTES(big.folder + "zelvan.ini", big.text);
    START_MAIN_WINDOW(big.folder);
    for (int slot = h.first; slot <= h.last; slot++)
        if (slot != h.saved) EXPECT_LOADED(slot);
    EXPECT_LOADED(h.saved);
    EXPECT_TRUE(g_boxesSeen.empty());
    EXPECT_TRUE(READ_BYTES(big.folder + "zelvan.ini") == big.text) << "loading changed the settings file";

    // The list sorted by name and its second row removed, then saved.
    NOTIFY_LIST(LVN_COLUMNCLICK, -1, 0);
    SELECT_ROWS({1});
    NOTIFY_LIST(NM_CLICK, 1, 0);
    CLICK(IDC_REMOVE);
    std::vector<std::string> shown = ROW_PATHS();
    ASSERT_EQ(shown.size() + 1, big.rows[(size_t)h.saved].size());
    ASSERT_NE(shown, std::vector<std::string>(big.rows[(size_t)h.saved].begin(), big.rows[(size_t)h.saved].end() - 1))
        << "the rows kept their order";
    ASSERT_TRUE(ENABLED(IDC_SAVE));
    CLICK(IDC_SAVE);
    EXPECT_TRUE(g_boxesSeen.empty());

    std::string after = READ_BYTES(big.folder + "zelvan.ini");
    size_t start = big.sectionAt[(size_t)h.saved - 1], end = big.sectionAt[(size_t)h.saved], tail = big.text.size() - end;
    ASSERT_GE(after.size(), start + tail);
    EXPECT_TRUE(after.compare(0, start, big.text, 0, start) == 0) << "a byte before the section changed";
    EXPECT_TRUE(after.compare(after.size() - tail, tail, big.text, end, tail) == 0) << "a byte after the section changed";
    // The lines of the name, date, time and option stay where they were; the
    // file keys are the rows' paths in list order, and no other key is left.
    std::string expected = "[Collection " + std::to_string(h.saved) + "]\r\n" + ZV_LINES(h.saved);
    for (size_t i = 0; i < shown.size(); i++) expected += "F" + std::to_string(i + 1) + "=" + shown[i] + "\r\n";
    std::string section = after.substr(start, after.size() - tail - start);
    EXPECT_EQ(section.size(), expected.size());
    EXPECT_TRUE(section == expected) << "the section is not the rows' paths as F1..F" << shown.size();
}

// Slot 25 drops its 19,975 keys of missing files; slot 50, whose section
// ends the file, rewrites 19,999 keys of existing files.
INSTANTIATE_TEST_SUITE_P(Halves, LoadAndSave, ::testing::Values(HALF{1, 25, 25}, HALF{26, 50, 50}),
                         [](const ::testing::TestParamInfo<HALF> &i) { return "From" + std::to_string(i.param.first); });

} // namespace

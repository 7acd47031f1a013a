// The platform-free rules of adding a tree: the name filter, the order of a
// folder's names, the lines of a box that names many paths, and the paths a
// command line gives to the window.
#include "cmdline.h"
#include "foldertree.h"
#include <gtest/gtest.h>
#include <algorithm>

namespace {

struct FILTER_CASE {
    const char *filter, *name;
    bool taken;
};

const FILTER_CASE FILTER_CASES[] = {
    {"", "anything.bin", true},
    {" ; ;", "anything.bin", true},          // no pattern at all
    {"*.exe;*.dll", "app.exe", true},
    {"*.exe;*.dll", "LIB.DLL", true},        // A to Z either case
    {"*.exe; *.dll ", "lib.dll", true},      // blanks around a pattern
    {"*.exe;*.dll", "app.exe.txt", false},
    {"*.exe;*.dll", "readme", false},
    {"*.*", "readme", true},                 // as the system's dialogs take it
    {"*", "readme", true},
    {"a?c.txt", "abc.txt", true},
    {"a?c.txt", "ac.txt", false},
    {"a?c.txt", "a\xC3\xA9" "c.txt", true},   // "?" is one character, é two bytes
    {"*x*y", "axxbyy", true},                // back-tracking to the last "*"
    {"*x*y", "axxbyyz", false},
    {"*.none", "app.exe", false},
    {"\xC3\xA9*", "\xC3\x89t\xC3\xA9", false}, // letters beyond A to Z keep their case
};

TEST(TreeRules, NameFilter)
{
    for (const FILTER_CASE &c : FILTER_CASES)
        EXPECT_EQ(NAME_MATCHES_FILTER(c.name, c.filter), c.taken) << "filter \"" << c.filter << "\", name " << c.name;
}

TEST(TreeRules, NamesOfAFolderInAStableOrder)
{
    std::vector<std::string> names = {"b.txt", "A.txt", "a.txt", "_x", "B", "ab", "a"};
    std::sort(names.begin(), names.end(), TREE_NAME_BEFORE);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "A.txt", "a.txt", "ab", "B", "b.txt", "_x"}));
}

TEST(TreeRules, PathsOfACommandLineThatOpensTheWindow)
{
    EXPECT_EQ(PATH_ARGUMENTS(SPLIT_COMMAND_LINE("\"C:\\My Work\\a.txt\" C:\\Release \"\"")),
              (std::vector<std::string>{"C:\\My Work\\a.txt", "C:\\Release"}));
    EXPECT_TRUE(PATH_ARGUMENTS(SPLIT_COMMAND_LINE("")).empty());
    // A command takes its own arguments: none is a path for the window.
    EXPECT_TRUE(PATH_ARGUMENTS(SPLIT_COMMAND_LINE("/stamp 3")).empty());
    EXPECT_TRUE(PATH_ARGUMENTS(SPLIT_COMMAND_LINE("/list C:\\x")).empty());
}

} // namespace

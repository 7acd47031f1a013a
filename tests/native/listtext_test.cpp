// The lines a message box lists: twenty, then a count of the rest.
#include "listtext.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

TEST(ListedLines, TwentyLinesThenACount)
{
    std::vector<std::string> lines;
    EXPECT_EQ(LISTED_LINES(lines), "");
    for (int i = 1; i <= 20; i++) lines.push_back("p" + std::to_string(i));
    std::string twenty = LISTED_LINES(lines);
    EXPECT_EQ(std::count(twenty.begin(), twenty.end(), '\n'), 20);
    EXPECT_EQ(twenty.substr(twenty.size() - 4), "\np20");
    lines.push_back("p21");
    lines.push_back("p22");
    std::string more = LISTED_LINES(lines);
    const std::string tail = "\np20\n... and 2 more";
    EXPECT_EQ(more.substr(more.size() - tail.size()), tail);
    EXPECT_EQ(more.find("p21"), std::string::npos);
    // A long path is never cut.
    std::string longPath(600, 'd');
    EXPECT_EQ(LISTED_LINES({longPath}), "\n" + longPath);
}

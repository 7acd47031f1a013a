// The lines a message box lists: at most twenty, then a count of the rest,
// so that a box never grows taller than the screen. Platform-free: no
// <windows.h>.
#pragma once
#include <string>
#include <vector>

constexpr size_t BOX_LINES_AT_MOST = 20;

// "\n" before each of the first twenty lines, then "\n... and 5 more".
std::string LISTED_LINES(const std::vector<std::string> &lines);

// Conversions between the program's ANSI code page and UTF-8, for settings
// files that carry a byte-order mark. codepage_win.cpp uses the
// platform's active code page; codepage_posix.cpp (native builds) Windows-1252.
#pragma once
#include <string>

std::string UTF8_TO_ANSI(const std::string &utf8);
std::string ANSI_TO_UTF8(const std::string &ansi);

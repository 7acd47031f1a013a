// The small helpers every part of the Windows side shares, written once: file
// times as 64-bit ticks, text between a code page and UTF-16, a collection's
// date and time as the platform's SYSTEMTIME, and the existence test of a
// file to stamp. Builds on the platform only.
#pragma once
#include "collection.h"
#include <windows.h>
#include <cstdint>
#include <string>

// A FILETIME as one number of 100-nanosecond ticks since 1601, and back.
uint64_t FILETIME_TICKS(const FILETIME &t);
FILETIME TICKS_TO_FILETIME(uint64_t ticks);

// Text in a code page to UTF-16 ("" when it cannot be converted), and back.
// Into any code page but CP_UTF8 without best-fit characters: a name must
// never turn into another file's name ("ł" into "l"); what the code page
// cannot hold becomes "?", and `lossy`, when given, says whether it did.
std::wstring WIDE_TEXT(UINT codePage, const std::string &s);
std::string NARROW_TEXT(UINT codePage, const std::wstring &w, bool *lossy = nullptr);

// A collection's date and time member for member, milliseconds included; a
// stamp sets the milliseconds to 0 itself.
SYSTEMTIME STAMP_SYSTEMTIME(const StampTime &t);

// Stamping's existence test: the path without its surrounding blanks, looked
// at whole however long it is. A wildcard never names one file.
bool FILE_IS_THERE(const std::string &path);

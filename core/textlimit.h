// The one limit on the texts the program passes around: a path, a settings
// value, a list entry or a cell holds at most 259 characters, what a buffer
// of 260 with its terminator holds. Longer texts are cut, never refused.
// Texts are held as bytes in the program's code page: a byte buffer of
// TEXT_BYTES holds the 259 characters in UTF-8 (at most 3 bytes for each
// UTF-16 unit). Platform-free: no <windows.h>.
#pragma once
#include <string>

constexpr int TEXT_LIMIT = 260;
constexpr int TEXT_BYTES = 3 * (TEXT_LIMIT - 1) + 1;

// The text cut to at most TEXT_LIMIT - 1 characters of the program's code
// page, never inside a character.
std::string CUT_TO_LIMIT(const std::string &text);

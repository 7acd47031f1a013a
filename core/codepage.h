// The code pages of the settings file's text. The program's own texts (what
// the platform's "A" calls take and give) are in its ANSI code page: UTF-8
// where the system honours the manifest's request for it, else the system's
// ANSI code page. A settings file without a mark that is not UTF-8 was
// written in the system's legacy ANSI code page, the one the system uses
// for programs that do not ask for UTF-8. codepage_win.cpp asks the
// platform; codepage_posix.cpp (native builds) stands in Windows-1252.
#pragma once
#include <string>

// True when the program's texts are UTF-8.
bool PROGRAM_TEXT_IS_UTF8();
// Program text to UTF-8 and back. Characters the program's code page cannot
// hold become "?" (only on a system without the UTF-8 code page); a broken
// UTF-8 sequence becomes U+FFFD. The bool, when given, is set to whether the
// conversion lost a character.
std::string ANSI_TO_UTF8(const std::string &ansi);
std::string UTF8_TO_ANSI(const std::string &utf8, bool *lossy = nullptr);
// Bytes in the system's legacy ANSI code page to UTF-8.
std::string LEGACY_TO_UTF8(const std::string &legacy);

// Native builds only: lets the tests run the engine as on a system that
// gives the program UTF-8 (true) or Windows-1252 (false, the default).
void USE_UTF8_PROGRAM_TEXT(bool utf8);

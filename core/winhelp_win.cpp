// The Windows side's shared small helpers.
#include "winhelp_win.h"

// Converts between the platform's forms and the program's own: ticks, text and dates pass through
// without shared state, and a path is tested on disk.
uint64_t FILETIME_TICKS(const FILETIME &t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; }

FILETIME TICKS_TO_FILETIME(uint64_t ticks)
{
    FILETIME t;
    t.dwLowDateTime = (DWORD)ticks;
    t.dwHighDateTime = (DWORD)(ticks >> 32);
    return t;
}

std::wstring WIDE_TEXT(UINT codePage, const std::string &s)
{
    if (s.empty()) return std::wstring();
    // The first call only measures. With an explicit length no terminator is counted, so n is
    // exactly the size of the result.
    int n = MultiByteToWideChar(codePage, 0, s.data(), (int)s.size(), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(codePage, 0, s.data(), (int)s.size(), &w[0], n);
    return w;
}

std::string NARROW_TEXT(UINT codePage, const std::wstring &w, bool *lossy)
{
    if (lossy) *lossy = false;
    if (w.empty()) return std::string();
    // CP_UTF8 takes no flags and no default character.
    bool utf8 = codePage == CP_UTF8;
    DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    // For UTF-8 this stays null, since the call fails if given a pointer there; usedDefault then
    // remains FALSE and lossy reports false.
    BOOL *used = utf8 ? nullptr : &usedDefault;
    int n = WideCharToMultiByte(codePage, flags, w.data(), (int)w.size(), nullptr, 0, nullptr, used);
    if (n <= 0) return std::string();
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(codePage, flags, w.data(), (int)w.size(), &s[0], n, nullptr, used);
    if (lossy) *lossy = usedDefault != FALSE;
    return s;
}

SYSTEMTIME STAMP_SYSTEMTIME(const StampTime &t)
{
    // Zeroing also covers wDayOfWeek, which is not filled below.
    SYSTEMTIME s = {};
    s.wYear = t.year; s.wMonth = t.month; s.wDay = t.day;
    s.wHour = t.hour; s.wMinute = t.minute; s.wSecond = t.second; s.wMilliseconds = t.milliseconds;
    return s;
}

bool FILE_IS_THERE(const std::string &path)
{
    size_t a = path.find_first_not_of(' '), b = path.find_last_not_of(' ');
    // A path of blanks only becomes empty, and the attribute query then fails, giving false. Inner
    // blanks stay: " a b.txt " is looked up as "a b.txt".
    std::string trimmed = a == std::string::npos ? std::string() : path.substr(a, b - a + 1);
    if (trimmed.find_first_of("*?") != std::string::npos) return false;
    return GetFileAttributesA(trimmed.c_str()) != INVALID_FILE_ATTRIBUTES;
}

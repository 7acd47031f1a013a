// The platform's own conversions, with its active ANSI code page: characters
// it cannot hold take their best-fit character or "?", as they do when the
// platform's profile functions read a Unicode settings file.
#include "codepage.h"
#include <windows.h>

static std::wstring WIDE(UINT codePage, const std::string &s)
{
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(codePage, 0, s.data(), (int)s.size(), NULL, 0);
    if (n <= 0) return std::wstring();
    std::wstring w((size_t)n, L'\0');
    MultiByteToWideChar(codePage, 0, s.data(), (int)s.size(), &w[0], n);
    return w;
}

static std::string NARROW(UINT codePage, const std::wstring &w)
{
    if (w.empty()) return std::string();
    int n = WideCharToMultiByte(codePage, 0, w.data(), (int)w.size(), NULL, 0, NULL, NULL);
    if (n <= 0) return std::string();
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(codePage, 0, w.data(), (int)w.size(), &s[0], n, NULL, NULL);
    return s;
}

std::string UTF8_TO_ANSI(const std::string &utf8) { return NARROW(CP_ACP, WIDE(CP_UTF8, utf8)); }

std::string ANSI_TO_UTF8(const std::string &ansi) { return NARROW(CP_UTF8, WIDE(CP_ACP, ansi)); }

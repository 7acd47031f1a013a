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

std::string UTF16LE_TO_ANSI(const std::string &utf16Bytes)
{
    // an odd last byte counts as a unit whose high byte is 0
    std::wstring w((utf16Bytes.size() + 1) / 2, L'\0');
    for (size_t k = 0; k < w.size(); k++) {
        unsigned lo = (unsigned char)utf16Bytes[2 * k];
        unsigned hi = 2 * k + 1 < utf16Bytes.size() ? (unsigned char)utf16Bytes[2 * k + 1] : 0;
        w[k] = (wchar_t)(hi << 8 | lo);
    }
    return NARROW(CP_ACP, w);
}

std::string ANSI_TO_UTF16LE(const std::string &ansi)
{
    std::wstring w = WIDE(CP_ACP, ansi);
    std::string out;
    out.reserve(w.size() * 2);
    for (wchar_t c : w) {
        out += (char)(c & 0xFF);
        out += (char)((c >> 8) & 0xFF);
    }
    return out;
}

std::string UTF8_TO_ANSI(const std::string &utf8) { return NARROW(CP_ACP, WIDE(CP_UTF8, utf8)); }

std::string ANSI_TO_UTF8(const std::string &ansi) { return NARROW(CP_UTF8, WIDE(CP_ACP, ansi)); }

// The platform's own conversions. The program's code page is the active one
// (CP_ACP: UTF-8 under the manifest's request); the legacy one is what the
// system gives programs that do not ask for UTF-8.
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

// Without best-fit characters: a name must never turn into another file's
// name ("ł" into "l"); what the code page cannot hold becomes "?".
static std::string NARROW(UINT codePage, const std::wstring &w, bool *lossy)
{
    if (lossy) *lossy = false;
    if (w.empty()) return std::string();
    bool utf8 = codePage == CP_UTF8;
    DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL *used = utf8 ? NULL : &usedDefault;
    int n = WideCharToMultiByte(codePage, flags, w.data(), (int)w.size(), NULL, 0, NULL, used);
    if (n <= 0) return std::string();
    std::string s((size_t)n, '\0');
    WideCharToMultiByte(codePage, flags, w.data(), (int)w.size(), &s[0], n, NULL, used);
    if (lossy) *lossy = usedDefault != FALSE;
    return s;
}

// The system's code page for programs that do not ask for UTF-8: the active
// one when the request was not honoured, else the system locale's.
static UINT LEGACY_CODE_PAGE()
{
    static UINT cached = 0;
    if (cached) return cached;
    UINT cp = GetACP();
    if (cp == CP_UTF8) {
        DWORD number = 0;
        cp = 0;
        if (GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER, (LPWSTR)&number,
                           sizeof number / sizeof(WCHAR)) > 0)
            cp = number;
        // A system set to UTF-8 throughout has no legacy page of its own.
        if (cp == 0 || cp == CP_UTF8 || !IsValidCodePage(cp)) cp = 1252;
    }
    cached = cp;
    return cp;
}

bool PROGRAM_TEXT_IS_UTF8() { return GetACP() == CP_UTF8; }

std::string ANSI_TO_UTF8(const std::string &ansi) { return NARROW(CP_UTF8, WIDE(CP_ACP, ansi), nullptr); }

std::string UTF8_TO_ANSI(const std::string &utf8, bool *lossy)
{
    return NARROW(PROGRAM_TEXT_IS_UTF8() ? CP_UTF8 : GetACP(), WIDE(CP_UTF8, utf8), lossy);
}

std::string LEGACY_TO_UTF8(const std::string &legacy)
{
    return NARROW(CP_UTF8, WIDE(LEGACY_CODE_PAGE(), legacy), nullptr);
}

// The system decides, not the program.
void USE_UTF8_PROGRAM_TEXT(bool) {}

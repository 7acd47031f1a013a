// The platform's own conversions. The program's code page is the active one
// (CP_ACP: UTF-8 under the manifest's request); the legacy one is what the
// system gives programs that do not ask for UTF-8.
#include "codepage.h"
#include "winhelp_win.h"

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

std::string ANSI_TO_UTF8(const std::string &ansi) { return NARROW_TEXT(CP_UTF8, WIDE_TEXT(CP_ACP, ansi)); }

std::string UTF8_TO_ANSI(const std::string &utf8, bool *lossy)
{
    return NARROW_TEXT(PROGRAM_TEXT_IS_UTF8() ? CP_UTF8 : GetACP(), WIDE_TEXT(CP_UTF8, utf8), lossy);
}

std::string LEGACY_TO_UTF8(const std::string &legacy)
{
    return NARROW_TEXT(CP_UTF8, WIDE_TEXT(LEGACY_CODE_PAGE(), legacy));
}

// The system decides, not the program.
void USE_UTF8_PROGRAM_TEXT(bool) {}

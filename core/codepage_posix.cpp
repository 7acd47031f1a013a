// Native builds stand in Windows-1252 for the legacy code page, and for the
// program's code page unless a test asks for UTF-8. Its five unassigned
// bytes map to the C1 controls of the same number, as the platform maps
// them; anything the code page cannot hold becomes "?".
#include "codepage.h"
#include "utf8.h"
#include <cstdint>

static bool g_utf8ProgramText = false;

constexpr uint16_t CP1252_80_9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

static uint32_t ANSI_CODE(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? CP1252_80_9F[c - 0x80] : c;
}

static bool ANSI_CHAR(uint32_t cp, char &out)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) { out = (char)cp; return true; }
    for (int i = 0; i < 32; i++)
        if (CP1252_80_9F[i] == cp) { out = (char)(0x80 + i); return true; }
    out = '?';
    return false;
}

constexpr uint32_t BROKEN = 0xFFFFFFFF;

// The code points of a UTF-8 text; each broken sequence (the longest start
// of a valid one) gives one BROKEN.
template <class PUT> static void DECODE_UTF8(const std::string &utf8, PUT put)
{
    size_t i = 0, n = utf8.size();
    while (i < n) {
        unsigned char c = (unsigned char)utf8[i];
        if (c < 0x80) {
            put((uint32_t)c);
            i++;
            continue;
        }
        size_t need = UTF8_CONTINUATIONS(c);
        uint32_t cp = c & (0x3F >> need);
        size_t k = 1;
        for (; need && k <= need && i + k < n; k++) {
            unsigned char t = (unsigned char)utf8[i + k];
            if (!UTF8_CONTINUATION_OK(c, k, t)) break;
            cp = (cp << 6) | (t & 0x3F);
        }
        put(need && k == need + 1 ? cp : BROKEN);
        i += k;
    }
}

static std::string CLEAN_UTF8(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    DECODE_UTF8(s, [&](uint32_t cp) { PUT_UTF8(out, cp == BROKEN ? 0xFFFD : cp); });
    return out;
}

bool PROGRAM_TEXT_IS_UTF8() { return g_utf8ProgramText; }

void USE_UTF8_PROGRAM_TEXT(bool utf8) { g_utf8ProgramText = utf8; }

std::string LEGACY_TO_UTF8(const std::string &legacy)
{
    std::string out;
    out.reserve(legacy.size());
    for (unsigned char c : legacy) PUT_UTF8(out, ANSI_CODE(c));
    return out;
}

std::string ANSI_TO_UTF8(const std::string &ansi)
{
    return g_utf8ProgramText ? CLEAN_UTF8(ansi) : LEGACY_TO_UTF8(ansi);
}

std::string UTF8_TO_ANSI(const std::string &utf8, bool *lossy)
{
    if (lossy) *lossy = false;
    if (g_utf8ProgramText) return CLEAN_UTF8(utf8);
    std::string out;
    out.reserve(utf8.size());
    DECODE_UTF8(utf8, [&](uint32_t cp) {
        char c;
        if (!ANSI_CHAR(cp == BROKEN ? 0xFFFD : cp, c) && lossy) *lossy = true;
        out += c;
    });
    return out;
}

// Native builds stand in Windows-1252 for the ANSI code page. Its five
// unassigned bytes map to the C1 controls of the same number, as the
// platform maps them; anything the code page cannot hold becomes "?".
#include "codepage.h"
#include <cstdint>

static const uint16_t CP1252_80_9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

static uint32_t ANSI_CODE(unsigned char c)
{
    return c >= 0x80 && c < 0xA0 ? CP1252_80_9F[c - 0x80] : c;
}

static char ANSI_CHAR(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return (char)cp;
    for (int i = 0; i < 32; i++)
        if (CP1252_80_9F[i] == cp) return (char)(0x80 + i);
    return '?';
}

static void PUT_UTF8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

std::string ANSI_TO_UTF8(const std::string &ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (unsigned char c : ansi) PUT_UTF8(out, ANSI_CODE(c));
    return out;
}

// Each broken sequence (the longest start of a valid one) gives one "?".
std::string UTF8_TO_ANSI(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0, n = utf8.size();
    while (i < n) {
        unsigned char c = (unsigned char)utf8[i];
        if (c < 0x80) {
            out += (char)c;
            i++;
            continue;
        }
        size_t need = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
        uint32_t cp = c & (0x3F >> need);
        size_t k = 1;
        for (; need && k <= need && i + k < n; k++) {
            unsigned char t = (unsigned char)utf8[i + k];
            // the second byte's range rules out overlong forms, surrogates and values past U+10FFFF
            unsigned char lo = 0x80, hi = 0xBF;
            if (k == 1 && c == 0xE0) lo = 0xA0;
            if (k == 1 && c == 0xED) hi = 0x9F;
            if (k == 1 && c == 0xF0) lo = 0x90;
            if (k == 1 && c == 0xF4) hi = 0x8F;
            if (t < lo || t > hi) break;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (need && k == need + 1) out += ANSI_CHAR(cp);
        else out += '?';
        i += k;
    }
    return out;
}

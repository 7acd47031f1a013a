// UTF-8 validity and cutting by characters.
#include "utf8.h"

size_t UTF8_CONTINUATIONS(unsigned char c)
{
    return c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
}

bool UTF8_CONTINUATION_OK(unsigned char c, size_t k, unsigned char t)
{
    unsigned char lo = 0x80, hi = 0xBF;
    if (k == 1 && c == 0xE0) lo = 0xA0;
    if (k == 1 && c == 0xED) hi = 0x9F;
    if (k == 1 && c == 0xF0) lo = 0x90;
    if (k == 1 && c == 0xF4) hi = 0x8F;
    return t >= lo && t <= hi;
}

// The length of the valid sequence at s[i], or 0 when it is broken.
static size_t SEQUENCE_LENGTH(std::string_view s, size_t i)
{
    unsigned char c = (unsigned char)s[i];
    if (c < 0x80) return 1;
    size_t need = UTF8_CONTINUATIONS(c);
    if (need == 0 || s.size() - i <= need) return 0;
    for (size_t k = 1; k <= need; k++)
        if (!UTF8_CONTINUATION_OK(c, k, (unsigned char)s[i + k])) return 0;
    return need + 1;
}

bool IS_UTF8(std::string_view s)
{
    for (size_t i = 0; i < s.size();) {
        // A settings file is mostly ASCII: its bytes need no sequence rules.
        if ((unsigned char)s[i] < 0x80) {
            i++;
            continue;
        }
        size_t n = SEQUENCE_LENGTH(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

size_t CUT_LENGTH(std::string_view s, size_t chars, bool utf8)
{
    // No byte counts as more than one character: a text of no more bytes
    // than that is kept whole without counting.
    if (s.size() <= chars) return s.size();
    if (!utf8) return chars;
    size_t i = 0, used = 0;
    while (i < s.size()) {
        size_t n = SEQUENCE_LENGTH(s, i);
        size_t units = n == 4 ? 2 : 1;   // a broken byte stands for one character
        if (n == 0) n = 1;
        if (used + units > chars) break;
        used += units;
        i += n;
    }
    return i;
}

void PUT_UTF8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xF0 | (cp >> 18));
        out += (char)(0x80 | ((cp >> 12) & 0x3F));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
}

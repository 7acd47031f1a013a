// Name filters, the order of a folder's names and the lines of a box.
#include "foldertree.h"

namespace {

char UPPER(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

// One character of the program's text: a UTF-8 lead byte with its
// continuation bytes, or one byte of any other code page.
size_t CHARACTER_LENGTH(const std::string &s, size_t at)
{
    size_t n = 1;
    if ((unsigned char)s[at] >= 0xC0)
        while (at + n < s.size() && ((unsigned char)s[at + n] & 0xC0) == 0x80) n++;
    return n;
}

// Wildcard match with the usual back-tracking to the last "*".
bool MATCHES(const std::string &name, const std::string &pattern)
{
    size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            p++;
            n += CHARACTER_LENGTH(name, n);
        } else if (p < pattern.size() && UPPER(pattern[p]) == UPPER(name[n])) {
            p++;
            n++;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = starN += CHARACTER_LENGTH(name, starN);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') p++;
    return p == pattern.size();
}

} // namespace

bool NAME_MATCHES_FILTER(const std::string &name, const std::string &filter)
{
    bool anyPattern = false;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t end = filter.find(';', start);
        if (end == std::string::npos) end = filter.size();
        size_t a = filter.find_first_not_of(' ', start), b = filter.find_last_not_of(' ', end - 1);
        if (a != std::string::npos && a < end && b != std::string::npos && b >= a) {
            std::string pattern = filter.substr(a, b - a + 1);
            anyPattern = true;
            if (pattern == "*.*" || MATCHES(name, pattern)) return true;
        }
        start = end + 1;
    }
    return !anyPattern;
}

bool TREE_NAME_BEFORE(const std::string &a, const std::string &b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; i++) {
        unsigned char x = (unsigned char)UPPER(a[i]), y = (unsigned char)UPPER(b[i]);
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}


// Number text: all digit work is done on integers and on the text itself, so
// no locale, printf or strtod can change a character.
#include "numtext.h"

#include <limits>

namespace {

std::string DIGITS_OF(uint64_t n)
{
    char buf[20];
    size_t start = sizeof buf;
    do {
        buf[--start] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return std::string(buf + start, sizeof buf - start);
}

uint64_t MAGNITUDE(int64_t n)
{
    // Unsigned negation keeps INT64_MIN exact.
    return n < 0 ? 0 - uint64_t(n) : uint64_t(n);
}

// Cuts d to its first `keep` digits, rounding half to even by the next digit
// alone; returns true when the rounding carried out of the first digit, in
// which case d becomes "1" followed by keep - 1 zeros.
bool ROUND_DIGITS(std::string &d, size_t keep)
{
    if (d.size() <= keep)
        return false;
    const char next = d[keep];
    d.resize(keep);
    const bool up = next > '5' || (next == '5' && (d[keep - 1] - '0') % 2 == 1);
    if (!up)
        return false;
    for (size_t i = keep; i-- > 0;) {
        if (d[i] != '9') {
            ++d[i];
            return false;
        }
        d[i] = '0';
    }
    d[0] = '1';
    return true;
}

std::string PRECISION_FORM(uint64_t magnitude, bool negative, int precision)
{
    if (precision < 1)
        precision = 1;
    std::string d = DIGITS_OF(magnitude);
    std::string out = negative ? "-" : "";
    if (d.size() <= size_t(precision))
        return out + d;

    size_t exponent = d.size() - 1;
    if (ROUND_DIGITS(d, size_t(precision)))
        ++exponent;
    while (d.size() > 1 && d.back() == '0')
        d.pop_back();
    out += d[0];
    if (d.size() > 1) {
        out += '.';
        out.append(d, 1, std::string::npos);
    }
    out += "E+";
    out += DIGITS_OF(exponent);
    return out;
}

// Only 18 significant digits are kept exact; later ones are written as 0.
std::string GROUPED_DIGITS(uint64_t magnitude)
{
    const size_t exact = 18;
    std::string d = DIGITS_OF(magnitude);
    if (d.size() > exact) {
        size_t len = d.size();
        if (ROUND_DIGITS(d, exact))
            ++len;
        d.resize(len, '0');
    }
    std::string out;
    out.reserve(d.size() + d.size() / 3);
    for (size_t i = 0; i < d.size(); ++i) {
        if (i != 0 && (d.size() - i) % 3 == 0)
            out += ',';
        out += d[i];
    }
    return out;
}

std::string GROUPED(uint64_t magnitude, bool negative)
{
    return (negative ? "-" : "") + GROUPED_DIGITS(magnitude);
}

std::string SIZE_CELL(uint64_t magnitude, bool negative)
{
    // The fill is counted on the sign and digits before the separators go in.
    const size_t width = 9;
    const size_t plain = DIGITS_OF(magnitude).size() + (negative ? 1 : 0);
    std::string out(plain < width ? width - plain : 0, ' ');
    return out + GROUPED(magnitude, negative);
}

// ---- reading ----

// The number part of a text: its digits before and after the point as they
// stand in the text, and the exponent (clamped far outside any range that
// matters, so that long texts cannot overflow it).
struct NumberParts {
    bool negative;
    std::string_view intDigits;
    std::string_view fracDigits;
    int64_t exponent;
};

constexpr int64_t EXPONENT_LIMIT = int64_t(1) << 52;

bool IS_DIGIT(char c)
{
    return c >= '0' && c <= '9';
}

size_t DIGIT_RUN(std::string_view text, size_t pos)
{
    size_t end = pos;
    while (end < text.size() && IS_DIGIT(text[end]))
        ++end;
    return end - pos;
}

NumberParts SPLIT_NUMBER(std::string_view text)
{
    NumberParts parts{false, {}, {}, 0};
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n'))
        ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        parts.negative = text[pos] == '-';
        ++pos;
    }
    size_t run = DIGIT_RUN(text, pos);
    parts.intDigits = text.substr(pos, run);
    pos += run;
    if (pos < text.size() && text[pos] == '.') {
        run = DIGIT_RUN(text, pos + 1);
        parts.fracDigits = text.substr(pos + 1, run);
        pos += 1 + run;
    }
    if (parts.intDigits.empty() && parts.fracDigits.empty())
        return NumberParts{false, {}, {}, 0};

    if (pos < text.size()) {
        const char letter = text[pos];
        if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
            size_t p = pos + 1;
            bool expNegative = false;
            if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
                expNegative = text[p] == '-';
                ++p;
            }
            // An exponent letter without digits is not part of the number.
            int64_t e = 0;
            for (; p < text.size() && IS_DIGIT(text[p]); ++p) {
                if (e < EXPONENT_LIMIT)
                    e = e * 10 + (text[p] - '0');
            }
            parts.exponent = expNegative ? -e : e;
        }
    }
    return parts;
}

// The digits of the number as one sequence, indexed from the first digit
// before the point; the point stands before index `point`. Indexes outside
// the written digits read as '0'.
struct DigitSequence {
    std::string_view a, b;
    int64_t count;
    int64_t point;

    int DIGIT(int64_t i) const
    {
        if (i < 0 || i >= count)
            return 0;
        const size_t u = size_t(i);
        return u < a.size() ? a[u] - '0' : b[u - a.size()] - '0';
    }
};

DigitSequence SEQUENCE_OF(const NumberParts &parts)
{
    DigitSequence s{parts.intDigits, parts.fracDigits,
                     int64_t(parts.intDigits.size() + parts.fracDigits.size()),
                     int64_t(parts.intDigits.size()) + parts.exponent};
    return s;
}

}  // namespace

std::string PLAIN_FORM(int64_t n)
{
    return PRECISION_FORM(MAGNITUDE(n), n < 0, 15);
}

std::string PLAIN_FORM_U(uint64_t n)
{
    return PRECISION_FORM(n, false, 15);
}

std::string BLANK_LED_FORM(int64_t n, int precision)
{
    return (n < 0 ? "" : " ") + PRECISION_FORM(MAGNITUDE(n), n < 0, precision);
}

std::string BLANK_LED_FORM_U(uint64_t n, int precision)
{
    return " " + PRECISION_FORM(n, false, precision);
}

std::string GROUPED_FORM(int64_t n)
{
    return GROUPED(MAGNITUDE(n), n < 0);
}

std::string GROUPED_FORM_U(uint64_t n)
{
    return GROUPED(n, false);
}

std::string SIZE_CELL_FORM(int64_t n)
{
    return SIZE_CELL(MAGNITUDE(n), n < 0);
}

std::string SIZE_CELL_FORM_U(uint64_t n)
{
    return SIZE_CELL(n, false);
}

TextNumber TEXT_TO_NUMBER(std::string_view text)
{
    const NumberParts parts = SPLIT_NUMBER(text);
    const DigitSequence s = SEQUENCE_OF(parts);

    int64_t first = 0;
    while (first < s.count && s.DIGIT(first) == 0)
        ++first;
    if (first == s.count)
        return TextNumber{false, 0};   // "-0" reads as plain 0

    TextNumber r{parts.negative, 0};
    // The whole part, saturated at the top of the 64-bit range.
    const uint64_t top = std::numeric_limits<uint64_t>::max();
    if (s.point - first > 20)
        return TextNumber{parts.negative, top};
    for (int64_t i = first; i < s.point; ++i) {
        const unsigned d = unsigned(s.DIGIT(i));
        if (r.whole > (top - d) / 10)
            return TextNumber{parts.negative, top};
        r.whole = r.whole * 10 + d;
    }
    return r;
}

uint64_t TEXT_TO_SIZE(std::string_view text)
{
    const TextNumber n = TEXT_TO_NUMBER(text);
    return n.negative ? 0 : n.whole;
}

uint16_t TEXT_TO_U16(std::string_view text)
{
    // Worked on the written digits, so the result is exact for any length:
    // 10^16 is a multiple of 2^16, so only the last 16 whole digits count.
    const NumberParts parts = SPLIT_NUMBER(text);
    const DigitSequence s = SEQUENCE_OF(parts);

    uint32_t low = 0;
    for (int64_t i = s.point - 16; i < s.point; ++i)
        low = (low * 10 + uint32_t(s.DIGIT(i))) & 0xFFFF;

    const int next = s.DIGIT(s.point);
    bool up = next > 5;
    if (next == 5) {
        bool beyond = false;
        for (int64_t i = s.point < 0 ? 0 : s.point + 1; i < s.count && !beyond; ++i)
            beyond = s.DIGIT(i) != 0;
        up = beyond || (low & 1) != 0;
    }
    if (up)
        low = (low + 1) & 0xFFFF;
    return uint16_t(parts.negative ? (0x10000 - low) & 0xFFFF : low);
}

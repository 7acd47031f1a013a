// Feeds arbitrary bytes to the text-to-number rule and checks that its three
// readings agree with each other and with the C library's; the first 8 bytes
// also serve as a number whose written forms must agree and read back.
#include "../core/numtext.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void CHECK(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool SAME_READING(const TextNumber &a, const TextNumber &b)
{
    return a.negative == b.negative && a.whole == b.whole;
}

// Only these characters mean the same to the rule and to strtod (which also
// knows "inf", hexadecimal and more blanks, and not "D").
bool PLAIN_DECIMAL_TEXT(const std::string &text)
{
    return text.find_first_not_of("0123456789.eE+-") == std::string::npos;
}

void CHECK_READING(const std::string &text)
{
    const TextNumber r = TEXT_TO_NUMBER(text);

    CHECK(TEXT_TO_SIZE(text) == (r.negative ? 0 : r.whole), "size is the whole part, 0 if negative");

    CHECK(SAME_READING(TEXT_TO_NUMBER(" \t\n" + text), r), "leading blanks skipped");
    CHECK(SAME_READING(TEXT_TO_NUMBER(text + "x"), r), "text after the number ignored");
    CHECK(TEXT_TO_U16(text + "x") == TEXT_TO_U16(text), "u16 ignores text after the number");

    if (PLAIN_DECIMAL_TEXT(text)) {
        // Rounding to double is monotone, so the whole part brackets the C
        // library's reading.
        const double value = std::strtod(text.c_str(), nullptr), magnitude = std::fabs(value);
        CHECK(r.whole == 0 || (r.negative ? value < 0 : value > 0), "sign as strtod");
        CHECK(double(r.whole) <= magnitude, "whole part not above strtod");
        CHECK(r.whole == UINT64_MAX || magnitude <= double(r.whole + 1), "strtod below whole part + 1");
    }
}

std::string DIGITS(uint64_t n)
{
    return std::to_string(n);   // integer conversion, untouched by the locale
}

std::string WITHOUT_COMMAS(const std::string &s)
{
    std::string out;
    for (char c : s) {
        if (c != ',')
            out += c;
    }
    return out;
}

unsigned __int128 WIDE_NUMBER(const std::string &digits)
{
    unsigned __int128 v = 0;
    for (char c : digits)
        v = v * 10 + unsigned(c - '0');
    return v;
}

void CHECK_FORMS(uint64_t n)
{
    const std::string d = DIGITS(n);
    const std::string plain = PLAIN_FORM_U(n);
    const std::string grouped = GROUPED_FORM_U(n);
    const std::string cell = SIZE_CELL_FORM_U(n);

    CHECK(BLANK_LED_FORM_U(n, 15) == " " + plain, "blank-led is blank + plain");
    const std::string groupedDigits = WITHOUT_COMMAS(grouped);
    if (n < 1000000000000000000u) {
        CHECK(groupedDigits == d, "grouped digits below 10^18");
    } else {
        // Only the 19th digit decides, so the error stays below one unit of the 18th.
        const unsigned __int128 shown = WIDE_NUMBER(groupedDigits), real = n;
        unsigned __int128 unit = 1;
        for (size_t i = 18; i < d.size(); ++i)
            unit *= 10;
        CHECK((shown > real ? shown - real : real - shown) < unit, "grouped rounding");
        CHECK(shown % unit == 0, "grouped zeros past 18 digits");
    }
    for (size_t i = 0; i < grouped.size(); ++i)
        CHECK((grouped[i] == ',') == ((grouped.size() - i) % 4 == 0), "commas every three digits");
    const size_t fill = d.size() < 9 ? 9 - d.size() : 0;
    CHECK(cell == std::string(fill, ' ') + grouped, "size cell is fill + grouped");

    if (n < 1000000000000000u) {
        CHECK(plain == d, "plain digits below 10^15");
        for (const std::string &text : {plain, BLANK_LED_FORM_U(n, 15)}) {
            const TextNumber r = TEXT_TO_NUMBER(text);
            CHECK(!r.negative && r.whole == n, "form reads back");
            CHECK(TEXT_TO_U16(text) == uint16_t(n), "form reads back as u16");
            CHECK(TEXT_TO_SIZE(text) == n, "form reads back as size");
        }
    } else {
        CHECK(plain.find("E+") != std::string::npos, "exponent form from 16 digits");
        const double back = double(TEXT_TO_NUMBER(plain).whole);
        CHECK(std::fabs(back - double(n)) <= double(n) * 1e-14, "exponent form close");
    }
    if (n < 1000)
        CHECK(BLANK_LED_FORM_U(n, 7) == " " + d, "blank-led 7 below 1000");

    const int64_t s = int64_t(n);
    const uint64_t mag = s < 0 ? 0 - n : n;
    const std::string sign = s < 0 ? "-" : "";
    CHECK(PLAIN_FORM(s) == sign + PLAIN_FORM_U(mag), "signed plain");
    CHECK(BLANK_LED_FORM(s, 15) == (s < 0 ? "-" + PLAIN_FORM_U(mag) : " " + PLAIN_FORM_U(mag)),
          "signed blank-led");
    CHECK(GROUPED_FORM(s) == sign + GROUPED_FORM_U(mag), "signed grouped");
    const size_t used = DIGITS(mag).size() + sign.size();
    CHECK(SIZE_CELL_FORM(s) == std::string(used < 9 ? 9 - used : 0, ' ') + sign + GROUPED_FORM_U(mag),
          "signed size cell");
    const TextNumber back = TEXT_TO_NUMBER(BLANK_LED_FORM(s, 15));
    if (mag < 1000000000000000u)
        CHECK(back.whole == mag && back.negative == (s < 0), "signed reads back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CHECK_READING(std::string(reinterpret_cast<const char *>(data), size));
    if (size >= 8) {
        uint64_t n;
        std::memcpy(&n, data, 8);
        CHECK_FORMS(n);
        // Small numbers are the common ones; reach them too.
        CHECK_FORMS(n >> (data[0] % 64));
    }
    return 0;
}

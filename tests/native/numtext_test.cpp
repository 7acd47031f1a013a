// Number text: the written forms character for character, the reading rule,
// and that what the program writes reads back unchanged.
#include "../../core/numtext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// Also the ceiling of the reading tests: a text whose number is larger, such as
// 18446744073709551616, is expected to read as this value and not to wrap round to 0.
const uint64_t U64_MAX = std::numeric_limits<uint64_t>::max();
// The one int64_t whose positive counterpart does not fit int64_t, so its row in the table catches
// a form that simply negates its input.
const int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// A text as C source writes it, so that blanks, tabs and control
// characters show in a failure message.
std::string QUOTED(std::string_view text)
{
    std::string q = "\"";
    // Taken as unsigned so that bytes from 128 up compare above 126 and are written with two hex
    // digits. As a negative char such a byte would widen to an int that prints as eight.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') q += '\\', q += (char)c;
        else if (c == '\t') q += "\\t";
        else if (c == '\n') q += "\\n";
        else if (c == '\r') q += "\\r";
        else if (c < 32 || c > 126) { char hex[8]; snprintf(hex, sizeof hex, "\\x%02X", c); q += hex; }
        else q += (char)c;
    }
    return q + "\"";
}

// A test name for row index of a table: its place, then the input's letters
// and digits ("07_minus5", "21_1p5"), the same on every run.
std::string ROW_NAME(size_t index, std::string_view input)
{
    // The place comes first because GoogleTest needs distinct names: "\t1234" and "\n1234" both
    // turn into _1234 and differ only by their place.
    char place[16];
    snprintf(place, sizeof place, "%02zu_", index);
    std::string name = place;
    // Only the first 40 characters go into the name. The unsigned type matters here too, since
    // isalnum is undefined for negative values other than EOF.
    for (unsigned char c : input.substr(0, 40)) {
        if (std::isalnum(c)) name += (char)c;
        else if (c == '-') name += "minus";
        else if (c == '+') name += "plus";
        else if (c == '.') name += "p";
        else name += '_';
    }
    return name;
}

// Works for a case struct with a text field. The text is read up to its terminating zero, so an
// empty one gives just the place, such as "17_".
template <class CASE> std::string TEXT_ROW_NAME(const testing::TestParamInfo<CASE> &info)
{
    return ROW_NAME(info.index, info.param.text);
}

// For case structs keyed by a number n; to_string writes the digits in full, independently of the
// forms under test.
template <class CASE> std::string NUMBER_ROW_NAME(const testing::TestParamInfo<CASE> &info)
{
    return ROW_NAME(info.index, std::to_string(info.param.n));
}

// One number and its expected texts: plain is PLAIN_FORM, blank15 and blank7 are BLANK_LED_FORM
// with 15 and 7 digits, grouped is GROUPED_FORM and sizeCell is SIZE_CELL_FORM.
struct FormCase {
    int64_t n;
    const char *plain, *blank15, *blank7, *grouped, *sizeCell;
};

// The plain form keeps up to 15 significant digits and then turns to an exponent; the blank-led
// one puts a blank where a minus would stand. A dropped 5 rounds to the even digit: with 7 digits
// 12345665 gives 1.234566E+7, but 12345675 gives 1.234568E+7. The size cell is the grouped form
// with blanks in front until sign and digits fill nine places, commas not counted: 1234 has four
// digits, so it gets five blanks.
const FormCase WORKED[] = {
    {0, "0", " 0", " 0", "0", "        0"},
    {7, "7", " 7", " 7", "7", "        7"},
    {42, "42", " 42", " 42", "42", "       42"},
    {999, "999", " 999", " 999", "999", "      999"},
    {1000, "1000", " 1000", " 1000", "1,000", "     1,000"},
    {1234, "1234", " 1234", " 1234", "1,234", "     1,234"},
    {65535, "65535", " 65535", " 65535", "65,535", "    65,535"},
    {999999, "999999", " 999999", " 999999", "999,999", "   999,999"},
    {1234567, "1234567", " 1234567", " 1234567", "1,234,567", "  1,234,567"},
    {123456789, "123456789", " 123456789", " 1.234568E+8", "123,456,789", "123,456,789"},
    {2147483647, "2147483647", " 2147483647", " 2.147484E+9", "2,147,483,647", "2,147,483,647"},
    {4294967296, "4294967296", " 4294967296", " 4.294967E+9", "4,294,967,296", "4,294,967,296"},
    {12345678901, "12345678901", " 12345678901", " 1.234568E+10", "12,345,678,901",
     "12,345,678,901"},
    {999999999999999, "999999999999999", " 999999999999999", " 1E+15", "999,999,999,999,999",
     "999,999,999,999,999"},
    {1000000000000000, "1E+15", " 1E+15", " 1E+15", "1,000,000,000,000,000",
     "1,000,000,000,000,000"},
    {1234567890123456, "1.23456789012346E+15", " 1.23456789012346E+15", " 1.234568E+15",
     "1,234,567,890,123,456", "1,234,567,890,123,456"},
    {9999999999999995, "1E+16", " 1E+16", " 1E+16", "9,999,999,999,999,995",
     "9,999,999,999,999,995"},
    {-1, "-1", "-1", "-1", "-1", "       -1"},
    {-1234, "-1234", "-1234", "-1234", "-1,234", "    -1,234"},
    {-1234567, "-1234567", "-1234567", "-1234567", "-1,234,567", " -1,234,567"},
    // Further edges of the same rules.
    {I64_MIN, "-9.22337203685478E+18", "-9.22337203685478E+18", "-9.223372E+18",
     "-9,223,372,036,854,775,810", "-9,223,372,036,854,775,810"},
    {-123, "-123", "-123", "-123", "-123", "     -123"},
    {-12345678, "-12345678", "-12345678", "-1.234568E+7", "-12,345,678", "-12,345,678"},
    {99999999, "99999999", " 99999999", " 1E+8", "99,999,999", " 99,999,999"},
    {100000000, "100000000", " 100000000", " 1E+8", "100,000,000", "100,000,000"},
    {12345665, "12345665", " 12345665", " 1.234566E+7", "12,345,665", " 12,345,665"},
    {12345675, "12345675", " 12345675", " 1.234568E+7", "12,345,675", " 12,345,675"},
    {9999999999999994, "9.99999999999999E+15", " 9.99999999999999E+15", " 1E+16",
     "9,999,999,999,999,994", "9,999,999,999,999,994"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormCase. Without it a failure would show the struct as raw bytes, pointers included.
void PrintTo(const FormCase &c, std::ostream *os) { *os << c.n; }

class WorkedForms : public testing::TestWithParam<FormCase> {};

TEST_P(WorkedForms, SignedForms)
{
    const FormCase &c = GetParam();
    EXPECT_EQ(PLAIN_FORM(c.n), c.plain);
    EXPECT_EQ(BLANK_LED_FORM(c.n, 15), c.blank15);
    EXPECT_EQ(BLANK_LED_FORM(c.n, 7), c.blank7);
    EXPECT_EQ(GROUPED_FORM(c.n), c.grouped);
    EXPECT_EQ(SIZE_CELL_FORM(c.n), c.sizeCell);
}

INSTANTIATE_TEST_SUITE_P(Table, WorkedForms, testing::ValuesIn(WORKED), NUMBER_ROW_NAME<FormCase>);

// Runs over the same table as the signed test, so the two families of functions are held to
// identical texts wherever both can take the number.
TEST(WorkedForms, UnsignedFormsAgree)
{
    for (const FormCase &c : WORKED) {
        // A negative n has no unsigned counterpart: the cast below would turn -1 into
        // 18446744073709551615.
        if (c.n < 0)
            continue;
        const uint64_t u = uint64_t(c.n);
        EXPECT_EQ(PLAIN_FORM_U(u), c.plain);
        EXPECT_EQ(BLANK_LED_FORM_U(u, 15), c.blank15);
        EXPECT_EQ(BLANK_LED_FORM_U(u, 7), c.blank7);
        EXPECT_EQ(GROUPED_FORM_U(u), c.grouped);
        EXPECT_EQ(SIZE_CELL_FORM_U(u), c.sizeCell);
    }
}

// Has no blank-led column, because the test builds that text from plain by putting a blank in
// front.
struct UnsignedCase {
    uint64_t n;
    const char *plain, *grouped, *sizeCell;
};

// Numbers past 2^63 and the one-digit-only rounding of both forms.
const UnsignedCase WIDE[] = {
    {1000000000000005, "1E+15", "1,000,000,000,000,005", "1,000,000,000,000,005"},
    {1000000000000051, "1.00000000000005E+15", "1,000,000,000,000,051", "1,000,000,000,000,051"},
    {1000000000000015, "1.00000000000002E+15", "1,000,000,000,000,015", "1,000,000,000,000,015"},
    // The 17th digit is not looked at: ...0|51 stays down.
    {10000000000000051, "1E+16", "10,000,000,000,000,051", "10,000,000,000,000,051"},
    {U64_MAX, "1.84467440737096E+19", "18,446,744,073,709,551,600", "18,446,744,073,709,551,600"},
    {uint64_t(1) << 63, "9.22337203685478E+18", "9,223,372,036,854,775,810",
     "9,223,372,036,854,775,810"},
    {999999999999999999, "1E+18", "999,999,999,999,999,999", "999,999,999,999,999,999"},
    {1000000000000000005, "1E+18", "1,000,000,000,000,000,000", "1,000,000,000,000,000,000"},
    {1000000000000000015, "1E+18", "1,000,000,000,000,000,020", "1,000,000,000,000,000,020"},
    {9999999999999999995u, "1E+19", "10,000,000,000,000,000,000", "10,000,000,000,000,000,000"},
    // The 20th digit is not looked at either.
    {10000000000000000051u, "1E+19", "10,000,000,000,000,000,000", "10,000,000,000,000,000,000"},
    {10000000000000000150u, "1E+19", "10,000,000,000,000,000,200", "10,000,000,000,000,000,200"},
};

void PrintTo(const UnsignedCase &c, std::ostream *os) { *os << c.n; }

class WideForms : public testing::TestWithParam<UnsignedCase> {};

// The grouped form keeps 18 significant digits and fills up with zeros. 2^63 is
// 9223372036854775808; its 19th digit, 8, rounds the 18th up from 0 to 1, which gives
// 9,223,372,036,854,775,810. Rounding looks at the first dropped digit alone, so a 5 there counts
// as a tie whatever follows it.
TEST_P(WideForms, Forms)
{
    const UnsignedCase &c = GetParam();
    EXPECT_EQ(PLAIN_FORM_U(c.n), c.plain);
    EXPECT_EQ(BLANK_LED_FORM_U(c.n, 15), std::string(" ") + c.plain);
    EXPECT_EQ(GROUPED_FORM_U(c.n), c.grouped);
    EXPECT_EQ(SIZE_CELL_FORM_U(c.n), c.sizeCell);
}

INSTANTIATE_TEST_SUITE_P(Table, WideForms, testing::ValuesIn(WIDE), NUMBER_ROW_NAME<UnsignedCase>);

// ---- reading ----

struct ReadCase {
    const char *text;
    // Set only if a digit other than zero was read: "-0" gives false, while "-.5" gives true
    // although its whole part is 0.
    bool negative;
    // The size of the number without its sign, with the fraction cut off and not rounded, and held
    // at U64_MAX when the number is larger.
    uint64_t whole;
};

// Blanks, tabs and line feeds are skipped in front, but a carriage return or vertical tab ends the
// reading at once. Reading stops at the first character that does not fit, so "1,234" is 1. E and
// D in either case start an exponent, which is ignored if no digit follows. It is applied before
// the fraction is cut and the ceiling checked: "15e-1" is 1.5 and gives 1, and a 1 with twenty
// zeros and "e-20" gives 1, not a capped value.
const ReadCase READS[] = {
    {"1234", false, 1234},
    {" 1234", false, 1234},
    {"   1234", false, 1234},
    {"\t1234", false, 1234},
    {"\n1234", false, 1234},
    {" \t\n 1234", false, 1234},
    {"\r5", false, 0},
    {"\v5", false, 0},
    {"12abc", false, 12},
    {"1,234", false, 1},
    {"2004 3 31", false, 2004},
    {"0012", false, 12},
    {"+5", false, 5},
    {"-5", true, 5},
    {" -5", true, 5},
    {"- 5", false, 0},
    {"+-5", false, 0},
    {"", false, 0},
    {"abc", false, 0},
    {"+", false, 0},
    {".", false, 0},
    {"1.5", false, 1},
    {"-1.5", true, 1},
    {".5", false, 0},
    {"-.5", true, 0},
    {"5.", false, 5},
    {"1.0", false, 1},
    {"1.2.3", false, 1},
    {"1e3", false, 1000},
    {"1E3", false, 1000},
    {"1D3", false, 1000},
    {"1d3", false, 1000},
    {"1e+3", false, 1000},
    {"1e0003", false, 1000},
    {"1e3e4", false, 1000},
    {"2.5E-1", false, 0},
    {"1.5e1", false, 15},
    {"15e-1", false, 1},
    {"5e", false, 5},
    {"5e+", false, 5},
    {"5E-x", false, 5},
    {"e5", false, 0},
    {"1 2", false, 1},
    {"0x10", false, 0},
    {"-0", false, 0},
    {"-0.000e7", false, 0},
    {"0.000", false, 0},
    {" 4294967296", false, 4294967296},
    {" 1E+15", false, 1000000000000000},
    {" 1.23456789012346E+15", false, 1234567890123460},
    {"18446744073709551615", false, U64_MAX},
    {"-18446744073709551615", true, U64_MAX},
    {"18446744073709551616", false, U64_MAX},
    {"1e19", false, 10000000000000000000u},
    {"1e20", false, U64_MAX},
    // What the plain form writes for 2^64 - 1 is above 2^64 - 1.
    {"1.84467440737096E+19", false, U64_MAX},
    {"000000000000000000000000000001", false, 1},
    {"1" "00000000000000000000" "e-20", false, 1},
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << QUOTED(c.text); }

class Reads : public testing::TestWithParam<ReadCase> {};

TEST_P(Reads, TextToNumber)
{
    const ReadCase &c = GetParam();
    const TextNumber r = TEXT_TO_NUMBER(c.text);
    EXPECT_EQ(r.negative, c.negative) << QUOTED(c.text);
    EXPECT_EQ(r.whole, c.whole) << QUOTED(c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Reads, testing::ValuesIn(READS), TEXT_ROW_NAME<ReadCase>);

TEST(TextToNumber, StopsAtLengthNotAtTerminator)
{
    // The literal is split because "\034" would be one octal escape. The length 5 carries the zero
    // byte into the string, where it ends the number as a letter would.
    const std::string withZero("12\0" "34", 5);
    EXPECT_EQ(TEXT_TO_NUMBER(withZero).whole, 12u);
    // The view covers two characters of a longer literal; a reader that went on to the terminator
    // would return 1234.
    EXPECT_EQ(TEXT_TO_NUMBER(std::string_view("1234", 2)).whole, 12u);
}

TEST(TextToNumber, HugeExponentsDoNotOverflow)
{
    EXPECT_EQ(TEXT_TO_NUMBER("1e99999999999999999999999999").whole, U64_MAX);
    EXPECT_EQ(TEXT_TO_NUMBER("1e-99999999999999999999999999").whole, 0u);
    // Shrinks to nothing, so 0 is the rounded value itself.
    EXPECT_EQ(TEXT_TO_U16("7e-99999999999999999999999999"), 0);
    // Also 0, for another reason: from 10^16 on a power of ten is a multiple of 65536, so its low
    // 16 bits are zero.
    EXPECT_EQ(TEXT_TO_U16("7e99999999999999999999999999"), 0);
}

struct U16Case {
    const char *text;
    uint16_t value;
};

// Here the fraction is rounded, a tie going to the even number, and then the low 16 bits are kept:
// "65535.5" becomes 65536 and so 0, "-2.5" becomes -2 and so 65534. Unlike in the written forms,
// digits far behind the 5 count: "5000000000000000000001e-22" is just above one half and gives 1.
// There is no ceiling at 2^64 either, as that would turn the 30-digit row into 65535.
const U16Case U16S[] = {
    {"0", 0},
    {"", 0},
    {"abc", 0},
    {" 31", 31},
    {"2004", 2004},
    {"65535", 65535},
    {"65536", 0},
    {"65537", 1},
    {"-1", 65535},
    {"-65535", 1},
    {"-65536", 0},
    {"0.5", 0},
    {"1.5", 2},
    {"2.5", 2},
    {"3.5", 4},
    {"2.4999", 2},
    {"2.5000001", 3},
    {"-0.5", 0},
    {"-0.6", 65535},
    {"-2.5", 65534},
    {"-3.5", 65532},
    {"65535.5", 0},
    {"65537.5", 2},
    {"1E4", 10000},
    {"0.5e1", 5},
    {"25e-1", 2},
    {"35e-1", 4},
    {"5e-1", 0},
    {"5000000000000000000001e-22", 1},
    {"1e20", 0},
    {" 1.23456789012346E+15", 47812},
    {"123456789012345678901234567890", 2770},
    {"\r1", 0},
};

void PrintTo(const U16Case &c, std::ostream *os) { *os << QUOTED(c.text); }

class U16s : public testing::TestWithParam<U16Case> {};

TEST_P(U16s, RoundsThenKeepsLow16Bits)
{
    EXPECT_EQ(TEXT_TO_U16(GetParam().text), GetParam().value) << QUOTED(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, U16s, testing::ValuesIn(U16S), TEXT_ROW_NAME<U16Case>);

struct SizeCase {
    const char *text;
    uint64_t size;
};

// Sizes follow the whole part of the general reading, with cut fractions and the same ceiling,
// except that a negative number becomes 0 instead of losing its sign.
const SizeCase SIZES[] = {
    {"", 0},
    {" 1234", 1234},
    {" 18446744073709551615", U64_MAX},
    {"18446744073709551616", U64_MAX},
    {"1e30", U64_MAX},
    {"1.84467440737096E+19", U64_MAX},
    {" 1.23456789012346E+15", 1234567890123460},
    {"5.9", 5},
    {"-5", 0},
    {"-0.5", 0},
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << QUOTED(c.text); }

class Sizes : public testing::TestWithParam<SizeCase> {};

TEST_P(Sizes, TextToSize)
{
    EXPECT_EQ(TEXT_TO_SIZE(GetParam().text), GetParam().size) << QUOTED(GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, Sizes, testing::ValuesIn(SIZES), TEXT_ROW_NAME<SizeCase>);

// ---- round trips ----

std::vector<uint64_t> SPREAD_BELOW_10_15()
{
    std::vector<uint64_t> v{0, 1, 9, 10, 99, 100, 65535, 65536, 4294967295u, 4294967296u,
                            4294967297u, 999999999999999, 999999999999998, 100000000000000,
                            123456789012345, 900719925474099};
    // The last p is 10^14, so even 5 * p stays below the 10^15 limit that the round trips rely on.
    for (uint64_t p = 1; p < 1000000000000000; p *= 10) {
        v.push_back(p);
        v.push_back(p - 1);
        v.push_back(p + 1);
        v.push_back(5 * p);
    }
    // 2^49 is about 5.6 * 10^14; 2^50 would already exceed 10^15.
    for (int b = 0; b < 50; ++b)
        v.push_back(uint64_t(1) << b);
    // A fixed start value makes the xorshift steps below yield the same numbers on each run. It
    // must not be zero, since zero would only ever produce zero.
    uint64_t x = 88172645463325252u;
    for (int i = 0; i < 2000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // Runs through 10, 100 and so on up to 10^15 and starts again, so that short numbers are
        // covered as well; a plain remainder by 10^15 would give nearly only long ones.
        const uint64_t scale = [i] {
            uint64_t s = 1;
            for (int k = 0; k < 1 + i % 15; ++k)
                s *= 10;
            return s;
        }();
        v.push_back(x % scale);
    }
    return v;
}

TEST(RoundTrip, BlankLedAndPlainReadBackBelow10To15)
{
    for (uint64_t n : SPREAD_BELOW_10_15()) {
        for (const std::string &text : {BLANK_LED_FORM_U(n, 15), PLAIN_FORM_U(n)}) {
            const TextNumber r = TEXT_TO_NUMBER(text);
            EXPECT_FALSE(r.negative) << text;
            EXPECT_EQ(r.whole, n) << text;
            EXPECT_EQ(TEXT_TO_SIZE(text), n) << text;
        }
        // The negation cannot overflow, as n is below 10^15. For n = 0 there is no minus to read
        // back, hence the n != 0 below.
        const TextNumber negative = TEXT_TO_NUMBER(BLANK_LED_FORM(-int64_t(n), 15));
        EXPECT_EQ(negative.whole, n);
        EXPECT_EQ(negative.negative, n != 0);
    }
}

TEST(RoundTrip, SizeColumnShowsTheSizeOfTheRow)
{
    // Takes the detour through text and back and must end at the same cell as the direct way. That
    // holds only while 15 digits carry the number: 1234567890123456 would come back as
    // 1234567890123460.
    for (uint64_t n : SPREAD_BELOW_10_15())
        EXPECT_EQ(SIZE_CELL_FORM_U(TEXT_TO_SIZE(BLANK_LED_FORM_U(n, 15))), SIZE_CELL_FORM_U(n));
}

TEST(RoundTrip, SettingsFieldsReadBackAsU16)
{
    // The counter is wider than 16 bits because a uint16_t would wrap to 0 and never reach 65536.
    for (uint32_t n = 0; n < 65536; ++n) {
        // ASSERT ends the test at the first mismatch, where EXPECT could print tens of thousands
        // of messages.
        ASSERT_EQ(TEXT_TO_U16(PLAIN_FORM_U(n)), n);
        if (n < 1000) {
            ASSERT_EQ(TEXT_TO_U16(BLANK_LED_FORM_U(n, 7)), n);
        }
    }
}

TEST(RoundTrip, LongFormsStayClose)
{
    // Past 15 digits the forms lose digits; the read-back is within half a unit
    // of the 15th digit.
    for (uint64_t n : {uint64_t(1000000000000000), uint64_t(1234567890123456), U64_MAX,
                       uint64_t(1) << 63, uint64_t(9999999999999995)}) {
        // Compared as doubles, since an unsigned difference would wrap whenever the read-back is
        // the smaller one.
        const double back = double(TEXT_TO_NUMBER(PLAIN_FORM_U(n)).whole);
        // Half a unit of the 15th digit weighs most when the number starts with 1.000, where it is
        // 5e-15 of the whole. For 1234567890123456 the read-back is off by 4 and the bound is
        // about 6.2.
        EXPECT_LE(std::fabs(back - double(n)), double(n) * 5e-15) << n;
    }
}

}  // namespace
